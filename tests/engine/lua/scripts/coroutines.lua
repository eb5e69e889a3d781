local T = require "TestHelpers"

-- Values in and out, yields, the end and errors.
local co = coroutine.create(function(a, b)
    local c = coroutine.yield(a + b)
    local d, e = coroutine.yield(c * 2)
    return d .. e, "end"
end)
local ok, v = coroutine.resume(co, 1, 2)
T.eq(ok and v, 3, "first yield")
ok, v = coroutine.resume(co, 5)
T.eq(ok and v, 10, "second yield")
local ok2, r1, r2 = coroutine.resume(co, "x", "y")
T.eq(ok2 and r1 .. r2, "xyend", "return values")
T.eq(coroutine.status(co), "dead", "finished")
ok, v = coroutine.resume(co)
T.eq(ok, false, "dead coroutine")
T.eq(v, "cannot resume dead coroutine", "dead message")

local failing = coroutine.create(function() error("inside", 0) end)
ok, v = coroutine.resume(failing)
T.eq(ok == false and v, "inside", "error comes back")

-- A running or waiting coroutine cannot be resumed; its stack stays intact.
local outer
outer = coroutine.create(function(tag)
    local ok, msg = coroutine.resume(outer)
    T.eq(ok, false, "resuming itself")
    T.eq(msg, "cannot resume non-suspended coroutine", "self message")
    local inner = coroutine.create(function()
        local ok2, msg2 = coroutine.resume(outer)
        T.eq(ok2 == false and msg2, "cannot resume non-suspended coroutine", "resuming the resumer")
        coroutine.yield("inner")
    end)
    local okInner, got = coroutine.resume(inner)
    T.eq(okInner and got, "inner", "inner ran")
    return tag
end)
ok, v = coroutine.resume(outer, "kept")
T.eq(ok and v, "kept", "the resumer's values survive")
T.fails(function() coroutine.resume(42) end, "coroutine expected")

-- wrap raises with the position and passes values.
local gen = coroutine.wrap(function(n) for i = 1, n do coroutine.yield(i) end return "done" end)
T.eq(gen(2), 1, "wrap first")
T.eq(gen(), 2, "wrap second")
T.eq(gen(), "done", "wrap end")
T.fails(function() gen() end, "cannot resume dead coroutine")
T.fails(function() coroutine.wrap(function() error("wrapped boom") end)() end, "wrapped boom")
T.fails(function() coroutine.wrap(5) end, "function expected")
