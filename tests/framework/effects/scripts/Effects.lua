-- The effect exports as scripts use them: players by pack name with their callbacks and
-- listeners, preloads counted per object, the properties, and misuse as Lua errors.
local fx = App.NEffectManager
local hero = GameObject.Find("Hero")
events = {}
local function note(text) events[#events + 1] = text end

Probe = { name = "probe" }
function Probe:Loaded(player) note("loaded:" .. player.EffectPackName) end

player = fx:LoadEffect(hero, "Spark", Probe, Probe.Loaded)
player:AddOnStart(function(p) note("start") end)
player:AddOnStop(Probe, function(self, p) note("stop:" .. self.name) end)
assert(player.enabled == false, "players start switched off")
player.Scale = 2
player.Scale = 0
assert(player.Scale == 2, "a scale of 0 is ignored")

preloaded = 0
fx:PreLoadEffectsObjs("Duo", 3, Probe, function(self) preloaded = preloaded + 1 end)

-- A loaded callback that stops its own player.
stopper = fx:LoadEffect(hero, "Spark", Probe, function(self, p) p.enabled = false end)

ok, message = pcall(function() fx:LoadEffect(hero, "Spark", 5, 6) end)
assert(not ok and message:find("callback"), "a number for a callback is an error: " .. tostring(message))
ok, message = pcall(function() fx:CreateLineEffects(Vector3.New(0, 0, 0), { 1, 2 }, "_orange_") end)
assert(not ok, "targets must be vectors")
assert(NEffectManager.ScreenFixedK > 0)
