// Value types for scripts: full userdata copies (cheaper to pass than tables, see bench/lua).
// The operators are wired to these functions by the start-up script.
#include <optional>

#include "engine/core/Math.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaEngineBindings.h"

namespace bv {

namespace {

using Ignored = std::optional<LuaRef>;  // 5.1 passes a second operand to __unm and __len

// Two Lua variables can refer to the same userdata: after b = a, b:Set(1, 2) changes a as well.
// Set and the fields write in place, so a script that needs an independent vector has to call
// Clone; the arithmetic functions take their operands by value and return a new vector.
void addVector2(LuaBindingSet& set) {
    // Missing components become 0, so Vector2.New(3) is (3, 0). LerpClamped limits t to 0..1
    // first, while Lerp passes t on as given. Mul is registered for both operand orders because
    // Lua hands a metamethod its operands as written, and 2 * v has the number first.
    set.addClass<Vector2>("Vector2")
        .field<&Vector2::x>("x")
        .field<&Vector2::y>("y")
        .function<[](std::optional<float> x, std::optional<float> y) { return Vector2(x.value_or(0), y.value_or(0)); }>("New", {"x", "y"})
        .property<&Vector2::magnitude>("magnitude")
        .property<[](const Vector2& v) { return v.sqrMagnitude(); }>("sqrMagnitude")
        .property<&Vector2::normalized>("normalized")
        .method<[](Vector2& v, float x, float y) { v = {x, y}; }>("Set", {"x", "y"})
        .method<[](const Vector2& v) { return v; }>("Clone")
        .function<&Vector2::Dot>("Dot", {"a", "b"})
        .function<&Vector2::Lerp>("Lerp", {"a", "b", "t"})
        .function<[](Vector2 a, Vector2 b, float t) { return Vector2::Lerp(a, b, Clamp01(t)); }>("LerpClamped", {"a", "b", "t"})
        .function<&Vector2::Distance>("Distance", {"a", "b"})
        .function<&Vector2::Scale>("Scale", {"a", "b"})
        .function<[](Vector2 a, Vector2 b) { return a + b; }>("Add", {"a", "b"})
        .function<[](Vector2 a, Vector2 b) { return a - b; }>("Sub", {"a", "b"})
        .function<[](Vector2 a, float s) { return a * s; }>("Mul", {"v", "s"})
        .function<[](float s, Vector2 a) { return a * s; }>("Mul", {"s", "v"})
        .function<[](Vector2 a, float s) { return a / s; }>("Div", {"v", "s"})
        .function<[](Vector2 a, Ignored) { return -a; }>("Neg", {"v"})
        .function<[](Vector2 a, Vector2 b) { return a == b; }>("Equals", {"a", "b"})
        .staticProperty<[] { return Vector2::zero(); }>("zero")
        .staticProperty<[] { return Vector2::one(); }>("one")
        .staticProperty<[] { return Vector2(0, 1); }>("up")
        .staticProperty<[] { return Vector2(0, -1); }>("down")
        .staticProperty<[] { return Vector2(-1, 0); }>("left")
        .staticProperty<[] { return Vector2(1, 0); }>("right")
        .tostring<[](const Vector2& v) { return ToString(v); }>();
}

// Normalize and the normalized property differ in effect: the method overwrites the vector in
// place and returns nothing, while the property leaves it alone and yields a new one. Writing v =
// v:Normalize() would therefore lose the vector.
void addVector3(LuaBindingSet& set) {
    // Cross depends on the order of its operands: swapping a and b flips the sign of the result.
    // As with Vector2, only LerpClamped limits t here, and Mul exists once for each operand order.
    set.addClass<Vector3>("Vector3")
        .field<&Vector3::x>("x")
        .field<&Vector3::y>("y")
        .field<&Vector3::z>("z")
        .function<[](std::optional<float> x, std::optional<float> y, std::optional<float> z) {
            // Each component defaults on its own, so Vector3.New(1, 2) is (1, 2, 0) and
            // Vector3.New() is the zero vector.
            return Vector3(x.value_or(0), y.value_or(0), z.value_or(0));
        }>("New", {"x", "y", "z"})
        .property<&Vector3::magnitude>("magnitude")
        .property<[](const Vector3& v) { return v.sqrMagnitude(); }>("sqrMagnitude")
        .property<&Vector3::normalized>("normalized")
        .method<[](Vector3& v) { v = v.normalized(); }>("Normalize")
        .method<[](Vector3& v, float x, float y, float z) { v = {x, y, z}; }>("Set", {"x", "y", "z"})
        .method<[](const Vector3& v) { return v; }>("Clone")
        .function<&Vector3::Dot>("Dot", {"a", "b"})
        .function<&Vector3::Cross>("Cross", {"a", "b"})
        .function<&Vector3::Lerp>("Lerp", {"a", "b", "t"})
        .function<[](Vector3 a, Vector3 b, float t) { return Vector3::Lerp(a, b, Clamp01(t)); }>("LerpClamped", {"a", "b", "t"})
        .function<&Vector3::Distance>("Distance", {"a", "b"})
        .function<&Vector3::Scale>("Scale", {"a", "b"})
        .function<[](Vector3 a, Vector3 b) {
            // Dividing the dot product by the product of both lengths gives the cosine, so neither
            // vector has to be normalized beforehand.
            float d = a.magnitude() * b.magnitude();
            // A vector of no length has no direction, so the angle is reported as 0 and the
            // division below is avoided. The test is on the product of the lengths, so two very
            // short vectors can also end here.
            if (d < kEpsilon) return 0.0f;
            // Rounding can push the ratio slightly past 1 or -1, where acos returns NaN, hence the
            // clamp. From (1, 0, 0) to (0, 2, 0) the dot product is 0 and d is 2, so the result is
            // acos(0), or 90 degrees. The result is unsigned and lies between 0 and 180.
            return std::acos(Clamp(Vector3::Dot(a, b) / d, -1, 1)) * kRad2Deg;
        }>("Angle", {"from", "to"})
        .function<[](Vector3 a, Vector3 b, float maxDelta) {
            // d points from the current position to the target, and its length m is the distance
            // still to go.
            Vector3 d = b - a;
            float m = d.magnitude();
            // Returning b itself when the rest fits in one step makes the movement end exactly on
            // the target with no overshoot; the kEpsilon test keeps m from being a near-zero
            // divisor. From (0, 0, 0) to (10, 0, 0) with a step of 3 the result is (3, 0, 0); from
            // (8, 0, 0) only 2 remain, so it is the target. A negative step moves away from the
            // target.
            return m <= maxDelta || m < kEpsilon ? b : a + d / m * maxDelta;
        }>("MoveTowards", {"current", "target", "maxDistanceDelta"})
        .function<[](Vector3 a, Vector3 b) { return a + b; }>("Add", {"a", "b"})
        .function<[](Vector3 a, Vector3 b) { return a - b; }>("Sub", {"a", "b"})
        .function<[](Vector3 a, float s) { return a * s; }>("Mul", {"v", "s"})
        .function<[](float s, Vector3 a) { return a * s; }>("Mul", {"s", "v"})
        .function<[](Vector3 a, float s) { return a / s; }>("Div", {"v", "s"})
        .function<[](Vector3 a, Ignored) { return -a; }>("Neg", {"v"})
        .function<[](Vector3 a, Vector3 b) { return a == b; }>("Equals", {"a", "b"})
        .staticProperty<[] { return Vector3::zero(); }>("zero")
        .staticProperty<[] { return Vector3::one(); }>("one")
        .staticProperty<[] { return Vector3::up(); }>("up")
        .staticProperty<[] { return Vector3(0, -1, 0); }>("down")
        .staticProperty<[] { return Vector3(-1, 0, 0); }>("left")
        .staticProperty<[] { return Vector3::right(); }>("right")
        .staticProperty<[] { return Vector3::forward(); }>("forward")
        .staticProperty<[] { return Vector3(0, 0, -1); }>("back")
        .tostring<[](const Vector3& v) { return ToString(v); }>();
}

// There is no Set here, so scripts change a Vector4 in place through its four fields. Neg
// multiplies by -1 and takes the ignored second operand like the other vectors.
void addVector4(LuaBindingSet& set) {
    // Lerp is written out and does not limit t, so it extrapolates: between 0 and 10, t = 1.5
    // gives 15 in that component.
    set.addClass<Vector4>("Vector4")
        .field<&Vector4::x>("x")
        .field<&Vector4::y>("y")
        .field<&Vector4::z>("z")
        .field<&Vector4::w>("w")
        .function<[](std::optional<float> x, std::optional<float> y, std::optional<float> z, std::optional<float> w) {
            // All four components default to 0, including w: Vector4.New(1, 2, 3) has w = 0,
            // unlike Quaternion.New and Color.New, whose last component defaults to 1.
            return Vector4(x.value_or(0), y.value_or(0), z.value_or(0), w.value_or(0));
        }>("New", {"x", "y", "z", "w"})
        .property<&Vector4::magnitude>("magnitude")
        .method<[](const Vector4& v) { return v; }>("Clone")
        .function<&Vector4::Dot>("Dot", {"a", "b"})
        .function<[](Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }>("Lerp", {"a", "b", "t"})
        .function<[](Vector4 a, Vector4 b) { return a + b; }>("Add", {"a", "b"})
        .function<[](Vector4 a, Vector4 b) { return a - b; }>("Sub", {"a", "b"})
        .function<[](Vector4 a, float s) { return a * s; }>("Mul", {"v", "s"})
        .function<[](float s, Vector4 a) { return a * s; }>("Mul", {"s", "v"})
        .function<[](Vector4 a, float s) { return a / s; }>("Div", {"v", "s"})
        .function<[](Vector4 a, Ignored) { return a * -1.0f; }>("Neg", {"v"})
        .function<[](Vector4 a, Vector4 b) { return a == b; }>("Equals", {"a", "b"})
        .staticProperty<[] { return Vector4(); }>("zero")
        .staticProperty<[] { return Vector4(1, 1, 1, 1); }>("one")
        .tostring<[](const Vector4& v) { return ToString(v); }>();
}

// Euler and Mul are overloaded by argument type. Euler takes three numbers or one Vector3, and Mul
// takes a second Quaternion to combine rotations or a Vector3 to rotate. Order matters in both
// forms of Mul, and no overload puts the vector first.
void addQuaternion(LuaBindingSet& set) {
    // eulerAngles has a getter only; to set a rotation from angles, a script builds a new value
    // with Euler. LookRotation falls back to Vector3::up() when no upwards vector is passed.
    set.addClass<Quaternion>("Quaternion")
        .field<&Quaternion::x>("x")
        .field<&Quaternion::y>("y")
        .field<&Quaternion::z>("z")
        .field<&Quaternion::w>("w")
        .function<[](std::optional<float> x, std::optional<float> y, std::optional<float> z, std::optional<float> w) {
            // w defaults to 1, so Quaternion.New() is the identity rotation (0, 0, 0, 1). Nothing
            // is normalized at this point: New(0, 1) asks for (0, 1, 0, 1), whose length is about
            // 1.41, and the normalized property gives the unit version.
            return Quaternion(x.value_or(0), y.value_or(0), z.value_or(0), w.value_or(1));
        }>("New", {"x", "y", "z", "w"})
        .property<&Quaternion::eulerAngles>("eulerAngles")
        .property<&Quaternion::normalized>("normalized")
        .method<[](const Quaternion& q) { return q; }>("Clone")
        .function<[](float x, float y, float z) { return Quaternion::Euler(x, y, z); }>("Euler", {"x", "y", "z"})
        .function<[](Vector3 e) { return Quaternion::Euler(e); }>("Euler", {"euler"})
        .function<&Quaternion::AngleAxis>("AngleAxis", {"angle", "axis"})
        .function<[](Vector3 f, std::optional<Vector3> up) { return Quaternion::LookRotation(f, up.value_or(Vector3::up())); }>(
            "LookRotation", {"forward", "upwards"})
        .function<&Quaternion::Inverse>("Inverse", {"q"})
        .function<&Quaternion::Dot>("Dot", {"a", "b"})
        .function<&Quaternion::Angle>("Angle", {"a", "b"})
        .function<&Quaternion::Slerp>("Slerp", {"a", "b", "t"})
        .function<[](Quaternion a, Quaternion b) { return a * b; }>("Mul", {"a", "b"})
        .function<[](Quaternion q, Vector3 v) { return q * v; }>("Mul", {"q", "v"})
        .function<[](Quaternion a, Quaternion b) { return a == b; }>("Equals", {"a", "b"})
        .staticProperty<[] { return Quaternion::identity(); }>("identity")
        .tostring<[](const Quaternion& q) { return ToString(q); }>();
}

// Lerp limits t to 0..1 here, unlike the Lerp of the vector types, so t = 2 is treated as 1 and
// there is no separate LerpClamped.
void addColor(LuaBindingSet& set) {
    // Mul has three forms: color by color, and color by number in either order. Div multiplies by
    // the reciprocal, so Div(c, 4) scales c by 0.25, alpha being subject to whatever Color's own
    // operator does.
    set.addClass<Color>("Color")
        .field<&Color::r>("r")
        .field<&Color::g>("g")
        .field<&Color::b>("b")
        .field<&Color::a>("a")
        .function<[](std::optional<float> r, std::optional<float> g, std::optional<float> b, std::optional<float> a) {
            // Alpha defaults to 1 while the other channels default to 0, so Color.New(1, 0, 0) is
            // an opaque red and Color.New() an opaque black.
            return Color(r.value_or(0), g.value_or(0), b.value_or(0), a.value_or(1));
        }>("New", {"r", "g", "b", "a"})
        .method<[](const Color& c) { return c; }>("Clone")
        .function<[](Color a, Color b, float t) { return Color::Lerp(a, b, Clamp01(t)); }>("Lerp", {"a", "b", "t"})
        .function<[](Color a, Color b) { return a + b; }>("Add", {"a", "b"})
        .function<[](Color a, Color b) { return a - b; }>("Sub", {"a", "b"})
        .function<[](Color a, Color b) { return a * b; }>("Mul", {"a", "b"})
        .function<[](Color a, float s) { return a * s; }>("Mul", {"c", "s"})
        .function<[](float s, Color a) { return a * s; }>("Mul", {"s", "c"})
        .function<[](Color a, float s) { return a * (1.0f / s); }>("Div", {"c", "s"})
        .function<[](Color a, Color b) { return a == b; }>("Equals", {"a", "b"})
        .staticProperty<[] { return Color::white(); }>("white")
        .staticProperty<[] { return Color::black(); }>("black")
        .staticProperty<[] { return Color::clear(); }>("clear")
        .staticProperty<[] { return Color::red(); }>("red")
        .staticProperty<[] { return Color::green(); }>("green")
        .staticProperty<[] { return Color(0, 0, 1, 1); }>("blue")
        .staticProperty<[] { return Color(1, 0.92156863f, 0.015686275f, 1); }>("yellow")
        .staticProperty<[] { return Color(0.5f, 0.5f, 0.5f, 1); }>("gray")
        .tostring<[](const Color& c) { return ToString(c); }>();
}

// New takes a corner and a size, while MinMaxRect takes two corners: New(1, 2, 3, 4) and
// MinMaxRect(1, 2, 4, 6) describe the same area. The edges, center, position and size have getters
// only, so a script moves or resizes a Rect through x, y, width and height.
void addRect(LuaBindingSet& set) {
    // Contains accepts a Vector2 or a Vector3; for the latter z is dropped, so only x and y
    // decide.
    set.addClass<Rect>("Rect")
        .field<&Rect::x>("x")
        .field<&Rect::y>("y")
        .field<&Rect::width>("width")
        .field<&Rect::height>("height")
        .function<[](std::optional<float> x, std::optional<float> y, std::optional<float> w, std::optional<float> h) {
            // Omitted values become 0, so Rect.New(5, 5) has a position but no area.
            return Rect(x.value_or(0), y.value_or(0), w.value_or(0), h.value_or(0));
        }>("New", {"x", "y", "width", "height"})
        .function<&Rect::MinMaxRect>("MinMaxRect", {"xmin", "ymin", "xmax", "ymax"})
        .property<&Rect::xMin>("xMin")
        .property<&Rect::yMin>("yMin")
        .property<&Rect::xMax>("xMax")
        .property<&Rect::yMax>("yMax")
        .property<&Rect::center>("center")
        .property<&Rect::position>("position")
        .property<&Rect::size>("size")
        .method<[](const Rect& r, Vector2 p) { return r.Contains(p); }>("Contains", {"point"})
        .method<[](const Rect& r, Vector3 p) { return r.Contains(Vector2(p.x, p.y)); }>("Contains", {"point"})
        .method<&Rect::Overlaps>("Overlaps", {"other"})
        .method<[](const Rect& r) { return r; }>("Clone")
        .function<[](Rect a, Rect b) { return a == b; }>("Equals", {"a", "b"})
        .tostring<[](const Rect& r) { return ToString(r); }>();
}

}  // namespace

// The add functions above are local to this source, so a new value type reaches scripts and the
// annotation file only when its function is also called here.
void AddMathBindings(LuaBindingSet& set) {
    addVector2(set);
    addVector3(set);
    addVector4(set);
    // Quaternion and Rect use the vector types in their signatures, and the vectors are registered
    // ahead of them.
    addQuaternion(set);
    addColor(set);
    addRect(set);
}

}  // namespace bv
