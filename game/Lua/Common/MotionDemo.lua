-- The sample's motion in the lobby: a tween pack on the title, a tween component on the play
-- button and on a glowing badge, a clip on the hero and a sprite-frame animation, each logging
-- when it finishes.
local MotionDemo = { name = "MotionDemo" }

local log
local pending = {}  -- checks run each frame until they report

local function child(root, path)
    local t = root.transform:Find(path)
    return t and t.gameObject
end

function MotionDemo.Start(rm, logger)
    log = logger
    local lobby = rm:LoadPrefabSyncLua("ResourcesDynamic/UIRes/SLobby/LobbyPanel.prefab")
    local heroTemplate = rm:LoadPrefabSyncLua("ResourcesDynamic/Character/Prefabs/Hero.prefab")
    if not lobby or not heroTemplate then
        log("motion: lobby or hero template missing")
        return
    end
    local panel = lobby:Instantiate(nil)

    local button = child(panel, "PlayButton"):GetComponent("TweenScale")
    button:SetOnComplete(MotionDemo, function(self) log("motion: play button pulse done") end)

    local title = child(panel, "Title"):GetComponent("TweenPlayer")
    title:SetTweenPack("LobbyTitle", true)
    -- The pack may arrive a frame later; its completion callback needs it.
    pending[#pending + 1] = function()
        if not title.TweenPack then return false end
        title:SetOnComplete(MotionDemo, function(self) log("motion: lobby title tween pack done") end)
        return true
    end

    -- A glowing, outlined badge (the shared UI effect materials) that pulses twice.
    local badgeTemplate = rm:LoadPrefabSyncLua("ResourcesDynamic/ArtRes/Motion/Badge.prefab")
    if badgeTemplate then
        local badge = badgeTemplate:Instantiate(panel.transform)
        badge:GetComponent("TweenScale"):SetOnComplete(MotionDemo, function(self) log("motion: glowing badge pulse done") end)
    else
        log("motion: badge template missing")
    end

    local hero = heroTemplate:Instantiate(nil)
    local player = hero:GetComponent("AnimationPlayer")
    player:SetOnComplete(MotionDemo, function(self, clip) log("motion: hero clip %s done", clip) end)
    player:PlayOnce("Wave")

    -- The frames start on the next frame: the component's own start (AutoPlay off) would stop
    -- a Play made before it.
    local coin = child(panel, "Coin"):GetComponent("UISpriteFrameAnimation")
    local coinStarted
    pending[#pending + 1] = function()
        if not coinStarted then
            coin:Play()
            coinStarted = Time.time
            return false
        end
        if coin.IsPlaying then return false end
        log("motion: coin frames done (%d frames in %.2f s)", coin.FrameCount, Time.time - coinStarted)
        return true
    end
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
