-- The sample's effects in the battle: a hit pack on the target (sparks on its "Body" bone, a ring
-- at its feet, two sounds, a shake of the target), a lightning line from one hero to the other,
-- and a bloom on the battle camera. Each step logs what it started and when it finished.
local EffectsDemo = { name = "EffectsDemo" }

local log = function(fmt, ...) print("[lua] " .. string.format(fmt, ...)) end
local started = false

-- Starts the effect manager's tasks once, and loads the two packs so players get them at once.
function EffectsDemo.Init(logger)
    log = logger or log
    if started then return end
    started = true
    local fx = App.NEffectManager
    fx:Init()
    for _, name in ipairs({ "HitPack", "LightningPack" }) do
        if not fx:LoadEffectPackSync(name) then log("effects: pack %s is missing", name) end
    end
end

function EffectsDemo:OnHitStart(player)
    log("effects: hit pack started on %s (%d objects)", player.gameObject.name, #player.EffectList.Effects)
end

-- The hit pack on target; returns its player.
function EffectsDemo.Hit(target)
    local fx = App.NEffectManager
    local player = fx:LoadEffect(target, "HitPack", EffectsDemo, EffectsDemo.OnHitStart)
    if not player then return nil end
    player.IsOnce = true
    player:AddOnStop(function(p) log("effects: hit pack done on %s", p.gameObject.name) end)
    player.enabled = true
    return player
end

-- A lightning line from one hero to the other for the pack's lifetime.
function EffectsDemo.Lightning(from, to)
    local fx = App.NEffectManager
    local player = fx:LoadEffect(from, "LightningPack")
    if not player then return nil end
    player.IsOnce = true
    player.LineEffectFrom = from.transform
    player.LineEffectTo = to.transform
    player:AddOnStart(function(p) log("effects: lightning from %s to %s", from.name, to.name) end)
    player:AddOnStop(function(p) log("effects: lightning done") end)
    player.enabled = true
    return player
end

-- A camera like the scene's that draws the same picture with bloom, over it (one depth higher).
function EffectsDemo.Bloom(sceneCamera)
    local template = App.ResourceManager:LoadPrefabSyncLua("ResourcesDynamic/ArtRes/Effects/BloomRig.prefab")
    if not template or not sceneCamera then
        log("effects: no bloom camera")
        return nil
    end
    local rig = template:Instantiate(nil)
    local camera = rig.transform:Find("BloomCamera").gameObject:GetComponent("Camera")
    camera.transform.position = sceneCamera.transform.position
    camera.transform.rotation = sceneCamera.transform.rotation
    camera.orthographic = sceneCamera.orthographic
    camera.orthographicSize = sceneCamera.orthographicSize
    camera.fieldOfView = sceneCamera.fieldOfView
    camera.backgroundColor = sceneCamera.backgroundColor
    -- It replaces the scene camera's picture, so it sees what that camera sees and nothing more.
    camera.cullingMask = sceneCamera.cullingMask
    camera.depth = sceneCamera.depth + 1
    log("effects: bloom over %s", sceneCamera.gameObject.name)
    return rig
end

-- Everything at once, as the battle's first exchange (the bloom when a camera is given).
function EffectsDemo.Battle(attacker, target, logger, sceneCamera)
    EffectsDemo.Init(logger)
    if not attacker or not target then
        log("effects: the battle needs two heroes")
        return
    end
    if sceneCamera then EffectsDemo.Bloom(sceneCamera) end
    EffectsDemo.Lightning(attacker, target)
    EffectsDemo.Hit(target)
end

return EffectsDemo
