---@meta
-- Lua API of the Brisvane native layer, generated from the binding lists; do not edit.

---Base of engine objects. A script holds a weak handle: once the object is destroyed it reads as null (obj:IsNull()) and any other use is an error.
---@class Object
---@field name string
Object = {}

---@return integer
function Object:GetInstanceID() end

---True when nil or destroyed; safe on destroyed objects (also Object.IsNull(obj)).
---@return boolean
function Object:IsNull() end

---Destroys at the end of the frame (after delay seconds); null-safe.
---@param obj Object
---@param delay number?
function Object.Destroy(obj, delay) end

---Destroys at once; null-safe.
---@param obj Object
function Object.DestroyImmediate(obj) end

---@class Vector2
---@field x number
---@field y number
---@field magnitude number read-only
---@field sqrMagnitude number read-only
---@field normalized Vector2 read-only
---@field zero Vector2 static; read-only
---@field one Vector2 static; read-only
---@field up Vector2 static; read-only
---@field down Vector2 static; read-only
---@field left Vector2 static; read-only
---@field right Vector2 static; read-only
Vector2 = {}

---@param x number?
---@param y number?
---@return Vector2
function Vector2.New(x, y) end

---@param x number
---@param y number
function Vector2:Set(x, y) end

---@return Vector2
function Vector2:Clone() end

---@param a Vector2
---@param b Vector2
---@return number
function Vector2.Dot(a, b) end

---@param a Vector2
---@param b Vector2
---@param t number
---@return Vector2
function Vector2.Lerp(a, b, t) end

---@param a Vector2
---@param b Vector2
---@param t number
---@return Vector2
function Vector2.LerpClamped(a, b, t) end

---@param a Vector2
---@param b Vector2
---@return number
function Vector2.Distance(a, b) end

---@param a Vector2
---@param b Vector2
---@return Vector2
function Vector2.Scale(a, b) end

---@param a Vector2
---@param b Vector2
---@return Vector2
function Vector2.Add(a, b) end

---@param a Vector2
---@param b Vector2
---@return Vector2
function Vector2.Sub(a, b) end

---@param v Vector2
---@param s number
---@return Vector2
---@overload fun(s: number, v: Vector2): Vector2
function Vector2.Mul(v, s) end

---@param v Vector2
---@param s number
---@return Vector2
function Vector2.Div(v, s) end

---@param v Vector2
---@param arg2 any?
---@return Vector2
function Vector2.Neg(v, arg2) end

---@param a Vector2
---@param b Vector2
---@return boolean
function Vector2.Equals(a, b) end

---@class Vector3
---@field x number
---@field y number
---@field z number
---@field magnitude number read-only
---@field sqrMagnitude number read-only
---@field normalized Vector3 read-only
---@field zero Vector3 static; read-only
---@field one Vector3 static; read-only
---@field up Vector3 static; read-only
---@field down Vector3 static; read-only
---@field left Vector3 static; read-only
---@field right Vector3 static; read-only
---@field forward Vector3 static; read-only
---@field back Vector3 static; read-only
Vector3 = {}

---@param x number?
---@param y number?
---@param z number?
---@return Vector3
function Vector3.New(x, y, z) end

function Vector3:Normalize() end

---@param x number
---@param y number
---@param z number
function Vector3:Set(x, y, z) end

---@return Vector3
function Vector3:Clone() end

---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Dot(a, b) end

---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Cross(a, b) end

---@param a Vector3
---@param b Vector3
---@param t number
---@return Vector3
function Vector3.Lerp(a, b, t) end

---@param a Vector3
---@param b Vector3
---@param t number
---@return Vector3
function Vector3.LerpClamped(a, b, t) end

---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Distance(a, b) end

---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Scale(a, b) end

---@param from Vector3
---@param to Vector3
---@return number
function Vector3.Angle(from, to) end

---@param current Vector3
---@param target Vector3
---@param maxDistanceDelta number
---@return Vector3
function Vector3.MoveTowards(current, target, maxDistanceDelta) end

---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Add(a, b) end

