-- Run by `brisvane lua`: every native library of the game VM, used for real.
local cjson = require "cjson"
local t = cjson.decode('{"a": [1, 2, 3], "b": "x"}')
assert(t.a[3] == 3 and t.b == "x", "cjson decode")
assert(cjson.encode({ 1, 2 }) == "[1,2]", "cjson encode")
local safe = require "cjson.safe"
local v, err = safe.decode("{broken")
assert(v == nil and err, "cjson.safe returns nil, err")
assert(not pcall(cjson.decode, "{broken"), "strict cjson raises")

local lpeg = require "lpeg"
local digits = lpeg.C(lpeg.R("09") ^ 1)
assert(lpeg.match(digits, "123abc") == "123", "lpeg match")

assert(bit.band(0xF0, 0x3C) == 0x30, "bit.band")
assert(bit.bor(1, 2) == 3 and bit.lshift(1, 4) == 16, "bit ops")

local socket = require "socket.core"
assert(type(socket.gettime()) == "number", "socket.core gettime")
local server = assert(socket.tcp())
assert(server:bind("127.0.0.1", 0))
assert(server:listen(1))
local _, port = server:getsockname()
assert(tonumber(port) > 0, "bound a loopback port")
server:close()

-- The engine bindings and the start-up script are there too.
assert((Vector3.New(1, 2, 3) + Vector3.one).z == 4, "value types")
assert(#arg == 2 and arg[1] == "one" and arg[2] == "two words", "arg table")
assert(arg[0]:find("cli_libraries.lua", 1, true), "arg[0] is the script")
local a, b = ...
assert(a == "one" and b == "two words", "varargs")
print("libraries ok")

-- The protocol-buffer modules, when the build has them.
local ok, pb = pcall(require, "pb")
if ok then
    for _, name in ipairs({ "pb.io", "pb.conv", "pb.buffer", "pb.slice" }) do
        assert(package.loaded[name], name .. " is open")
    end
    assert(type(pb.encode) == "function" and type(pb.decode) == "function", "pb functions")
    print("pb ok")
end
