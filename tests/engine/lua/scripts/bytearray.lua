local T = require "TestHelpers"

-- Lua strings with zeros cross both ways unchanged.
local z = Creature.Zeros(3)
T.eq(#z, 6, "zeros pushed as a string")
T.eq(z:byte(1), 0, "first byte 0")
T.eq(z:sub(4), "end", "tail")
T.eq(Creature.ByteCount("a\0b\0"), 4, "a string with zeros as bytes")

local b = ByteArray.New("ab\0cd")
T.eq(#b, 5, "length operator")
T.eq(b.Length, 5, "Length")
T.eq(b[3], 0, "zero byte by index")
T.eq(b[1], 97, "first byte")
b[1] = 65
T.eq(b:ToString(), "Ab\0cd", "set then tostring")
T.eq(tostring(b), "Ab\0cd", "tostring")
local s = b:Sub(2, -2)
T.eq(s:ToString(), "b\0c", "Sub with a negative end")
T.eq(b:Sub(4):ToString(), "cd", "Sub to the end")
T.eq(b:Sub(9):Count(), 0, "Sub past the end is empty")
b[6] = 33
T.eq(b:ToString(), "Ab\0cd!", "append by index length + 1")
T.eq(Creature.ByteCount(b), 6, "ByteArray where bytes are expected")
T.eq(ByteArray.New("x") == ByteArray.New("x"), true, "equal contents")
T.eq((ByteArray.New("ab") .. "c"):ToString(), "abc", "concat")
-- After a failed property elsewhere, indexing errors still name the indexer's class.
local c = Creature.Spawn("Jo")
pcall(function() c.speed = -1 end)
T.fails(function() return b[0] end, "ByteArray: index 0 out of range 1..6")
T.fails(function() return b[7] end, "index 7 out of range")
T.fails(function() b[1] = 256 end, "expected byte (0..255), got number 256")
T.fails(function() b[1] = "A" end, "expected byte (0..255), got string")
T.fails(function() Creature.ByteCount(12) end, "expected string|ByteArray, got number 12")
