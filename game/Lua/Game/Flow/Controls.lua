-- The sample's UI controls (Common/ControlsDemo) in the flow: the player's name field on the
-- login panel and a scrolled list of rooms on the lobby panel. Each panel gets its own copy of the
-- controls, parented into the panel so that it shows, hides and travels between scenes with it.
local ControlsDemo = require "Common/ControlsDemo"

local Controls = {}

local placed = {}  -- panel objects that already carry their controls

-- Where the controls' column goes on each panel (canvas units from the centre), and which part
-- of it stays: the login panel has room above its buttons, the lobby under its card table.
local PLACES = {
    login = { keep = "Name", drop = "Rooms", position = {0, 200}, size = {700, 130} },
    lobby = { keep = "Rooms", drop = "Name", position = {280, -210}, size = {480, 220} },
}

local function place(panel, stage, log)
    if placed[panel] then return nil end
    local root = ControlsDemo.Start(App.ResourceManager, log)
    if not root then return nil end
    placed[panel] = root
    root.name = "Controls"
    -- Made as a screen canvas, it took the screen's size; in the panel it fills the panel instead.
    local rt = root.transform
    rt:SetParent(panel.transform, false)
    rt.anchorMin, rt.anchorMax = Vector2.New(0, 0), Vector2.New(1, 1)
    rt.anchoredPosition, rt.sizeDelta = Vector2.New(0, 0), Vector2.New(0, 0)
    rt.localScale = Vector3.New(1, 1, 1)
    local spot = PLACES[stage]
    local column = root.transform:Find("Column")
    column:Find(spot.drop).gameObject:SetActive(false)
    column.anchoredPosition = Vector2.New(spot.position[1], spot.position[2])
    column.sizeDelta = Vector2.New(spot.size[1], spot.size[2])
    return root
end

-- Frames the room list must rest before a drag counts as done (inertia ends first).
local SETTLE_FRAMES = 10

-- Logs where the room list came to rest after each time the player moved it.
local function watchRooms(scroll, log)
    FrameTask.Start(function()
        FrameTask.WaitFrames(2)  -- FillRooms' own scroll to the end settles first
        local last, still, moving = scroll.verticalNormalizedPosition, 0, false
        while not Util.IsNull(scroll) do
            local now = scroll.verticalNormalizedPosition
            if math.abs(now - last) > 1e-4 then
                last, still, moving = now, 0, true
            elseif moving then
                still = still + 1
                if still >= SETTLE_FRAMES then
                    moving = false
                    log("controls: room list dragged to %.2f", now)
                end
            end
            FrameTask.WaitNextFrame()
        end
    end)
end

function Controls.Install(flow, log)
    flow.AddHook("login", function(view)
        if place(view.gameObject, "login", log) then ControlsDemo.SetupNameField("guest") end
    end)
    flow.AddHook("lobby", function(view)
        if not place(view.gameObject, "lobby", log) then return end
        local scroll = ControlsDemo.FillRooms(App.ResourceManager, 12)
        if scroll then watchRooms(scroll, log) end
    end)
end

return Controls
