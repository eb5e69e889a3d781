local T = require "TestHelpers"

T.eq(CreatureKind.Flyer, 1, "enum value")
T.fails(function() return CreatureKind.Digger end, "CreatureKind has no value 'Digger'", "valid: Walker, Flyer, Swimmer")
T.fails(function() CreatureKind.Flyer2 = 3 end, "CreatureKind is read-only")

local c = Creature.Spawn("Cy")
c.kind = CreatureKind.Swimmer
T.eq(c.kind, 2, "enum field")
T.eq(c:IsKind(CreatureKind.Swimmer), true, "enum argument")
-- Names are accepted too; numbers outside the enum are not.
T.eq(c:IsKind("Swimmer"), true, "enum by name")
T.fails(function() c:IsKind(7) end, "Creature.IsKind", "bad argument #1", "CreatureKind (Walker, Flyer, Swimmer)", "number 7")
T.fails(function() c.kind = "Digger" end, "CreatureKind (Walker, Flyer, Swimmer)")