---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Sub(a, b) end

---@param v Vector3
---@param s number
---@return Vector3
---@overload fun(s: number, v: Vector3): Vector3
function Vector3.Mul(v, s) end

---@param v Vector3
---@param s number
---@return Vector3
function Vector3.Div(v, s) end

---@param v Vector3
---@param arg2 any?
---@return Vector3
function Vector3.Neg(v, arg2) end

---@param a Vector3
---@param b Vector3
---@return boolean
function Vector3.Equals(a, b) end

---@class Vector4
---@field x number
---@field y number
---@field z number
---@field w number
---@field magnitude number read-only
---@field zero Vector4 static; read-only
---@field one Vector4 static; read-only
Vector4 = {}

---@param x number?
---@param y number?
---@param z number?
---@param w number?
---@return Vector4
function Vector4.New(x, y, z, w) end

---@return Vector4
function Vector4:Clone() end

---@param a Vector4
---@param b Vector4
---@return number
function Vector4.Dot(a, b) end

---@param a Vector4
---@param b Vector4
---@param t number
---@return Vector4
function Vector4.Lerp(a, b, t) end

---@param a Vector4
---@param b Vector4
---@return Vector4
function Vector4.Add(a, b) end

---@param a Vector4
---@param b Vector4
---@return Vector4
function Vector4.Sub(a, b) end

---@param v Vector4
---@param s number
---@return Vector4
---@overload fun(s: number, v: Vector4): Vector4
function Vector4.Mul(v, s) end

---@param v Vector4
---@param s number
---@return Vector4
function Vector4.Div(v, s) end

---@param v Vector4
---@param arg2 any?
---@return Vector4
function Vector4.Neg(v, arg2) end

---@param a Vector4
---@param b Vector4
---@return boolean
function Vector4.Equals(a, b) end

---@class Quaternion
---@field x number
---@field y number
---@field z number
---@field w number
---@field eulerAngles Vector3 read-only
---@field normalized Quaternion read-only
---@field identity Quaternion static; read-only
Quaternion = {}

---@param x number?
---@param y number?
---@param z number?
---@param w number?
---@return Quaternion
function Quaternion.New(x, y, z, w) end

---@return Quaternion
function Quaternion:Clone() end

---@param x number
---@param y number
---@param z number
---@return Quaternion
---@overload fun(euler: Vector3): Quaternion
function Quaternion.Euler(x, y, z) end

---@param angle number
---@param axis Vector3
---@return Quaternion
function Quaternion.AngleAxis(angle, axis) end

---@param forward Vector3
---@param upwards Vector3?
---@return Quaternion
function Quaternion.LookRotation(forward, upwards) end

---@param q Quaternion
---@return Quaternion
function Quaternion.Inverse(q) end

---@param a Quaternion
---@param b Quaternion
---@return number
function Quaternion.Dot(a, b) end

---@param a Quaternion
---@param b Quaternion
---@return number
function Quaternion.Angle(a, b) end

---@param a Quaternion
---@param b Quaternion
---@param t number
---@return Quaternion
function Quaternion.Slerp(a, b, t) end

---@param a Quaternion
---@param b Quaternion
---@return Quaternion
---@overload fun(q: Quaternion, v: Vector3): Vector3
function Quaternion.Mul(a, b) end

---@param a Quaternion
---@param b Quaternion
---@return boolean
function Quaternion.Equals(a, b) end

---@class Color
---@field r number
---@field g number
---@field b number
---@field a number
---@field white Color static; read-only
---@field black Color static; read-only
---@field clear Color static; read-only
---@field red Color static; read-only
---@field green Color static; read-only
---@field blue Color static; read-only
---@field yellow Color static; read-only
---@field gray Color static; read-only
Color = {}

---@param r number?
---@param g number?
---@param b number?
---@param a number?
---@return Color
function Color.New(r, g, b, a) end

---@return Color
function Color:Clone() end

---@param a Color
---@param b Color
---@param t number
---@return Color
function Color.Lerp(a, b, t) end

---@param a Color
---@param b Color
---@return Color
function Color.Add(a, b) end

