-- Start-up script of the binding layer: runs once in every VM after the classes are bound.
-- Wires the value types' operators to their native functions and adds small math helpers.

local function wire(className, ops)
    if Binding.Metatable(className) then
        Binding.SetMetamethods(className, ops)
    end
end

local function arithmetic(cls)
    return {
        __add = cls.Add,
        __sub = cls.Sub,
        __mul = cls.Mul,
        __div = cls.Div,
        __unm = cls.Neg,
        __eq = cls.Equals,
    }
end

if Vector2 then wire("Vector2", arithmetic(Vector2)) end
if Vector3 then wire("Vector3", arithmetic(Vector3)) end
if Vector4 then wire("Vector4", arithmetic(Vector4)) end
if Quaternion then wire("Quaternion", { __mul = Quaternion.Mul, __eq = Quaternion.Equals }) end
if Color then
    wire("Color", {
        __add = Color.Add,
        __sub = Color.Sub,
        __mul = Color.Mul,
        __div = Color.Div,
        __eq = Color.Equals,
    })
end
if Rect then wire("Rect", { __eq = Rect.Equals }) end

Mathf = Mathf or {}
Mathf.PI = math.pi
Mathf.Deg2Rad = math.pi / 180
Mathf.Rad2Deg = 180 / math.pi
Mathf.Epsilon = 1.401298e-45

function Mathf.Clamp(v, lo, hi)
    if v < lo then return lo end
    if v > hi then return hi end
    return v
end

function Mathf.Clamp01(v)
    return Mathf.Clamp(v, 0, 1)
end

function Mathf.Lerp(a, b, t)
    return a + (b - a) * Mathf.Clamp01(t)
end

function Mathf.Sign(v)
    return v >= 0 and 1 or -1
end

function Mathf.Approximately(a, b)
    return math.abs(b - a) < math.max(1e-6 * math.max(math.abs(a), math.abs(b)), 1.1920929e-7 * 8)
end

function Mathf.Round(v)
    return math.floor(v + 0.5)
end
