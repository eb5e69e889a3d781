-- The sample's widgets in the lobby: a 10,000-row recycled rank list, three event pages in a
-- pager, tabs, a card table, a radar chart, a claim button that greys when used, a countdown and
-- a hero preview that turns under the finger. Each piece logs a "widgets:" line once it is up.
local Views = require("Game/Flow/Views")

local WidgetsDemo = { name = "WidgetsDemo", rows = 10000 }

local log = function(fmt, ...) print("[lua] " .. string.format(fmt, ...)) end
local shown = {}  -- lobby panel objects that already carry the widgets
local HERO = "ResourcesDynamic/Character/Prefabs/Hero.prefab"

local RankList = Views.Class("RankList")
function RankList:InitView(gameObject, alias, handle) self:Bind(gameObject, handle) end
function RankList:DrawCell(rowHandle, index)
    local row = Views.Get(rowHandle)
    if row then row:SetText("Label", string.format("#%d  Player %05d", index + 1, (index * 7919) % 100000)) end
    WidgetsDemo.drawn = (WidgetsDemo.drawn or 0) + 1
end
local RankRow = Views.Class("RankRow")
function RankRow:InitView(gameObject, alias, handle) self:Bind(gameObject, handle) end

local Tabs = Views.Class("Tabs")
function Tabs:OnTabChanged(index) log("widgets: tab %d shown", index) end

local Pager = Views.Class("Pager")
function Pager:SendMoveToIndex(index) log("widgets: event page %d", index) end
for _, name in ipairs({"PageA", "PageB", "PageC"}) do
    local page = Views.Class(name)
    function page:InitView(gameObject, height, width) self.gameObject = gameObject end
end

local CardTable = Views.Class("CardTable")
function CardTable:DrawCell(cellHandle, card, cells)
    local cell = Views.Get(cellHandle)
    if cell then cell:SetText("Label", card >= 0 and ("C" .. (card + 1)) or "") end
end
Views.Class("WidgetsCardRow")
Views.Class("WidgetsCard")

for _, view in ipairs({"RankList", "RankRow", "Tabs", "Pager", "PageA", "PageB", "PageC", "CardTable"}) do
    package.preload["Game/SWidgets/" .. view] = function() return Views.classes[view] end
end

local function child(root, path, componentType)
    local t = root.transform:Find(path)
    if not t then return nil end
    return componentType and t.gameObject:GetComponent(componentType) or t.gameObject
end

-- Puts the widgets on a lobby panel object (once per panel) and starts them.
function WidgetsDemo.Show(parent, logger)
    if logger then log = logger end
    if shown[parent] then
        -- The panel was hidden since: its hero preview gave the model back to the pool.
        local preview = WidgetsDemo.preview
        if preview and not Util.IsNull(preview) and not preview.model then preview:SetModelPath(HERO) end
        return shown[parent]
    end
    local template = App.ResourceManager:LoadPrefabSyncLua("ResourcesDynamic/ArtRes/Widgets/WidgetsLobby.prefab")
    if not template then
        log("widgets: WidgetsLobby.prefab missing")
        return nil
    end
    local root = template:Instantiate(parent.transform)
    shown[parent] = root
    WidgetsDemo.root = root

    local list = child(root, "RankList", "ListView")
    list:Init()
    list:SetDataSize(WidgetsDemo.rows)
    log("widgets: rank list of %d rows, %d row objects alive", list.dataSize, list.visibleCellCount + list.idleCellCount)

    child(root, "Tabs", "TabGroupView"):Init()

    local table = child(root, "CardTable", "PVPTableView")
    table:SetData(9)
    table:ResetData(7)
    log("widgets: card table with 7 cards")

    local radar = child(root, "Radar", "Radar")
    for i, v in ipairs({0.9, 0.7, 0.5, 0.8, 0.4}) do radar:SetPercent(i - 1, v) end
    log("widgets: radar of 5 axes")

    local pager = child(root, "Pager", "FragmentScroll")
    for _, name in ipairs({"PageA", "PageB", "PageC"}) do pager:RegisterData("SWidgets", name) end
    pager:Init()
    pager:Open()
    pager:MoveToIndex(0, true)
    WidgetsDemo.pager = pager

    child(root, "Countdown", "CountDownFormatTime"):StartCountDown()

    local claim = child(root, "Claim", "NButton")
    claim:AddClick(WidgetsDemo, function()
        claim.interactable = false
        log("widgets: reward claimed, the button greys")
    end)

    local preview = child(root, "HeroPreview", "ModelView")
    preview:SetModelPath(HERO)
    WidgetsDemo.preview = preview
    WidgetsDemo.yaw = child(root, "HeroPreview", "ModelYaw")
    log("widgets: lobby widgets up")
    return root
end

-- Once the hero has arrived the drag handler turns it.
function WidgetsDemo.Update()
    local preview, yaw = WidgetsDemo.preview, WidgetsDemo.yaw
    if preview and yaw and not yaw.model and preview.model then
        yaw.model = preview.model.transform
        log("widgets: hero preview ready")
    end
end

-- Scrolls the rank list by rows (the input script's drag does the same through the scroll area).
function WidgetsDemo.ScrollList(rows)
    local list = child(WidgetsDemo.root, "RankList", "ListView")
    local cells = child(WidgetsDemo.root, "RankList/Cells")
    local rt = cells.transform
    local p = rt.anchoredPosition
    rt.anchoredPosition = Vector2.New(p.x, p.y + rows * list.m_CellSize)
    list:OnScrollChanged(rt.anchoredPosition)
    log("widgets: rank list at row %d, %d row objects alive", math.floor(rt.anchoredPosition.y / list.m_CellSize),
        list.visibleCellCount + list.idleCellCount)
end

-- Adds the widgets to every lobby visit: require("Common/WidgetsDemo").Install(Flow, log)
function WidgetsDemo.Install(flow, logger)
    log = logger or log
    flow.AddHook("lobby", function(panel) WidgetsDemo.Show(panel.gameObject, log) end)
end

return WidgetsDemo
