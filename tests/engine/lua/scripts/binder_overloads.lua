local T = require "TestHelpers"

local c = Creature.Spawn("Ann")
-- Chosen by count and Lua types, in the order the overloads were bound.
c:Move(1, 2)
T.eq(c.lastMove, "delta", "two numbers")
T.eq(c.position.x, 1, "x after delta")
c:Move(Vector2.New(5, 6))
T.eq(c.lastMove, "point", "a Vector2")
T.eq(c.position.y, 6, "y after point")
c:Move("up")
T.eq(c.lastMove, "direction", "a string")
T.eq(c.position.y, 7, "y after up")

-- No overload fits: the message lists what was given and the candidates.
T.fails(function() c:Move(true) end, "Creature.Move", "no overload takes (boolean)", "(number, number)", "(Vector2)", "(string)")
T.fails(function() c:Move(1, "x") end, "no overload takes (number 1, string)")
-- A C++ exception in the chosen overload is a Lua error.
T.fails(function() c:Move("sideways") end, "Creature.Move", "unknown direction 'sideways'")

-- Statics: functions and values on the class table.
T.eq(Creature.MaxHp, 100, "static value")
T.eq(Creature.Count(), 1, "static function")
-- Optional trailing arguments.
T.eq(c:Hurt(3), 7, "hurt without the optional flag")
T.eq(c:Hurt(1, false), 6, "hurt with the flag")
-- Methods are on the class table too: Class.Method(obj, ...).
T.eq(Creature.Say(c, "hi"), "Ann: hi", "method through the class table")
-- Class(...) constructs through New.
local v = Vector3(1, 2, 3)
T.eq(v.z, 3, "Vector3(...) calls New")
