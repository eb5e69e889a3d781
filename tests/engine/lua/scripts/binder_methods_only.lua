local T = require "TestHelpers"

-- Classes without properties index a method table; the checks are the same.
local g = Greeter.New()
T.eq(g:Hello("Ann"), "hello Ann", "method")
T.eq(g:Count(), 1, "state kept in the value")
local l = LoudGreeter.New()
T.eq(l:Hello("Bo"), "hello Bo", "inherited method")
T.eq(l:Shout("hi"), "HI", "own method")
T.eq(Binding.ClassName(l), "LoudGreeter", "class")
T.fails(function() return g.Missing end, "Greeter has no member 'Missing'")
T.fails(function() g:Missing() end, "Greeter has no member 'Missing'")
T.fails(function() g.Hello("x") end, "Greeter.Hello", "bad self (expected Greeter, got string")
T.fails(function() LoudGreeter.Shout(g, "x") end, "bad self (expected LoudGreeter, got Greeter")
T.fails(function() g:Hello(3) end, "bad argument #1 (expected string, got number 3)")
T.fails(function() g.x = 1 end, "Greeter has no property 'x'")

-- Member names are looked up by address: they must outlive any collection.
collectgarbage("collect")
collectgarbage("collect")
T.eq(Greeter[("Salu" .. "tation")], "hi", "static property after a full collection")
