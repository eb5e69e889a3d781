// Hostile and malformed bytes: errors with the documented messages, lenient endings,
// bounded nesting, and no crash for any truncation or mutation of valid data.
#include "tests/engine/lua/pb/LuaTest.h"

namespace bv::test {
namespace {

// Feeds broken bytes to pb.decode and pb.load and checks how each one fails. Damage inside a field
// the schema knows raises a Lua error, while a broken tag or unknown field ends the decode and
// keeps the fields read so far. pb.load instead reports bad bytes through its returned flag and
// position. The tests share the schemas and the pb global from SetUp, and several end with valid
// data to show that the state still works.
class MalformedInputTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        LoadSchema(DescriptorSet({"t2.proto", "t3.proto"}));
        // With this option a decoded table holds just the fields present in the bytes, so expected
        // tables can leave the others out.
        Ok("pb = require 'pb'; pb.option 'no_default_values'");
    }
};

TEST_F(MalformedInputTest, BrokenKnownFieldsRaiseErrorsWithOffsets) {
    // Offsets count from 1 over the whole input, also inside a submessage. In 2A 04 08 01 12 05
    // the outer tag and length are bytes 1 and 2, the inner field 1 is bytes 3 and 4, and the next
    // tag and length are 5 and 6, so the missing payload is reported at offset 7.
    Ok(R"(
        local cases = {
          {'t3.M', '08', 'invalid varint value at offset 2'},
          {'t3.M', '08 FF FF', 'invalid varint value at offset 2'},
          {'t3.M', '08 FF FF FF FF FF FF FF FF FF FF 01', 'invalid varint value at offset 2'},
          {'t3.M', '12 05 61 62', 'unfinished bytes (len 5 at offset 3)'},
          {'t3.M', '12 FF FF', 'invalid bytes length: '},
          {'t.Scalars', '3D 01 02', 'invalid fixed32 value at offset 2'},
          {'t.Scalars', '41 01 02 03', 'invalid fixed64 value at offset 2'},
          {'t3.M', '2A 04 08 01 12 05', 'unfinished bytes (len 5 at offset 7)'},
          {'t3.M', '2A 05 08 01', 'unfinished bytes (len 5 at offset 3)'},
          {'t3.M', '32 02 01', 'unfinished bytes (len 2 at offset 3)'},
          {'t3.M', '32 01 FF', 'invalid varint value at offset 3'},
          {'t3.M', '42 03 0A 05 61', 'unfinished bytes (len 5 at offset 5)'},
          -- a known field with the wrong wire type is an error, not an unknown field
          {'t3.M', '0A 01 00', "type mismatch for field 'i' at offset 2, varint expected for type int32, got bytes"},
          {'t3.M', '10 01', "type mismatch for field 's' at offset 2, bytes expected for type string, got varint"},
          {'t3.M', '2D 00 00 00 00', "type mismatch for field 'inner' at offset 2"},
          {'t3.M', '3D 00 00 00 00', "type mismatch for repeated field 'ru'"},
          {'t3.M', '35 00 00 00 00', "type mismatch for packed repeated field 'r'"},
          {'t3.M', '42 02 08 01', "type mismatch for field 'key'"},
        }
        for _, c in ipairs(cases) do
          raises(c[3], pb.decode, c[1], unhex(c[2]))
        end
    )");
}

TEST_F(MalformedInputTest, TrailingGarbageAndBrokenUnknownFieldsEndQuietly) {
    // C9 01 decodes to 201 = 25 * 8 + 1, which is field 25 with wire type 1. The leading 08 05 in
    // other cases shows that a field read before the damage stays in the result.
    Ok(R"(
        local cases = {
          {'C9 01', {}},                            -- lone tag of an unknown 64-bit field
          {'08 05 80', {i = 5}},                    -- incomplete trailing tag
          {'08 05 F8 07', {i = 5}},                 -- unknown field 127 with no value
          {'08 05 A2 06 09 00', {i = 5}},           -- unknown LEN field running past the end
          {'08 05 A3 06 08 01', {i = 5}},           -- unknown group never closed
          {'08 05 A4 06 10 01', {i = 5}},           -- stray end-group
          {'08 05 A6 06 10 01', {i = 5}},           -- wire type 6
          {'', {}},
        }
        for _, c in ipairs(cases) do
          eq(pb.decode('t3.M', unhex(c[1])), c[2], c[1])
        end
    )");
}

