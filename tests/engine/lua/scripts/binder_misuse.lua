local T = require "TestHelpers"

local c = Creature.Spawn("Di")
-- Wrong self: '.' instead of ':' and foreign values.
T.fails(function() c.Say("hi") end, "Creature.Say", "bad self (expected Creature, got string", "call methods with ':'")
T.fails(function() Creature.Say(nil, "hi") end, "bad self (expected Creature, got nil")
T.fails(function() Creature.Say(Vector3.New(), "hi") end, "bad self (expected Creature, got Vector3")
T.fails(function() Creature.Say(io.stdout, "hi") end, "bad self (expected Creature, got userdata")
-- A string for a number is not silently 0.
T.fails(function() c:Hurt("3") end, "Creature.Hurt", "bad argument #1 (expected integer, got string)")
T.eq(c.hp, 10, "hp untouched")
-- A table for a vector.
T.fails(function() Vector3.Dot({ x = 1, y = 0, z = 0 }, Vector3.New(1, 0, 0)) end,
    "Vector3.Dot", "bad argument #1 (expected Vector3, got table)")
-- Too few and too many arguments.
T.fails(function() Vector3.Lerp(Vector3.New(), Vector3.New()) end, "Vector3.Lerp", "expected 3 arguments, got 2")
T.fails(function() c:Hurt() end, "Creature.Hurt", "expected at least 1 argument, got 0")
T.fails(function() c:Hurt(1, true, 3) end, "expected at most 2 arguments, got 3")
-- A C++ exception becomes a Lua error with the member's name and the position of the call.
local err = T.fails(function() c:Fail() end, "Creature.Fail: boom")
T.eq(string.find(err, "binder_misuse.lua:", 1, true) ~= nil, true, "message carries the script position")
-- After all that the VM is still fine.
T.eq(c:Say("ok"), "Di: ok", "still usable")
