-- The sample's motion in the lobby: a tween pack on the title, a tween component on the play
-- button and on a glowing badge, a clip on the hero and a sprite-frame animation, each logging
-- when it finishes. Install(Flow, log) runs it each time the lobby panel shows; Start(rm, log)
-- runs it on a lobby of its own (tools, tests without the flow).
local MotionDemo = { name = "MotionDemo" }

local log = function() end
local pending = {}  -- checks run each frame until they report

local function child(root, path)
    local t = root.transform:Find(path)
    return t and t.gameObject
end

local function component(root, path, type)
    local go = child(root, path)
    return go and go:GetComponent(type)
end

-- Plays everything on the lobby panel's object.
function MotionDemo.OnLobby(panel)
    local rm = App.ResourceManager
    local button = component(panel, "PlayButton", "TweenScale")
    if button then
        button:SetOnComplete(MotionDemo, function(self) log("motion: play button pulse done") end)
        button:Restart()
    end

    local title = component(panel, "Title", "TweenPlayer")
    if title then
        title:SetTweenPack("LobbyTitle", true)
        -- The pack may arrive a frame later; its completion callback needs it.
        pending[#pending + 1] = function()
            if not title.TweenPack then return false end
            title:SetOnComplete(MotionDemo, function(self) log("motion: lobby title tween pack done") end)
            return true
        end
    end

    -- A glowing, outlined badge (the shared UI effect materials) that pulses twice; one per panel.
    local badge = child(panel, "Badge")
    if not badge then
        local template = rm:LoadPrefabSyncLua("ResourcesDynamic/ArtRes/Motion/Badge.prefab")
        badge = template and template:Instantiate(panel.transform)
    end
    if badge then
        local pulse = badge:GetComponent("TweenScale")
        pulse:SetOnComplete(MotionDemo, function(self) log("motion: glowing badge pulse done") end)
        pulse:Restart()
    else
        log("motion: badge template missing")
    end

    local heroTemplate = rm:LoadPrefabSyncLua("ResourcesDynamic/Character/Prefabs/Hero.prefab")
    if heroTemplate then
        -- The hero lives in the scene it was made in: a new lobby scene makes a new one.
        if not MotionDemo.hero or Util.IsNull(MotionDemo.hero) then MotionDemo.hero = heroTemplate:Instantiate(nil) end
        local player = MotionDemo.hero:GetComponent("AnimationPlayer")
        player:SetOnComplete(MotionDemo, function(self, clip) log("motion: hero clip %s done", clip) end)
        player:PlayOnce("Wave")
    else
        log("motion: hero template missing")
    end

    -- The frames start on the next frame: the component's own first start (AutoPlay off) would
    -- stop a Play made before it.
    local coin = component(panel, "Coin", "UISpriteFrameAnimation")
    if coin then
        local coinStarted
        pending[#pending + 1] = function()
            if not coinStarted then
                coin:Rewind()
                coinStarted = Time.time
                return false
            end
            if coin.IsPlaying then return false end
            log("motion: coin frames done (%d frames in %.2f s)", coin.FrameCount, Time.time - coinStarted)
            return true
        end
    end
end

-- Each time the flow shows the lobby.
function MotionDemo.Install(flow, logger)
    log = logger
    flow.AddHook("lobby", function(view) MotionDemo.OnLobby(view.gameObject) end)
end

-- On a lobby panel of its own, outside the flow.
function MotionDemo.Start(rm, logger)
    log = logger
    local lobby = rm:LoadPrefabSyncLua("ResourcesDynamic/UIRes/SLobby/LobbyPanel.prefab")
    if not lobby then
        log("motion: lobby template missing")
        return
    end
    MotionDemo.OnLobby(lobby:Instantiate(nil))
end

function MotionDemo.Poll()
    for i = #pending, 1, -1 do
        if pending[i]() then table.remove(pending, i) end
    end
end

-- Runs the checks once a frame next to any per-frame function the game already has.
local previousUpdate = Update
function Update(deltaTime, unscaledDeltaTime)
    if previousUpdate then previousUpdate(deltaTime, unscaledDeltaTime) end
    MotionDemo.Poll()
end

return MotionDemo
