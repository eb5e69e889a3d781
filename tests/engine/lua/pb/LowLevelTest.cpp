// pb.buffer, pb.slice, pb.conv, pb.io and the byte utilities of pb.
#include "tests/engine/lua/pb/LuaTest.h"

namespace bv::test {
namespace {

// These cases work on raw bytes and need no schema, so no descriptor set is loaded and protoc is
// not run for them.
class LowLevelTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // The modules are stored as globals so that the separate chunk of each test body can use
        // them.
        Ok("pb = require 'pb'; buffer = require 'pb.buffer'; slice = require 'pb.slice'; conv = require 'pb.conv'");
    }
};

// Each row is a format letter, a value and the expected bytes. Format i cuts the value to 32 bits
// and sign-extends it, so 4294967295 and -1 both take ten bytes, while u stops at five. Number 0
// packs as true under b because only nil and false are false in Lua. Parentheses put a length
// before their content: 'v(v(v))' with 1, 2, 3 gives 01, then length 03 around 02 01 03. Format #
// does this afterwards: with mark 2, the three bytes behind 'ab' get the prefix 03, and a mark
// past the end raises an error.
TEST_F(LowLevelTest, BufferPackFormats) {
    Ok(R"(
        local cases = {
          {'i', 4294967295, 'FF FF FF FF FF FF FF FF FF 01'},
          {'i', -1, 'FF FF FF FF FF FF FF FF FF 01'},
          {'u', 4294967295, 'FF FF FF FF 0F'},
          {'u', -1, 'FF FF FF FF 0F'},
          {'j', -1, '01'},
          {'J', '#9223372036854775807', 'FE FF FF FF FF FF FF FF FF 01'},
          {'I', '#-1', 'FF FF FF FF FF FF FF FF FF 01'},
          {'U', '#18446744073709551615', 'FF FF FF FF FF FF FF FF FF 01'},
          {'v', 300, 'AC 02'},
          {'d', 1, '01 00 00 00'},
          {'x', 0xFFFFFFFF, 'FF FF FF FF'},
          {'y', -2, 'FE FF FF FF'},
          {'q', 1, '01 00 00 00 00 00 00 00'},
          {'X', '#0x0102030405060708', '08 07 06 05 04 03 02 01'},
          {'Y', -1, 'FF FF FF FF FF FF FF FF'},
          {'f', 0.125, '00 00 00 3E'},
          {'F', 0.125, '00 00 00 00 00 00 C0 3F'},
          {'b', 0, '01'},
          {'b', false, '00'},
          {'s', 'a\0b', '03 61 00 62'},
          {'t', '', '00'},
          {'c', 'xy', '78 79'},
        }
        for _, c in ipairs(cases) do
          eq(hex(buffer.pack(c[1], c[2])), c[3], c[1] .. ' ' .. tostring(c[2]))
        end
        eq(hex(buffer.pack('(vvv)', 1, 2, 3)), '03 01 02 03')
        eq(hex(buffer.pack('v(v(v))', 1, 2, 3)), '01 03 02 01 03')
        local b = buffer.new('ab')
        local mark = #b
        b:pack('vvv', 1, 2, 3)
        b:pack('#', mark)
        eq(b:tohex(), '61 62 03 01 02 03')
        raises('encode bytes failed', b.pack, b, '#', 100)
        raises("unmatch '(' in format", buffer.pack, '(v', 1)
        raises("unexpected ')' in format", buffer.pack, 'v)', 1)
        raises("invalid formater: 'z'", buffer.pack, 'z', 1)
        raises("invalid formater: ' '", buffer.pack, 'v v', 1, 2)
        raises("number/'#number' expected for type 'int32', got string", buffer.pack, 'i', 'abc')
        raises("unknown type", buffer.pack, 'S', 'x')
        raises("unknown type", buffer.pack, 'g', 'x')
        -- protoc sees the intended structure

    )");
}