TEST_F(MalformedInputTest, DeepNestingIsAnErrorNotAStackOverflow) {
    // Each pack call wraps the payload in one more field 2 (tag 0x12), so the message grows from
    // the innermost level outwards. The depths 90 and 5000 bracket the limit without fixing its
    // exact value. The closing pb.clear would be refused if a raised error had left the state
    // marked as in use.
    Ok(R"(
        -- Inner.next nests Inner; build 5000 levels by hand
        local buf = require 'pb.buffer'
        local payload = ''
        for i = 1, 5000 do payload = buf.pack('vs', 0x12, payload) end
        raises('nesting too deep', pb.decode, 't.Inner', payload)
        -- 90 levels still decode
        payload = unhex('08 07')
        for i = 1, 90 do payload = buf.pack('vs', 0x12, payload) end
        local t = pb.decode('t.Inner', payload)
        for i = 1, 90 do t = t.next end
        eq(t, {v = 7})
        -- a table that contains itself cannot be encoded forever
        local loop = {v = 1}; loop.next = loop
        raises('nesting too deep', pb.encode, 't.Inner', loop)
        -- the state is usable afterwards
        eq(pb.decode('t.Inner', pb.encode('t.Inner', {v = 3})), {v = 3})
        pb.clear('t.Repeats')
    )");
}

TEST_F(MalformedInputTest, EveryTruncationAndByteFlipOfValidDataDecodesOrRaises) {
    SetString("full", ProtocEncode("t3.proto", "t3.M",
                                   "i: 5 s: \"hello\" inner { v: 2 name: \"n\" } r: 1 r: 300 m { key: \"a\" value: 1 } "
                                   "mi { key: 1 value { v: 2 } } bar: \"x\" d: 1.5 i64: -1 rs: \"q\" rsub { v: 9 }"));
    // The fixed seed repeats the same 3000 mutations on each run. A cut between two fields leaves
    // a valid shorter message and a cut inside a known field raises, so both counters must end
    // above zero.
    Ok(R"(
        local rng = 12345
        local function rand(n) rng = (rng * 1103515245 + 12345) % 2147483648; return rng % n end
        local ok, errs = 0, 0
        for cut = 0, #full do
          local good = pcall(pb.decode, 't3.M', full:sub(1, cut))
          if good then ok = ok + 1 else errs = errs + 1 end
        end
        for i = 1, 3000 do
          local pos = rand(#full) + 1
          local s = full:sub(1, pos - 1) .. string.char(rand(256)) .. full:sub(pos + 1)
          local good, r = pcall(pb.decode, 't3.M', s)
          assert(good or type(r) == 'string')
        end
        assert(ok > 0 and errs > 0)
        eq(pb.decode('t3.M', full).s, 'hello')
    )");
}

TEST_F(MalformedInputTest, SchemaBytesNeverRaiseAndKeepEarlierTypes) {
    std::string set = DescriptorSet({"imp_b.proto"});
    SetString("set", set);
    // pb.load runs without pcall here, so a raised error fails the test. On success the position
    // is one past the last byte, hence 1 for an empty string. Whatever the damaged sets do load,
    // t3.M from SetUp must still encode and decode.
    Ok(R"(
        for cut = 0, #set - 1 do
          local ok, pos = pb.load(set:sub(1, cut))
          assert(type(ok) == 'boolean' and type(pos) == 'number')
        end
        eq({pb.load(unhex('0A 05 12'))}, {false, 2})
        eq({pb.load('')}, {true, 1})
        local rng = 99
        local function rand(n) rng = (rng * 1103515245 + 12345) % 2147483648; return rng % n end
        for i = 1, 2000 do
          local pos = rand(#set) + 1
          pb.load(set:sub(1, pos - 1) .. string.char(rand(256)) .. set:sub(pos + 1))
        end
        eq(pb.decode('t3.M', pb.encode('t3.M', {i = 4, s = 'z'})), {i = 4, s = 'z'})
    )");
}

TEST_F(MalformedInputTest, InvalidDefinitionsAreRefused) {
    // In a field definition type 5 is int32 and type 11 is message. eq sees only the flag from
    // pb.load, because a Lua call that is not last in an argument list is cut to one value.
    Ok(R"(
        local buf = require 'pb.buffer'
        -- FileDescriptorSet{file{message_type{name "X" field{number 1 type 5}}}}: field has no name
        local field = buf.pack('vvvv', 0x18, 1, 0x28, 5)
        local msg = buf.pack('vsvs', 0x0A, 'X', 0x12, field)
        local file = buf.pack('vs', 0x22, msg)
        local set = buf.pack('vs', 0x0A, file)
        eq(pb.load(set), false)
        assert(pb.type('.X') == nil)
        -- a message field with no type_name
        field = buf.pack('vsvvvv', 0x0A, 'f', 0x18, 1, 0x28, 11)
        set = buf.pack('vs', 0x0A, buf.pack('vs', 0x22, buf.pack('vsvs', 0x0A, 'Y', 0x12, field)))
        eq(pb.load(set), false)
    )");
}

}  // namespace
}  // namespace bv::test
