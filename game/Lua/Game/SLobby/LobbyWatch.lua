-- What the player's gestures did to the lobby's widgets (Common/WidgetsDemo), logged once each
-- has come to rest: how far the rank list scrolled and how far the hero preview turned. The
-- demo's report checks these lines; the widgets themselves say nothing about being dragged.
local WidgetsDemo = require "Common/WidgetsDemo"

local LobbyWatch = {}

-- Frames a value must stay put before it counts as settled (inertia and snapping end first).
local SETTLE_FRAMES = 10

local function watcher(read, report)
    local w = { still = 0 }
    function w.step()
        local value = read()
        if value == nil then return end
        if w.start == nil then
            w.start, w.last, w.logged = value, value, value
            return
        end
        if math.abs(value - w.last) > 1e-3 then
            w.last, w.still = value, 0
            return
        end
        w.still = w.still + 1
        if w.still == SETTLE_FRAMES and math.abs(value - w.logged) > 1e-3 then
            w.logged = value
            report(value, w.start)
        end
    end
    return w
end

local function rankListRow()
    local root = WidgetsDemo.root
    if not root or Util.IsNull(root) then return nil end
    local list = root.transform:Find("RankList")
    local cells = root.transform:Find("RankList/Cells")
    local view = list and list.gameObject:GetComponent("ListView")
    if not view or not cells or view.m_CellSize <= 0 then return nil end
    return cells.anchoredPosition.y / view.m_CellSize
end

local function heroYaw()
    local yaw = WidgetsDemo.yaw
    local model = yaw and not Util.IsNull(yaw) and yaw.model
    if not model or Util.IsNull(model) then return nil end
    return model.localEulerAngles.y
end

local watchers, root

-- Frames the lobby's widgets are given once they are complete, so their picture shows them drawn.
local READY_FRAMES = 2

-- For the lobby's hook: true once the hero preview has its model and the pager its three pages.
function LobbyWatch.Ready()
    local since
    return function()
        local preview, pager = WidgetsDemo.preview, WidgetsDemo.pager
        local complete = preview and not Util.IsNull(preview) and preview.model ~= nil and pager and
            not Util.IsNull(pager) and pager.pageCount >= 3 and pager.curIndex >= 0
        if not complete then
            since = nil
            return false
        end
        since = since or Time.frameCount
        return Time.frameCount - since >= READY_FRAMES
    end
end

-- Called every frame; starts over on each new lobby panel.
function LobbyWatch.Update(log)
    if WidgetsDemo.root ~= root then
        root = WidgetsDemo.root
        watchers = {
            -- Back at the start (a revisit puts the hero back as it came) is no gesture's doing.
            watcher(rankListRow, function(row)
                row = math.floor(row + 0.5)
                if row ~= 0 then log("lobby: rank list moved to row %d", row) end
            end),
            watcher(heroYaw, function(angle, start)
                local turned = math.floor((angle - start + 180) % 360 - 180 + 0.5)
                if turned ~= 0 then log("lobby: hero turned by %d degrees", turned) end
            end),
        }
    end
    for _, w in ipairs(watchers or {}) do w.step() end
end

return LobbyWatch
