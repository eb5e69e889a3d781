-- The sample's controls: a name field for the player on the login stage and a scrolled list of
-- rooms in the lobby, each reporting what the player does with it.
local ControlsDemo = { name = "ControlsDemo" }

local log
local PREFAB = "ResourcesDynamic/ArtRes/Controls/ControlsDemo.prefab"
local ROOM = "ResourcesDynamic/ArtRes/Controls/Room.prefab"

local function child(root, path)
    local t = root.transform:Find(path)
    return t and t.gameObject
end

-- Makes the controls panel; returns its root (nil when the prefab is missing).
function ControlsDemo.Start(rm, logger)
    log = logger
    local template = rm:LoadPrefabSyncLua(PREFAB)
    if not template then
        log("controls: %s missing", PREFAB)
        return nil
    end
    ControlsDemo.root = template:Instantiate(nil)
    return ControlsDemo.root
end

-- Login stage: the player's name, capitalised as a name, at most 16 letters.
function ControlsDemo.SetupNameField(default)
    local field = child(ControlsDemo.root, "Column/Name"):GetComponent("InputField")
    field:AddEndEditListener(ControlsDemo, function(self, text) log("controls: player name '%s'", text) end)
    field.text = default or ""
    log("controls: name field ready with '%s'", field.text)
    return field
end

-- Lobby stage: count rooms in the scroll view, then the view scrolled to its end.
function ControlsDemo.FillRooms(rm, count)
    local room = rm:LoadPrefabSyncLua(ROOM)
    if not room then
        log("controls: %s missing", ROOM)
        return nil
    end
    local scroll = child(ControlsDemo.root, "Column/Rooms"):GetComponent("ScrollRect")
    local content = scroll.content
    for i = 1, count do
        local r = room:Instantiate(content)
        r.name = "Room" .. i
        child(r, "Label"):GetComponent("Text").text = "Room " .. i
    end
    scroll:AddValueChangedListener(ControlsDemo, function(self, position)
        if not ControlsDemo.scrolled then
            ControlsDemo.scrolled = true
            log("controls: room list moved to %.2f", position.y)
        end
    end)
    LayoutRebuilder.ForceRebuildLayoutImmediate(content)
    scroll.verticalNormalizedPosition = 0
    log("controls: %d rooms, list scrolled to %.2f", count, scroll.verticalNormalizedPosition)
    return scroll
end

return ControlsDemo
