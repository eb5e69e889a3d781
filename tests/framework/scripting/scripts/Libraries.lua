-- Every native library the host opens, used from a script.
local cjson = require "cjson"
local t = cjson.decode('{"a": [1, 2, 3], "b": "x"}')
assert(t.a[3] == 3 and t.b == "x", "cjson decode")
assert(cjson.encode({ 1, 2 }) == "[1,2]", "cjson encode")
local safe = require "cjson.safe"
assert(safe ~= cjson, "two instances")
local v, err = safe.decode("{broken")
assert(v == nil and err, "cjson.safe returns nil, err")
assert(not pcall(cjson.decode, "{broken"), "strict cjson raises")

local lpeg = require "lpeg"
assert(lpeg.match(lpeg.C(lpeg.R("09") ^ 1), "123abc") == "123", "lpeg match")

assert(bit.band(0xF0, 0x3C) == 0x30 and bit.lshift(1, 4) == 16, "bit")

local socket = require "socket.core"
assert(type(socket.gettime()) == "number", "socket.core")

local pb = require "pb"
assert(type(pb.encode) == "function" and type(pb.load) == "function", "pb")
local buffer, slice, conv = require "pb.buffer", require "pb.slice", require "pb.conv"
assert(require "pb.io", "pb.io")
local encoded = buffer.new():pack("v", 300):result()
assert(slice.new(encoded):unpack("v") == 300, "pb buffer and slice round trip")
assert(conv.encode_sint32(-1) == 1, "pb.conv zigzag")
