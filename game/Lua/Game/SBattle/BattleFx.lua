-- What the battle shows between the two fighters: a beam from the hero to the enemy, sparks on
-- the enemy and a healing aura on the hero (the particle prefabs of ArtRes/Effects/Particles).
-- Then the first exchange (Common/EffectsDemo): a lightning line between them, the hit pack on
-- the enemy with its sounds and shake, and the arena redrawn with bloom.
-- Everything is made in the Battle scene and goes with it.
local EffectsDemo = require "Common/EffectsDemo"
local BattleFx = {}

local ROOT = "ResourcesDynamic/ArtRes/Effects/Particles/"

-- A layer of its own for the battle's effects (the Battle scene's "Fx Camera" draws it over the arena).
local FX_LAYER = 8
-- Seconds into the hit pack at which the battle is pictured.
local HIT_PICTURE_DELAY = 0.25

local function setLayer(go, layer)
    go.layer = layer
    local t = go.transform
    for i = 0, t.childCount - 1 do setLayer(t:GetChild(i).gameObject, layer) end
end

local function spawn(name, at)
    local template = App.ResourceManager:LoadPrefabSyncLua(ROOT .. name .. ".prefab")
    if not template then return nil end
    local go = template:Instantiate(nil)
    -- In front of the arena's canvas (z = 0), as the camera looks along +z.
    go.transform.position = Vector3.New(at.x, at.y, -1)
    setLayer(go, FX_LAYER)
    return go
end

function BattleFx.Start(log)
    local hero, enemy = GameObject.Find("Backdrop/Hero"), GameObject.Find("Backdrop/Enemy")
    if not hero or not enemy then
        log("battle fx: the arena has no fighters")
        return nil
    end
    local from, to = hero.transform.position, enemy.transform.position
    local beam = spawn("BeamLine", from)
    local line = beam and beam:GetComponent("LineRenderer")
    if line then
        line:SetPosition(0, Vector3.New(from.x, from.y, -1))
        line:SetPosition(1, Vector3.New(to.x, to.y, -1))
    end
    local sparks = spawn("HitSparks", to)
    local aura = spawn("HealAura", from)
    for _, go in ipairs({sparks, aura}) do
        local ps = go and go:GetComponent("ParticleSystem")
        if ps then ps:Play(true) end
    end
    local ps = sparks and sparks:GetComponent("ParticleSystem")
    log("battle fx: beam %s, sparks %s, aura %s", tostring(line ~= nil), tostring(ps ~= nil), tostring(aura ~= nil))
    -- NOTE: the bloom camera takes the scene camera's depth + 1: the scene keeps that slot free
    -- under its "Fx Camera", so the effects are drawn over the bloomed arena.
    -- The battle's picture is taken a moment into the hit, while its sparks fly.
    local hitAt
    EffectsDemo.Battle(hero, enemy, function(fmt, ...)
        if fmt:find("^effects: hit pack started") then hitAt = Time.time end
        log(fmt, ...)
    end, Camera.main)
    return function() return hitAt ~= nil and Time.time >= hitAt + HIT_PICTURE_DELAY end
end

return BattleFx
