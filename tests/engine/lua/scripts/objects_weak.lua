local T = require "TestHelpers"

local c = Creature.Spawn("Ed")
local again = c:Greet(c) -- any push of the same object
-- One userdata per object: identity holds through every push.
local list = {}
list[c] = true
Creature.SetCallback(function(x, s) return x end)
T.eq(Creature.Count(), 1, "one creature")
T.eq(c:IsNull(), false, "live object")
T.eq(Object.IsNull(c), false, "live object, static form")
T.eq(Object.IsNull(nil), true, "nil is null")
T.eq(Binding.IsNull(Vector3.New()), false, "values are never null")

-- Hurt(.., true) destroys the object from C++ while the script holds it.
c:Hurt(100, true)
T.eq(c:IsNull(), true, "destroyed reads as null")
T.eq(Object.IsNull(c), true, "destroyed, static form")
T.eq(c == nil, false, "a userdata never equals nil; use IsNull")
T.fails(function() c:Say("x") end, "Creature.Say", "Creature has been destroyed")
T.fails(function() return c.hp end, "Creature.hp", "Creature has been destroyed")
T.fails(function() c.hp = 3 end, "Creature has been destroyed")
T.fails(function() return c.nothing end, "Creature has been destroyed")
T.eq(tostring(c), "null (Creature, destroyed)", "tostring of a destroyed object")
local other = Creature.Spawn("Fay")
T.fails(function() other:Greet(c) end, "Creature.Greet", "Creature has been destroyed")
-- Destroying again is harmless, like in C++.
Object.DestroyImmediate(c)
Object.DestroyImmediate(nil)
T.fails(function() Object.DestroyImmediate(Vector3.New()) end, "expected Object, got Vector3")
