// Default values per mode, the default tables, array/map metatables, hooks and pack/unpack.
#include "tests/engine/lua/pb/LuaTest.h"

namespace bv::test {
namespace {

// Each case starts from a fresh Lua state, so options, hooks and cached default tables set by one
// case can't reach the next. Within a case they persist, so the order of the pb.option calls is
// part of what is tested.
class DefaultsAndHooksTest : public LuaTest {
protected:
    // The base SetUp must run first because it creates L and registers the pb modules that
    // LoadSchema and Ok rely on.
    void SetUp() override {
        LuaTest::SetUp();
        LoadSchema(DescriptorSet({"t2.proto", "t3.proto"}));
        // Has to be a global: each Ok call runs its own chunk, and a local would be gone before
        // the test body starts.
        Ok("pb = require 'pb'");
    }
};

// Walks one state through the default modes, each option building on those set before it. The
// bytes 08 05 30 07 are field 1 = 5 and field 6 = 7, so i is replaced while r gains one entry. On
// encode, a tag is the field number times 8 plus the wire type: 50 is field 10 (foo) and 68 is
// field 13 (opt), both still written with value 0. With encode_default_values on, zeros that were
// dropped before come out as 08 00 12 00 18 00.
TEST_F(DefaultsAndHooksTest, Proto3DecodeFillsZeroValuesPerMode) {
    Ok(R"(
        local t = pb.decode('t3.M', '')
        eq(t.i, 0); eq(t.s, ''); eq(t.b, false); eq(t.e, 'E_ZERO'); eq(t.d, 0); eq(t.i64, 0); eq(t.by, '')
        eq(t.r, {}); eq(t.ru, {}); eq(t.m, {}); eq(t.mi, {}); eq(t.rs, {})
        assert(t.inner == nil and t.body == nil and t.foo == nil and t.opt == nil and t._opt == nil)
        -- decoded values replace the defaults, arrays are appended to
        t = pb.decode('t3.M', unhex('08 05 30 07'))
        eq(t.i, 5); eq(t.r, {7}); eq(t.s, '')
        pb.option 'no_default_values'
        eq(pb.decode('t3.M', ''), {})
        pb.option 'decode_default_array'
        eq(pb.decode('t3.M', ''), {r = {}, ru = {}, m = {}, mi = {}, rs = {}, rsub = {}, ms = {}, me = {}})
        pb.option 'no_decode_default_array'
        pb.option 'decode_default_message'
        local d = pb.decode('t3.M', '')
        eq(d.inner, {}); assert(d.baz == nil, 'oneof members get no default message')
        pb.option 'use_default_values'
        d = pb.decode('t3.M', '')
        eq(d.inner, {v = 0, name = ''})
        -- recursive types stop instead of expanding forever
        d = pb.decode('t.Inner', '')
        eq(d, {})
        pb.option 'no_decode_default_message'
        pb.option 'auto_default_values'
        -- encode writes no zero values in proto3, except oneof members and optional
        eq(pb.encode('t3.M', {i = 0, s = '', b = false, e = 'E_ZERO', d = 0}), '')
        eq(hex(pb.encode('t3.M', {foo = 0})), '50 00')
        eq(hex(pb.encode('t3.M', {opt = 0})), '68 00')
        pb.option 'encode_default_values'
        pb.option 'encode_order'
        eq(hex(pb.encode('t3.M', {i = 0, s = '', b = false})), '08 00 12 00 18 00')
    )");
}

// Under use_default_metatable a missing field is read through the metatable: its __index is the
// defaults table itself, so t.s gives 'foo' while rawget finds nil. The table is built once per
// type under the options of that moment, so after enum_as_value c still reads 'BLUE'. Passing nil
// as second argument returns the cached table and drops it, and the next call rebuilds it with c =
// 2. The int64_as_string step needs the same drop before big changes form.
TEST_F(DefaultsAndHooksTest, Proto2DefaultsTableAndModes) {
    Ok(R"(
        local defs = pb.defaults('t.Defaults')
        eq(defs.a, 777); eq(defs.s, 'foo'); eq(defs.b, true); eq(defs.c, 'BLUE'); eq(defs.f, 0.125)
        eq(defs.big, -9000000000)
        assert(defs.c2 == nil and defs.z == nil, 'no default without an explicit one in proto2')
        assert(defs.__index == defs)
        assert(pb.defaults('t.Defaults') == defs, 'cached')
        eq(pb.decode('t.Defaults', ''), {})
        pb.option 'use_default_values'
        eq(pb.decode('t.Defaults', ''), {a = 777, s = 'foo', b = true, c = 'BLUE', f = 0.125, big = -9000000000})
        pb.option 'use_default_metatable'
        local t = pb.decode('t.Defaults', unhex('08 05'))
        assert(getmetatable(t) == pb.defaults('t.Defaults'))
        eq(t.a, 5); eq(t.s, 'foo'); eq(rawget(t, 's'), nil)
        -- a table supplied by the caller keeps its metatable and gets no defaults
        local mine = setmetatable({}, {})
        local r = pb.decode('t.Defaults', unhex('08 06'), mine)
        assert(r == mine and getmetatable(mine) ~= defs); eq(rawget(mine, 'a'), 6); eq(rawget(mine, 's'), nil)
        -- the cache follows the options only when it is dropped
        pb.option 'enum_as_value'
        eq(pb.defaults('t.Defaults').c, 'BLUE')
        local old = pb.defaults('t.Defaults', nil)
        assert(old == defs)
        eq(pb.defaults('t.Defaults').c, 2)
        pb.option 'int64_as_string'
        pb.defaults('t.Defaults', nil)
        eq(pb.defaults('t.Defaults').big, '#-9000000000')
        raises('type not found', pb.defaults, 't.Nope')
    )");
}

// The input holds r = {1} (30 01) and one map entry, 42 05, with key 'a' and value 1. Field ru is
// absent from it, yet its default empty table gets the array metatable too. Dropping through
// '*Array' returns the table obtained as '*array', and arrays decoded afterwards have no
// metatable.
TEST_F(DefaultsAndHooksTest, ArrayAndMapMetatables) {
    Ok(R"(
        local amt = pb.defaults('*array')
        local mmt = pb.defaults('*map')
        amt.kind = 'array'; mmt.kind = 'map'
        local t = pb.decode('t3.M', unhex('30 01 42 05 0A 01 61 10 01'))
        assert(getmetatable(t.r) == amt and getmetatable(t.m) == mmt and getmetatable(t.ru) == amt)
        assert(pb.defaults('*Array', nil) == amt)
        assert(getmetatable(pb.decode('t3.M', '').r) == nil)
    )");
}

// The four decode calls are one for inner, one for the rsub element, one for the enum and one for
// t3.M, which ends last because its fields are decoded first. A hook's result replaces the value,
// as with wrapped, while the Sub hook returns nothing and so keeps the table it changed. That hook
// stays registered, so disable_hooks must precede the encode half, or the round trips would carry
// an extra seen = true. Encode hooks follow the same rule: {v = 1} passes through because the hook
// returns nothing for tables.
TEST_F(DefaultsAndHooksTest, DecodeAndEncodeHooks) {
    Ok(R"(
        local order = {}
        eq(pb.hook('t3.Sub', function(t) order[#order + 1] = 'sub'; t.seen = true end), nil)
        pb.hook('t3.M', function(t) order[#order + 1] = 'm'; return {wrapped = t} end)
        pb.hook('t3.E', function(v) order[#order + 1] = 'e:' .. tostring(v); return v .. '!' end)
        local bytes = pb.encode('t3.M', {inner = {v = 1}, e = 'E_ONE', rsub = {{v = 2}}})
        -- hooks are off until enabled
        assert(pb.decode('t3.M', bytes).wrapped == nil)
        pb.option 'enable_hooks'
        order = {}
        local r = pb.decode('t3.M', bytes)
        eq(r.wrapped.inner.seen, true); eq(r.wrapped.e, 'E_ONE!')
        eq(order[#order], 'm', 'outer message last')
        assert(#order == 4)
        local prev = pb.hook('t3.M', nil)
        assert(type(prev) == 'function')
        assert(pb.hook('t3.M') == nil)
        raises('function expected, got number', pb.hook, 't3.M', 5)
        raises('type not found', pb.hook, 't3.Nope')
        pb.option 'disable_hooks'

        -- encode hooks see raw values, and may turn strings into tables
        pb.encode_hook('t3.Sub', function(v) if type(v) == 'string' then return {name = v} end end)
        pb.encode_hook('t3.M', function(v) if type(v) == 'number' then return {i = v} end end)
        raises('table expected', pb.encode, 't3.M', {inner = 'x'})
        pb.option 'enable_enchooks'
        pb.option 'no_default_values'
        eq(pb.decode('t3.M', pb.encode('t3.M', {inner = 'x', rsub = {'a', {v = 1}}, mi = {[3] = 'c'}})),
           {inner = {name = 'x'}, rsub = {{name = 'a'}, {v = 1}}, mi = {[3] = {name = 'c'}}})
        eq(pb.decode('t3.M', pb.encode('t3.M', 42)), {i = 42})
        -- pack runs nested hooks but not the top-level one
        eq(hex(pb.pack('t.Inner', 1)), '08 01')
    )");
}

// Arguments map to fields in number order. For t.Scalars, -1 goes to field 1 as a sign-extended
// ten-byte varint, nil leaves out field 2, and 5 goes to field 3 (tag 18). In the unpack input, 12
// 02 opens a two-byte submessage whose content 08 04 becomes {v = 4}. Absent fields leave nil
// holes in the results, so the last checks index positions instead of comparing whole tables.
TEST_F(DefaultsAndHooksTest, PackAndUnpackFollowFieldNumbers) {
    Ok(R"(
        eq(hex(pb.pack('t.Scalars', -1, nil, 5)), '08 FF FF FF FF FF FF FF FF FF 01 18 05')
        eq({pb.unpack('t.Inner', unhex('08 03 12 02 08 04'))}, {3, {v = 4}})
        local buf = require 'pb.buffer'
        local b = buf.new()
        assert(pb.pack('t.Inner', b, 7) == b)
        eq(b:tohex(), '08 07')
        -- proto3: absent scalars get zero values, absent message fields a default table of their type
        local v = {pb.unpack('t3.M', '')}
        eq(v[1], 0); eq(v[2], ''); eq(v[5], {v = 0, name = ''}); eq(v[6], {}); eq(v[9], {key = 0})
        pb.option 'no_default_values'
        v = {pb.unpack('t3.M', '')}
        assert(v[1] == nil and v[5] == nil)
    )");
}

// Calling pb.state(nil) installs a fresh state and returns the previous one, so the local named
// fresh actually holds old. Types and options travel together: once old is put back, t3.M is known
// again and 2^32 decodes as '#4294967296'. Both pb.state(old) and old:setdefault() make a state
// current.
TEST_F(DefaultsAndHooksTest, OptionsAreCheckedAndBelongToTheState) {
    Ok(R"(
        raises("invalid option 'bogus'", pb.option, 'bogus')
        pb.option 'int64_as_string'
        local old = pb.state(nil)
        -- a fresh state has no types and default options
        assert(pb.type('t3.M') == nil)
        raises('does not exists', pb.encode, 't3.M', {})
        pb.state(old)
        eq(pb.decode('t3.M', pb.encode('t3.M', {i64 = '#4294967296'})).i64, '#4294967296')
        local fresh = pb.state(nil)
        assert(fresh == old)
        old:setdefault()
        assert(pb.state() == old)
    )");
}

}  // namespace
}  // namespace bv::test
