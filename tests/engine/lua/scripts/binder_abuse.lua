local T = require "TestHelpers"

-- A bound class's finalizer called by hand: on a wrong value an error, on the right one it ends
-- the value, which then reads as destroyed instead of as freed memory.
local g = Greeter.New()
local gc = debug.getmetatable(g).__gc
T.eq(type(gc), "function", "values with a destructor have a finalizer")
for _, wrong in ipairs({ 5, "text", {}, false, function() end }) do
    T.fails(function() gc(wrong) end, "Greeter.__gc", "bad self")
end
T.fails(function() gc() end, "Greeter.__gc", "bad self")
gc(io.stdout)   -- another library's userdata: left alone
gc(Creature.Spawn("Kept"))  -- another class's instance: left alone
gc(g)
gc(g)  -- twice is harmless
T.fails(function() g:Hello("x") end, "destroyed")

-- A class metatable moved onto userdata that is not an instance of that class.
local mt = debug.getmetatable(Greeter.New())
local foreign = { io.stdout, newproxy(false), newproxy(true), Vector3.New(1, 2, 3) }
for i, u in ipairs(foreign) do
    debug.setmetatable(u, mt)
    T.fails(function() return u:Hello("x") end, "bad self")
    T.fails(function() return Greeter.Hello(u, "x") end, "bad self")
    T.fails(function() return tostring(u) end, "__tostring", "bad self")
    T.eq(Binding.ClassName(u), nil, "not taken as a Greeter (" .. i .. ")")
end
local c = Creature.Spawn("Moved")
local cmt = debug.getmetatable(c)
local proxy = newproxy(false)
debug.setmetatable(proxy, cmt)
T.fails(function() return proxy.hp end, "bad self")
T.fails(function() proxy.hp = 3 end, "bad self")
T.fails(function() return proxy:Say("x") end, "bad self")
-- A metatable of one bound class on another's instance.
debug.setmetatable(Vector3.New(), debug.getmetatable(Creature.Spawn("Other")))
collectgarbage()
T.eq(c:Say("still fine"), "Moved: still fine", "the VM is still fine")