// Resetting a buffer with itself as an argument must read the old content before it is cleared,
// hence 'xyzab'. Ranges follow string.sub: 2 to -2 of that is 'yza', and a start past the end
// gives an empty string. A lone last hex digit is dropped, so '41 4' yields only 'A'. A deleted
// buffer is empty but can be packed into again.
TEST_F(LowLevelTest, BufferObject) {
    Ok(R"(
        local b = buffer('a', 'b')
        assert(getmetatable(b) == buffer and buffer.new == b.new)
        eq(#b, 2); eq(b:result(), 'ab')
        assert(tostring(b):match('^pb%.Buffer: '))
        b:reset('xyz', b)
        eq(b:result(), 'xyzab')
        eq(b:result(2, -2), 'yza'); eq(b:result(-2), 'ab'); eq(b:result(10), '')
        eq(b:tohex(1, 2), '78 79')
        eq(buffer.new('41 4'):fromhex(), 'A')
        b:delete(); eq(#b, 0); eq(b:result(), '')
        b:pack('v', 1); eq(b:tohex(), '01')
        local s = slice.new('\1\2\3', 2)
        eq(buffer(s, 'z'):result(), '\2\3z')
    )");
}

// level(n) returns position, first and last byte of a view. Entering '\3\1\2\3' consumes the
// length, moves the outer position past the block to 5 and opens bytes 2 to 4. Leaving at level 1
// stays there. In formats, * jumps to an absolute position and + moves relatively: after 300 (AC
// 02) the position is 3, so +j with -2 rereads those bytes as zigzag 150. Jumps are clamped to 1
// and #data + 1. A repeat count of 3 ends quietly once the data runs out after one pass. The
// enter(2, 3) range counts within the view, while level reports positions in the whole string.
TEST_F(LowLevelTest, SliceUnpackAndLevels) {
    Ok(R"(
        local s = slice.new('\3\1\2\3')
        eq(s:level(), 1)
        eq({s:level(1)}, {1, 1, 4})
        s:enter()
        eq(s:level(), 2)
        eq({s:level(2)}, {2, 2, 4}); eq({s:level(1)}, {5, 1, 4}); eq({s:level(-1)}, {2, 2, 4})
        eq({s:level(3)}, {})
        eq(#s, 3)
        eq({s:unpack('vvv')}, {1, 2, 3})
        eq({s:unpack('v')}, {nil})
        raises('level (3) exceed max level 2', s.leave, s, 3)
        eq({select(2, s:leave())}, {1})
        eq({select(2, s:leave(1))}, {1})

        local data = buffer.pack('vjifFdqsbc', 300, -3, -1, 0.5, 0.25, 7, 8, 'str', true, 'raw')
        local t = {slice.unpack(data, 'vjifFdqsbc', 3)}
        eq(t, {300, -3, -1, 0.5, 0.25, 7, 8, 'str', true, 'raw'})
        s = slice(data)
        eq({s:unpack('v@')}, {300, 3})
        eq({s:unpack('*v', 1)}, {300})
        eq({s:unpack('+j', -2)}, {150})
        eq({s:unpack('*@', -1)}, {#data})
        eq({s:unpack('*@', 1000)}, {#data + 1})
        eq({s:unpack('*@', -1000)}, {1})
        eq({slice.unpack(buffer.pack('I', '#-2'), 'I')}, {-2})
        pb.option 'int64_as_string'
        eq({slice.unpack(buffer.pack('UYq', '#18446744073709551615', '#-4294967297', 5), 'UYq')},
           {'#18446744073709551615', '#-4294967297', 5})
        pb.option 'int64_as_number'
        raises('invalid varint value at offset 1', slice.unpack, '\255', 'v')
        raises('invalid fixed32 value at offset 1', slice.unpack, '\1\2', 'd')
        raises('unfinished bytes (len 5 at offset 2)', slice.unpack, '\5ab', 's')
        raises('bytes wireformat expected at offset 1', slice.new('\5ab').enter, slice.new('\5ab'))
        raises("invalid formater: '('", slice.unpack, 'x', '(')
        -- partial views
        s = slice.new('abcdef', 2, 4)
        eq(#s, 3); eq(s:result(), 'bcd'); eq(s:tohex(), '62 63 64')
        s:enter(2, 3)
        eq(s:result(), 'cd'); eq({s:level(2)}, {3, 3, 4})
        s:reset('xy')
        eq(s:level(), 1); eq(s:result(), 'xy')
        s:delete(); eq(#s, 0)
        -- a slice can be decoded from and keeps its data alive
        s = slice.new(buffer.new('\8\1'))
        collectgarbage()
        eq(s:result(), '\8\1')
    )");
}

// Zigzag interleaves signs: -1 becomes 1, 1 becomes 2, -2 becomes 3. The 0.5 round trip works in
// number mode because its bit pattern fits a Lua double exactly, whereas the pattern of 0.1 needs
// more than 53 bits and so is checked after int64_as_string. Negative zero has only the top bit
// set, which reads as 2^63. Repeated minus signs each flip the sign, so '---1' is -1. Text that
// starts like a number but goes wrong ('12a') raises a format error, while 'x1' is refused as a
// type.
TEST_F(LowLevelTest, ConvMatchesZigZagAndIeee) {
    Ok(R"(
        eq(conv.encode_int32(-1), -1)
        eq(conv.decode_int32(0xFFFFFFFF), -1)
        eq(conv.encode_uint32(-1), 4294967295)
        eq(conv.encode_sint32(-1), 1); eq(conv.encode_sint32(1), 2); eq(conv.encode_sint32('---1'), 1)
        eq(conv.decode_sint32(0xFFFFFFFF), -2^31); eq(conv.decode_sint32(1), -1)
        eq(conv.encode_sint64(-2), 3); eq(conv.decode_sint64(3), -2)
        eq(conv.encode_float(1), 0x3F800000); eq(conv.decode_float(0x3E000000), 0.125)
        eq(conv.decode_double(conv.encode_double(0.5)), 0.5)
        pb.option 'int64_as_string'
        eq(conv.encode_int32(-1), '#18446744073709551615')
        eq(conv.encode_double(-0.0), '#9223372036854775808')
        eq(conv.decode_double(conv.encode_double(0.1)), 0.1, 'exact in string mode')
        eq(conv.encode_sint64('#-9223372036854775808'), '#18446744073709551615')
        eq(conv.decode_sint64('#18446744073709551615'), '#-9223372036854775808')
        raises('number/string expected, got boolean', conv.encode_int32, true)
        raises("integer format error: '12a'", conv.encode_int32, '12a')
        raises('number/string expected, got string', conv.encode_int32, 'x1')
    )");
}

// fromhex skips separators such as spaces and colons and drops an unpaired last digit, so '123'
// gives the single byte 0x12 (decimal 18). Letters and type names convert both ways, but '!' is
// one-way: it stands for both group markers and for unknown names. The letter is passed as the
// message because pairs visits the table in no fixed order.
TEST_F(LowLevelTest, ByteUtilitiesAndTypefmt) {
    Ok(R"(
        eq(pb.tohex('\1\10\255'), '01 0A FF')
        eq(pb.tohex('abcd', 2, 3), '62 63'); eq(pb.tohex('abcd', -1), '64'); eq(pb.tohex(''), '')
        eq(pb.fromhex('01 0a:ff'), '\1\10\255'); eq(pb.fromhex('123'), '\18')
        eq(pb.result('abcdef', 2, -2), 'bcde')
        local chars = {v = 'enum', S = 'message', t = 'string', g = 'group', s = 'bytes', i = 'int32',
                       j = 'sint32', u = 'uint32', x = 'fixed32', y = 'sfixed32', I = 'int64', J = 'sint64',
                       U = 'uint64', X = 'fixed64', Y = 'sfixed64', f = 'float', F = 'double', b = 'bool'}
        for c, name in pairs(chars) do
          eq(pb.typefmt(c), name, c); eq(pb.typefmt(name), c, name)
        end
        eq(pb.typefmt('varint'), 'v'); eq(pb.typefmt('64bit'), 'q'); eq(pb.typefmt('32bit'), 'd')
        eq(pb.typefmt('bytes'), 's'); eq(pb.typefmt('gstart'), '!'); eq(pb.typefmt('gend'), '!')
        eq(pb.typefmt('nonsense'), '!')
    )");
}

// The payload mixes bytes that text handling tends to damage: NUL, 0x1A, a CR LF pair and 255.
// Failures to open a file come back as nil plus a message, whereas a wrong argument type raises an
// error. The file is read again after that error to show that arguments are checked before the
// target is truncated.
TEST_F(LowLevelTest, IoIsBinarySafe) {
    TempDir dir;
    // Paths go in as globals, so they need no quoting inside the Lua source.
    SetString("PATH", (dir / "blob.bin").string());
    SetString("MISSING", (dir / "no/such/file").string());
    Ok(R"(
        local io = require 'pb.io'
        local bytes = '\0\26\r\n\255x'
        eq(io.dump(PATH, bytes, buffer.new('!'), slice.new('yz')), true)
        eq(io.read(PATH), bytes .. '!yz')
        local r = {io.read(MISSING)}
        assert(r[1] == nil and r[2]:find(MISSING, 1, true) and type(r[3]) == 'number')
        r = {io.dump(MISSING, 'x')}
        assert(r[1] == nil and type(r[2]) == 'string')
        raises('string/buffer/slice expected', io.dump, PATH, 5)
        eq(io.read(PATH), bytes .. '!yz', 'a bad argument writes nothing')
        eq((pb.loadfile(MISSING)), nil)
    )");
    // Reads the file from C++ as well, so matching mistakes in io.dump and io.read can't hide each
    // other. The length 9 (6 payload bytes, '!' and 'yz') must be given, since a plain C string
    // would end at the leading NUL.
    EXPECT_EQ(ReadFile(dir / "blob.bin"), std::string("\0\x1a\r\n\xffx!yz", 9));
}

}  // namespace
}  // namespace bv::test
