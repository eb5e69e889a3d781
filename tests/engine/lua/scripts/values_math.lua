local T = require "TestHelpers"

local a = Vector3.New(1, 2, 3)
local b = Vector3(4, 5, 6)
-- Operators wired by the start-up script.
local s = a + b
T.eq(s.x, 5, "add x"); T.eq(s.z, 9, "add z")
local d = b - a
T.eq(d.y, 3, "sub")
T.eq((a * 2).z, 6, "vector * number")
T.eq((2 * a).x, 2, "number * vector")
T.eq((b / 2).x, 2, "divide")
T.eq((-a).y, -2, "unary minus")
T.eq(a == Vector3.New(1, 2, 3), true, "==")
T.eq(a ~= b, true, "~=")
T.eq(tostring(Vector3.New(1, 0, 0)), "(1.00, 0.00, 0.00)", "tostring")
T.fails(function() return a * b end, "Vector3.Mul", "no overload takes (Vector3, Vector3)")
-- Common methods and properties.
T.near(Vector3.New(3, 4, 0).magnitude, 5, "magnitude")
T.near(Vector3.New(3, 4, 0).sqrMagnitude, 25, "sqrMagnitude")
T.near(Vector3.New(0, 0, 9).normalized.z, 1, "normalized")
T.near(Vector3.Dot(a, b), 32, "Dot")
local c = Vector3.Cross(Vector3.right, Vector3.up)
T.near(c.z, 1, "Cross right x up")
T.near(Vector3.Lerp(Vector3.zero, Vector3.New(10, 0, 0), 0.25).x, 2.5, "Lerp")
T.near(Vector3.Distance(Vector3.zero, Vector3.New(0, 3, 4)), 5, "Distance")
T.near(Vector3.Angle(Vector3.right, Vector3.up), 90, "Angle")
local n = Vector3.New(0, 2, 0); n:Normalize()
T.near(n.y, 1, "Normalize in place")
-- Statics are fresh copies: changing one does not change the constant.
local z = Vector3.zero; z.x = 7
T.eq(Vector3.zero.x, 0, "zero stays zero")
-- Copies on assignment through functions, shared on plain Lua assignment.
local copy = a:Clone(); copy.x = 100
T.eq(a.x, 1, "Clone copies")

-- Vector2 and Vector4.
T.eq((Vector2.New(1, 2) + Vector2.New(3, 4)).y, 6, "Vector2 add")
T.near(Vector2.New(3, 4).magnitude, 5, "Vector2 magnitude")
T.eq((Vector4.New(1, 2, 3, 4) * 2).w, 8, "Vector4 mul")

-- Quaternions.
local q = Quaternion.Euler(0, 90, 0)
local r = q * Vector3.forward
T.near(r.x, 1, "rotate forward by 90 about Y"); T.near(r.z, 0, "z after rotation")
local q2 = Quaternion.AngleAxis(90, Vector3.up)
T.eq(q == q2, true, "Euler and AngleAxis agree")
T.near(Quaternion.Angle(Quaternion.identity, q), 90, "Angle")
T.near((q * Quaternion.Inverse(q)).w, 1, "q * inverse is identity")
T.near(Quaternion.Euler(Vector3.New(0, 45, 0)).eulerAngles.y, 45, "Euler from a vector")

-- Colors and rectangles.
local col = Color.New(1, 0, 0) * 0.5
T.near(col.r, 0.5, "color * number"); T.near(col.a, 0.5, "alpha scales too")
T.eq(Color.New(1, 0, 0, 1) == Color.red, true, "color ==")
T.near(Color.Lerp(Color.black, Color.white, 0.5).g, 0.5, "color Lerp")
local rect = Rect.New(0, 0, 10, 20)
T.eq(rect:Contains(Vector2.New(5, 5)), true, "contains a Vector2")
T.eq(rect:Contains(Vector3.New(5, 25, 0)), false, "outside, as a Vector3")
T.eq(rect.center.y, 10, "center")
T.eq(rect == Rect.New(0, 0, 10, 20), true, "rect ==")

-- Mathf helpers of the start-up script.
T.eq(Mathf.Clamp(5, 0, 3), 3, "Clamp")
T.eq(Mathf.Lerp(0, 10, 2), 10, "Lerp clamps")
