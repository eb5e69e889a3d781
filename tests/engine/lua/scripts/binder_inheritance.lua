local T = require "TestHelpers"

local d = Creature.Spawn("Smaug", true)
-- Pushed as its most derived bound class, so the derived members are there.
T.eq(Binding.ClassName(d), "Dragon", "class of a pushed Dragon")
T.eq(d:Breathe(), "fire", "own method")
T.eq(d.hp, 10, "base field")
d:Move(1, 1)
T.eq(d.lastMove, "delta", "base overloads")
-- Virtual dispatch stays C++'s.
T.eq(d:Say("gold"), "Smaug roars: gold", "override")
T.eq(d:GetInstanceID() > 0, true, "Object's method")
-- A derived object is accepted where the base is expected.
local c = Creature.Spawn("Ann")
T.eq(c:Greet(d), "Smaug", "derived as base argument")
T.eq(c:Greet(nil), "nobody", "nil for a pointer argument")
-- ... but not the other way round.
T.fails(function() Dragon.Breathe(c) end, "Dragon.Breathe", "bad self (expected Dragon, got Creature")
-- Statics of the base through the derived class table.
T.eq(Dragon.MaxHp, 100, "inherited static value")
T.eq(tostring(d), "Smaug (Dragon)", "tostring of an object")