---@param a Color
---@param b Color
---@return Color
function Color.Sub(a, b) end

---@param a Color
---@param b Color
---@return Color
---@overload fun(c: Color, s: number): Color
---@overload fun(s: number, c: Color): Color
function Color.Mul(a, b) end

---@param c Color
---@param s number
---@return Color
function Color.Div(c, s) end

---@param a Color
---@param b Color
---@return boolean
function Color.Equals(a, b) end

---@class Rect
---@field x number
---@field y number
---@field width number
---@field height number
---@field xMin number read-only
---@field yMin number read-only
---@field xMax number read-only
---@field yMax number read-only
---@field center Vector2 read-only
---@field position Vector2 read-only
---@field size Vector2 read-only
Rect = {}

---@param x number?
---@param y number?
---@param width number?
---@param height number?
---@return Rect
function Rect.New(x, y, width, height) end

---@param xmin number
---@param ymin number
---@param xmax number
---@param ymax number
---@return Rect
function Rect.MinMaxRect(xmin, ymin, xmax, ymax) end

---@param point Vector2
---@return boolean
---@overload fun(self: Rect, point: Vector3): boolean
function Rect:Contains(point) end

---@param other Rect
---@return boolean
function Rect:Overlaps(other) end

---@return Rect
function Rect:Clone() end

---@param a Rect
---@param b Rect
---@return boolean
function Rect.Equals(a, b) end

---Bytes for scripts; zero bytes included. Indexing is 1-based: b[1] is the first byte.
---@class ByteArray
---@field Length integer read-only
ByteArray = {}

---A copy of a Lua string or another ByteArray; empty without an argument.
---@param bytes string|ByteArray?
---@return ByteArray
function ByteArray.New(bytes) end

---@return integer
function ByteArray:Count() end

---Bytes i..j like string.sub (negative counts from the end).
---@param i integer
---@param j integer?
---@return ByteArray
function ByteArray:Sub(i, j) end

---The bytes as a Lua string.
---@return string|ByteArray
function ByteArray:ToString() end

---@param bytes string|ByteArray
function ByteArray:Append(bytes) end

---An engine operation finishing in a later frame; FrameTask.WaitFor(op) waits for it.
---@class AsyncOperation
---@field isDone boolean read-only
---@field progress number read-only
---@field priority integer
---@field allowSceneActivation boolean
AsyncOperation = {}

---Helpers of the binding layer.
---@class Binding
Binding = {}
---The instance metatable of a bound class (read it; set metamethods with SetMetamethods).
---@param className string
---@return table|nil
function Binding.Metatable(className) end
---Sets metamethods (operators) on a bound class's instances.
---@param className string
---@param events table
function Binding.SetMetamethods(className, events) end
---True for nil and for destroyed engine objects.
---@param value any
---@return boolean
function Binding.IsNull(value) end
---The bound class name of a userdata, or nil.
---@param value any
---@return string|nil
function Binding.ClassName(value) end

---Frame tasks: coroutines resumed once per frame when what they wait for is due.
---@class FrameTask
FrameTask = {}
---Starts fn(...) as a task; it runs at once until its first wait.
---@param fn function
---@return thread
function FrameTask.Start(fn, ...) end
---Waits seconds of scaled game time.
---@param seconds number
function FrameTask.WaitSeconds(seconds) end
---Waits seconds of unscaled time.
---@param seconds number
function FrameTask.WaitRealSeconds(seconds) end
---Waits n frames (1 = the next frame).
---@param n integer
function FrameTask.WaitFrames(n) end
---Waits for the next frame.
function FrameTask.WaitNextFrame() end
---Waits until the operation is done.
---@param op AsyncOperation
function FrameTask.WaitFor(op) end
---Waits until predicate() returns true (checked once per frame).
---@param predicate function
function FrameTask.WaitUntil(predicate) end
---Stops a task; a task stopping itself ends at its next wait.
---@param task thread
function FrameTask.Stop(task) end
---@param task thread
---@return boolean
function FrameTask.IsRunning(task) end
