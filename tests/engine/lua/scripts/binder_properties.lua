local T = require "TestHelpers"

local c = Creature.Spawn("Bo")
T.eq(c.hp, 10, "field get")
c.hp = 42
T.eq(c.hp, 42, "field set")
T.eq(c.speed, 1, "getter")
c.speed = 2.5
T.eq(c.speed, 2.5, "setter")
T.eq(c.name, "Bo", "inherited property")
c.name = "Bob"
T.eq(c.name, "Bob", "inherited property set")

-- The class's own rule, reached through the setter.
T.fails(function() c.speed = -1 end, "Creature.speed", "speed must not be negative")
T.eq(c.speed, 2.5, "speed unchanged after the refused set")
-- Read-only and unknown members.
T.fails(function() c.lastMove = "x" end, "Creature.lastMove is read-only")
T.fails(function() return c.nothing end, "Creature has no member 'nothing'")
T.fails(function() c.nothing = 1 end, "Creature has no property 'nothing'")
-- Value properties are copies: changing the copy leaves the object alone.
local p = c.position
p.x = 99
T.eq(c.position.x, 0, "position copy")
c.position = p
T.eq(c.position.x, 99, "position set")
-- Wrong types for properties.
T.fails(function() c.hp = "12" end, "Creature.hp", "bad value (expected integer, got string)")
T.fails(function() c.hp = 1.5 end, "expected integer, got number 1.5")
T.fails(function() c.position = { x = 1, y = 2 } end, "expected Vector2, got table")
T.eq(c.hp, 42, "hp unchanged after refused sets")
