local T = require "TestHelpers"

local a = Creature.Spawn("Gil")
local b = Creature.Spawn("Hal")
-- Greet returns names; Spawn returns the object itself; both pushes must give the same userdata.
local seen = {}
seen[a] = "a"
collectgarbage()
T.eq(seen[a], "a", "table key identity")
T.eq(rawequal(a, a), true, "same userdata")
T.eq(a ~= b, true, "different objects differ")
T.eq(a:GetInstanceID() ~= b:GetInstanceID(), true, "different ids")
