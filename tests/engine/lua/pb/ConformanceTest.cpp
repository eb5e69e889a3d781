// Messages encoded by Debian's protoc decode in pb to the expected tables, and pb's
// encodings of those tables decode in protoc to the same text.
#include "tests/engine/lua/pb/LuaTest.h"

namespace bv::test {
namespace {

// One message value written three ways, with the wire bytes as an optional fourth. The test drives
// protoc with the text and pb with the table, so both must describe the same value, including
// which fields are present.
struct Case {
    const char* file;
    // The full name with its package; both protoc and pb look the message up by it.
    const char* type;
    const char* text;  // protoc text format
    // This is Lua source, run after "expected = ", so escapes are doubled: 'a\\0b' in C++ reaches
    // Lua as a\0b and becomes three bytes with a zero in the middle. Integers from -2147483648 to
    // 4294967295 come out as numbers; beyond that they are strings marked with #, so 4294967296 is
    // '#4294967296'.
    const char* lua;   // the table pb decodes it to (no defaults, 64-bit as strings)
    // Compared as text with the output of Hex, so it must keep that form: upper case pairs with
    // one space between. Use "" and not a null pointer to skip the check, because the test reads
    // the first character.
    const char* hex;   // expected wire bytes when byte-exact ("" = not checked)
};

// The bytes start with a tag, the field number times 8 plus the wire type. Field 1 as a varint is
// 08; field 17 with a length is 17 * 8 + 2 = 138, which needs two bytes, 8A 01. Zigzag maps -1 to
// 1 and -2 to 3, so s64: -2 ends in 03. A map entry is a small message with the key as field 1 and
// the value as field 2: in 42 05 0A 01 61 10 01, five bytes hold "a" and 1. A plain proto3 field
// at its default is not written, but a oneof member or optional field is, as in foo: 0.
const Case kCases[] = {
    // int32 / uint32 edges: negative int32 is a 10-byte varint.
    {"t2.proto", "t.Scalars", "i32: -1", "{i32=-1}", "08 FF FF FF FF FF FF FF FF FF 01"},
    {"t2.proto", "t.Scalars", "i32: 2147483647", "{i32=2147483647}", "08 FF FF FF FF 07"},
    {"t2.proto", "t.Scalars", "i32: -2147483648", "{i32=-2147483648}", "08 80 80 80 80 F8 FF FF FF FF 01"},
    {"t2.proto", "t.Scalars", "u32: 4294967295", "{u32=4294967295}", "18 FF FF FF FF 0F"},
    {"t2.proto", "t.Scalars", "i32: 0", "{i32=0}", "08 00"},
    // zigzag and fixed widths.
    {"t2.proto", "t.Scalars", "s32: -1", "{s32=-1}", "28 01"},
    {"t2.proto", "t.Scalars", "s32: -2147483648", "{s32=-2147483648}", "28 FF FF FF FF 0F"},
    {"t2.proto", "t.Scalars", "s64: -2", "{s64=-2}", "30 03"},
    {"t2.proto", "t.Scalars", "f32: 1", "{f32=1}", "3D 01 00 00 00"},
    {"t2.proto", "t.Scalars", "f32: 4294967295", "{f32=4294967295}", "3D FF FF FF FF"},
    {"t2.proto", "t.Scalars", "sf32: -1", "{sf32=-1}", "4D FF FF FF FF"},
    {"t2.proto", "t.Scalars", "f64: 1", "{f64=1}", "41 01 00 00 00 00 00 00 00"},
    {"t2.proto", "t.Scalars", "sf64: -1", "{sf64=-1}", "51 FF FF FF FF FF FF FF FF"},
    // 64-bit values beyond 2^53 and the 32-bit string threshold.
    {"t2.proto", "t.Scalars", "i64: 9007199254740993", "{i64='#9007199254740993'}", "10 81 80 80 80 80 80 80 10"},
    {"t2.proto", "t.Scalars", "i64: 9223372036854775807", "{i64='#9223372036854775807'}", "10 FF FF FF FF FF FF FF FF 7F"},
    {"t2.proto", "t.Scalars", "i64: -9223372036854775808", "{i64='#-9223372036854775808'}", ""},
    {"t2.proto", "t.Scalars", "i64: 4294967295", "{i64=4294967295}", ""},
    {"t2.proto", "t.Scalars", "i64: 4294967296", "{i64='#4294967296'}", ""},
    {"t2.proto", "t.Scalars", "i64: -2147483648", "{i64=-2147483648}", ""},
    {"t2.proto", "t.Scalars", "i64: -2147483649", "{i64='#-2147483649'}", ""},
    {"t2.proto", "t.Scalars", "u64: 18446744073709551615", "{u64='#18446744073709551615'}", "20 FF FF FF FF FF FF FF FF FF 01"},
    {"t2.proto", "t.Scalars", "s64: -9223372036854775808", "{s64='#-9223372036854775808'}", "30 FF FF FF FF FF FF FF FF FF 01"},
    {"t2.proto", "t.Scalars", "f64: 18446744073709551615", "{f64='#18446744073709551615'}", ""},
    {"t2.proto", "t.Scalars", "sf64: -9223372036854775807", "{sf64='#-9223372036854775807'}", ""},
    // floats: exact bits, NaN and infinities.
    {"t2.proto", "t.Scalars", "fl: 0.125", "{fl=0.125}", "5D 00 00 00 3E"},
    {"t2.proto", "t.Scalars", "db: 0.125", "{db=0.125}", "61 00 00 00 00 00 00 C0 3F"},
    {"t2.proto", "t.Scalars", "db: nan", "{db=0/0}", ""},
    {"t2.proto", "t.Scalars", "db: inf", "{db=math.huge}", "61 00 00 00 00 00 00 F0 7F"},
    {"t2.proto", "t.Scalars", "db: -inf", "{db=-math.huge}", "61 00 00 00 00 00 00 F0 FF"},
    {"t2.proto", "t.Scalars", "fl: -inf", "{fl=-math.huge}", "5D 00 00 80 FF"},
    {"t2.proto", "t.Scalars", "db: 1e308", "{db=1e308}", ""},
    // bool, strings and bytes with zeros.
    {"t2.proto", "t.Scalars", "b: false", "{b=false}", "68 00"},
    {"t2.proto", "t.Scalars", "b: true", "{b=true}", "68 01"},
    {"t2.proto", "t.Scalars", "s: \"a\\0b\"", "{s='a\\0b'}", "72 03 61 00 62"},
    {"t2.proto", "t.Scalars", "s: \"\"", "{s=''}", "72 00"},
    {"t2.proto", "t.Scalars", "by: \"\\377\\000\"", "{by='\\255\\0'}", "7A 02 FF 00"},
    // enums by name, negative values and aliases (the last declared name wins).
    {"t2.proto", "t.Scalars", "c: BLUE", "{c='BLUE'}", "80 01 02"},
    {"t2.proto", "t.Scalars", "c: NEG", "{c='NEG'}", "80 01 FF FF FF FF FF FF FF FF FF 01"},
    {"t2.proto", "t.Scalars", "c: FIRST", "{c='GREEN'}", "80 01 01"},
    {"t2.proto", "t.Scalars", "c: RED", "{c='RED'}", "80 01 00"},
    // nested messages, present-but-empty included.
    {"t2.proto", "t.Scalars", "inner { v: 2 }", "{inner={v=2}}", "8A 01 02 08 02"},
    {"t2.proto", "t.Scalars", "inner { }", "{inner={}}", "8A 01 00"},
    {"t2.proto", "t.Scalars", "inner { next { next { v: 3 } } }", "{inner={next={next={v=3}}}}", ""},
    {"t2.proto", "t.Scalars", "i32: 1 s: \"x\" inner { v: -1 } c: GREEN db: -2.5",
     "{i32=1, s='x', inner={v=-1}, c='GREEN', db=-2.5}", ""},
    // repeated: unpacked, packed, strings, messages.
    {"t2.proto", "t.Repeats", "ru: 1 ru: 2", "{ru={1,2}}", "08 01 08 02"},
    {"t2.proto", "t.Repeats", "ru: 0 ru: -1", "{ru={0,-1}}", ""},
    {"t2.proto", "t.Repeats", "rp: 1 rp: 2 rp: 3", "{rp={1,2,3}}", "12 03 01 02 03"},
    {"t2.proto", "t.Repeats", "rs: \"x\" rs: \"\"", "{rs={'x',''}}", "1A 01 78 1A 00"},
    {"t2.proto", "t.Repeats", "rm { v: 1 } rm { }", "{rm={{v=1},{}}}", "22 02 08 01 22 00"},
    {"t2.proto", "t.Repeats", "rz: -1 rz: 1 rz: -9223372036854775808", "{rz={-1,1,'#-9223372036854775808'}}", ""},
    {"t2.proto", "t.Repeats", "rc: BLUE rc: NEG rc: RED", "{rc={'BLUE','NEG','RED'}}", ""},
    {"t2.proto", "t.Repeats", "rd: 1.5 rd: -inf", "{rd={1.5,-math.huge}}", "3A 10 00 00 00 00 00 00 F8 3F 00 00 00 00 00 00 F0 FF"},
    // proto3: implicit presence, packed by default, maps, oneof, optional.
    {"t3.proto", "t3.M", "i: 0 s: \"\" b: false e: E_ZERO", "{}", ""},
    {"t3.proto", "t3.M", "i: 5 s: \"hi\" b: true e: E_TWO", "{i=5, s='hi', b=true, e='E_TWO'}", ""},
    {"t3.proto", "t3.M", "inner { v: 2 }", "{inner={v=2}}", "2A 02 08 02"},
    {"t3.proto", "t3.M", "inner { }", "{inner={}}", "2A 00"},
    {"t3.proto", "t3.M", "r: 1 r: 2 r: 3", "{r={1,2,3}}", "32 03 01 02 03"},
    {"t3.proto", "t3.M", "ru: 1 ru: 2", "{ru={1,2}}", "38 01 38 02"},
    {"t3.proto", "t3.M", "m { key: \"a\" value: 1 }", "{m={a=1}}", "42 05 0A 01 61 10 01"},
    {"t3.proto", "t3.M", "mi { key: 1 value { v: 2 } }", "{mi={[1]={v=2}}}", "4A 06 08 01 12 02 08 02"},
    {"t3.proto", "t3.M", "m { key: \"a\" value: 1 } m { key: \"b\" value: -2 } m { key: \"\" value: 0 }",
     "{m={a=1, b=-2, ['']=0}}", ""},
    {"t3.proto", "t3.M", "mi { key: 7 value { } } mi { key: -1 value { name: \"n\" } }",
     "{mi={[7]={}, [-1]={name='n'}}}", ""},
    {"t3.proto", "t3.M", "ms { key: \"k\" value: \"\" } ms { key: \"z\" value: \"a\\0\" }", "{ms={k='', z='a\\0'}}", ""},
    {"t3.proto", "t3.M", "me { key: 18446744073709551615 value: E_ONE } me { key: 3 value: E_ZERO }",
     "{me={['#18446744073709551615']='E_ONE', [3]='E_ZERO'}}", ""},
    {"t3.proto", "t3.M", "foo: 0", "{foo=0, body='foo'}", "50 00"},
    {"t3.proto", "t3.M", "bar: \"x\"", "{bar='x', body='bar'}", "5A 01 78"},
    {"t3.proto", "t3.M", "baz { v: 1 }", "{baz={v=1}, body='baz'}", "62 02 08 01"},
    {"t3.proto", "t3.M", "opt: 0", "{opt=0, _opt='opt'}", "68 00"},
    {"t3.proto", "t3.M", "d: -0.0", "{d=1/-math.huge}", "71 00 00 00 00 00 00 00 80"},
    {"t3.proto", "t3.M", "d: nan f: inf", "{d=0/0, f=math.huge}", ""},
    {"t3.proto", "t3.M", "i64: -1 u64: 18446744073709551615", "{i64=-1, u64='#18446744073709551615'}", ""},
    {"t3.proto", "t3.M", "by: \"\\000\\001\\000\" z32: -5 fx: 9007199254740993",
     "{by='\\0\\1\\0', z32=-5, fx='#9007199254740993'}", ""},
    {"t3.proto", "t3.M", "rs: \"a\" rs: \"\" rsub { v: 1 } rsub { }", "{rs={'a',''}, rsub={{v=1},{}}}", ""},
};

class ConformanceTest : public LuaTest {};

// Each case makes a round trip: protoc encodes the text, pb decodes those bytes into a table, pb
// encodes the table, and protoc decodes the result. Checking against a second implementation in
// both directions catches a mistake that pb's encoder and decoder share, which a round trip
// through pb alone would miss.
TEST_F(ConformanceTest, ProtocEncodingsDecodeToTablesAndOursDecodeInProtocAlike) {
    LoadSchema(DescriptorSet({"t2.proto", "t3.proto"}));
    // Set once for all cases. The first option keeps 64-bit values exact, as a double cannot hold
    // 9007199254740993. The second leaves unset fields out of the decoded table, so that each
    // expected table can list just the fields its text sets. pb is a global because later chunks
    // use it.
    Ok("pb = require 'pb'; pb.option 'int64_as_string'; pb.option 'no_default_values'");
    for (const Case& c : kCases) {
        // All cases share one test body, so a failure names its message through this trace.
        SCOPED_TRACE(std::string(c.type) + " { " + c.text + " }");
        std::string ref = ProtocEncode(c.file, c.type, c.text);
        // Protoc's own bytes are compared first. If this check fails, the row is wrong, not pb.
        if (*c.hex) {
            EXPECT_EQ(Hex(ref), c.hex);
        }
        // The bytes are passed as a Lua string and not pasted into the chunk, where zeros, quotes
        // or line breaks would need escaping.
        SetString("ref", ref);
        SetString("T", c.type);
        // Decoding adds body and _opt to name the member that is set; they are not fields of the
        // message, so they are removed before encoding, but only after the comparison that expects
        // them. For foo: 0 the table goes from {foo=0, body='foo'} to {foo=0}, which must still
        // give 50 00.
        Ok(std::string("expected = ") + c.lua + "\n"
               "eq(pb.decode(T, ref), expected, 'decoded')\n"
               "expected.body = nil; expected._opt = nil\n"
               "ours = pb.encode(T, expected)");
        std::string ours = GetString("ours");
        if (*c.hex) {
            EXPECT_EQ(Hex(ours), c.hex);
        }
        // Compared as decoded text and not as bytes, because one message can have several valid
        // encodings, for example with map entries in another order.
        EXPECT_EQ(ProtocDecode(c.file, c.type, ours), ProtocDecode(c.file, c.type, ref));
    }
}

TEST_F(ConformanceTest, IntegerInputFormsEncodeTheSameBytes) {
    // These fields are proto2, so a zero that was set is still written: u32 gives 18 00 and not an
    // empty message.
    LoadSchema(DescriptorSet({"t2.proto"}));
    // Strings may carry a # and be decimal or hex, and signs add up, so '--5' is 5 and '#-0x10' is
    // -16. Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2. Values too wide for 32
    // bits keep their low bits: 4294967295 becomes -1 in i32, with its ten-byte varint, and
    // 4294967296 becomes 0 in u32. For i64 the number 2^63 is refused, being one past the largest
    // value. An enum also takes a number it has no name for, but an unknown name is an error.
    Ok(R"(
        pb = require 'pb'
        local cases = {
          {'i64', '#9007199254740993', '10 81 80 80 80 80 80 80 10'},
          {'i64', '#-0x10', '10 F0 FF FF FF FF FF FF FF FF 01'},
          {'i64', '--5', '10 05'},
          {'i64', '+7', '10 07'},
          {'i64', '-5', '10 FB FF FF FF FF FF FF FF FF 01'},
          {'i64', '0x10', '10 10'},
          {'u64', '#18446744073709551615', '20 FF FF FF FF FF FF FF FF FF 01'},
          {'u64', '#0xFFFFFFFFFFFFFFFF', '20 FF FF FF FF FF FF FF FF FF 01'},
          {'i32', 4294967295, '08 FF FF FF FF FF FF FF FF FF 01'},
          {'i32', 2.9, '08 02'},
          {'i32', -2.9, '08 FE FF FF FF FF FF FF FF FF 01'},
          {'u32', -1, '18 FF FF FF FF 0F'},
          {'u32', '#4294967296', '18 00'},
          {'c', '#2', '80 01 02'},
          {'c', 123, '80 01 7B'},
        }
        for _, c in ipairs(cases) do
          eq(hex(pb.encode('t.Scalars', {[c[1]] = c[2]})), c[3], c[1] .. '=' .. tostring(c[2]))
        end
        raises("integer format error: '12a'", pb.encode, 't.Scalars', {i64 = '12a'})
        raises("number has no integer representation", pb.encode, 't.Scalars', {i64 = 2^63})
        raises("number has no integer representation", pb.encode, 't.Scalars', {i64 = 0/0})
        raises("expected for field 'i32', got boolean", pb.encode, 't.Scalars', {i32 = true})
        raises("can not encode unknown enum 'PURPLE'", pb.encode, 't.Scalars', {c = 'PURPLE'})
        raises("string expected for field 's', got number", pb.encode, 't.Scalars', {s = 5})
        raises("table expected at field 'inner'", pb.encode, 't.Scalars', {inner = 5})
        raises("table expected at field 'ru'", pb.encode, 't.Repeats', {ru = 5})
        raises("type 't.Nope' does not exists", pb.encode, 't.Nope', {})
        raises("bad argument #2", pb.encode, 't.Scalars', 5)
        -- bool takes truthiness; 0 is true.
        eq(hex(pb.encode('t.Scalars', {b = 0})), '68 01')
        -- keys that are not fields are ignored
        eq(pb.encode('t.Scalars', {nope = 1, [1] = 2}), '')
    )");
}

TEST_F(ConformanceTest, Int64OutputModes) {
    LoadSchema(DescriptorSet({"t2.proto"}));
    // The same bytes in big are decoded under each mode, so the differences come from the option
    // alone. Hex mode still gives small values as numbers, hence -16, while -2^32 is past the
    // limit and becomes a string. Number mode loses information: u64 is read as signed, so 2^64-1
    // becomes -1 and 2^63 becomes -2^63, and 2^53 + 1 has no exact double and rounds to
    // 9007199254740992.
    Ok(R"(
        pb = require 'pb'
        local big = pb.encode('t.Scalars', {u64 = '#18446744073709551615', i64 = '#-0x10', sf64 = '#9007199254740993'})
        pb.option 'int64_as_hexstring'
        local t = pb.decode('t.Scalars', big)
        eq(t.u64, '#0xFFFFFFFFFFFFFFFF'); eq(t.i64, -16); eq(t.sf64, '#0x20000000000001')
        local t2 = pb.decode('t.Scalars', pb.encode('t.Scalars', {i64 = '#-0x100000000'}))
        eq(t2.i64, '#-0x100000000')
        pb.option 'int64_as_number'
        t = pb.decode('t.Scalars', big)
        eq(t.u64, -1, 'uint64 2^64-1 as number'); eq(t.sf64, 9007199254740992)
        eq(pb.decode('t.Scalars', pb.encode('t.Scalars', {u64 = '#9223372036854775808'})).u64, -2^63)
        eq(pb.decode('t.Scalars', pb.encode('t.Scalars', {i64 = 2^53})).i64, 2^53)
    )");
}

TEST_F(ConformanceTest, UnknownEnumNumbersRoundTripAndEnumAsValue) {
    // Both schemas are needed: t2 has the enum with a negative value, and t3 the field whose
    // default is read from an empty message.
    LoadSchema(DescriptorSet({"t2.proto", "t3.proto"}));
    // A number without a name, 123, comes back as that number instead of being dropped.
    // enum_as_value changes only what decoding gives; encoding still takes names, so 'NEG' goes in
    // and -1 comes out. Decoding an empty t3.M shows that defaults follow the mode as well: e is 0
    // here and 'E_ZERO' once enum_as_name is set again.
    Ok(R"(
        pb = require 'pb'
        eq(pb.decode('t.Scalars', pb.encode('t.Scalars', {c = 123})).c, 123)
        pb.option 'enum_as_value'
        eq(pb.decode('t.Scalars', pb.encode('t.Scalars', {c = 'NEG'})).c, -1)
        eq(pb.decode('t.Scalars', pb.encode('t.Scalars', {c = 'BLUE'})).c, 2)
        eq(pb.decode('t3.M', '').e, 0)
        pb.option 'enum_as_name'
        eq(pb.decode('t3.M', '').e, 'E_ZERO')
    )");
}

}  // namespace
}  // namespace bv::test
