// Loading descriptor sets: imports and placeholders, extensions, clearing, states.
#include "tests/engine/lua/pb/LuaTest.h"

namespace bv::test {
namespace {

// Loads, reloads and clears descriptor sets and checks what pb can look up, decode and encode
// after each step. A test takes one Lua state through a fixed sequence, so the order of its Lua
// lines matters: a check relies on the loads and clears before it. Looking up an unknown type
// gives nothing, while decoding one raises an error.
class SchemaTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Ok("pb = require 'pb'");
    }
};

TEST_F(SchemaTest, ImportedTypesArePlaceholdersUntilLoaded) {
    SetString("without", DescriptorSet({"imp_b.proto"}, false));
    SetString("with", DescriptorSet({"imp_b.proto"}, true));
    SetString("data", ProtocEncode("imp_b.proto", "imp.User", "dep { x: 5 } y: 2"));
    // While imp.Dep is a placeholder it has no fields, so x counts as unknown and dep decodes to
    // an empty table. pb.clear takes a type alone, or a type and one field given by name ('y') or
    // by number (1, which is dep).
    Ok(R"(
        eq({pb.load(without)}, {true, #without + 1})
        pb.option 'no_default_values'
        eq(pb.decode('imp.User', data), {dep = {}, y = 2})
        assert(pb.type('imp.Dep') == nil, 'a placeholder is not a known type')
        eq({pb.load(with)}, {true, #with + 1})
        eq({pb.type('imp.Dep')}, {'.imp.Dep', 'Dep', 'message'})
        eq(pb.decode('imp.User', data), {dep = {x = 5}, y = 2})
        -- clearing a type: it disappears, fields of it are skipped both ways
        pb.clear('imp.Dep')
        eq({pb.type('.imp.Dep')}, {})
        raises("type 'imp.Dep' does not exists", pb.decode, 'imp.Dep', '')
        eq(pb.decode('imp.User', data), {y = 2})
        eq(pb.encode('imp.User', {dep = {x = 1}}), '')
        pb.clear('no.Such')
        -- reloading brings it back
        pb.load(with)
        eq(pb.decode('imp.User', data), {dep = {x = 5}, y = 2})
        pb.clear('imp.User', 'y')
        eq(pb.decode('imp.User', data), {dep = {x = 5}})
        pb.clear('imp.User', 1)
        eq(pb.decode('imp.User', data), {})
        pb.clear()
        eq({pb.type('imp.User')}, {})
    )");
}

TEST_F(SchemaTest, ExtensionsBecomeFieldsUnderTheirShortName) {
    LoadSchema(DescriptorSet({"t2.proto"}));
    // A2 06 is the tag of field 100 (100 * 8 + 2 = 802). In t.Color the number 1 has two names:
    // looking up 1 gives GREEN, and FIRST also resolves to 1.
    Ok(R"(
        pb.option 'encode_order'
        local bytes = pb.encode('t.Ext', {base = 1, ext_name = 'e'})
        eq(hex(bytes), '08 01 A2 06 01 65')
        eq(pb.decode('t.Ext', bytes), {base = 1, ext_name = 'e'})
        eq({pb.field('t.Ext', 'ext_name')}, {'ext_name', 100, 'string', nil, 'optional'})
        eq({pb.field('t.Defaults', 'a')}, {'a', 1, 'int32', '777', 'optional'})
        eq({pb.field('t.Repeats', 'rp')}, {'rp', 2, 'int32', nil, 'packed'})
        eq({pb.field('t.Scalars', 99)}, {})
        eq({pb.enum('t.Color', 1)}, {'GREEN'}); eq({pb.enum('t.Color', 'FIRST')}, {1}); eq({pb.enum('t.Color', 9)}, {})
        local n = 0
        for name, number in pb.fields('t.Color') do n = n + 1 end
        eq(n, 5)
        local nums = {}
        for name, number in pb.fields('t.Scalars') do nums[#nums + 1] = number end
        eq(#nums, 17); eq(nums[1], 1); eq(nums[17], 17)
        eq({pb.type('t.Scalars')}, {'.t.Scalars', 'Scalars', 'message'})
        eq({pb.type('.t.Color')}, {'.t.Color', 'Color', 'enum'})
        eq(pb.typefmt('t.Scalars'), 'message')
    )");
}

TEST_F(SchemaTest, ReloadUpdatesTypesInPlace) {
    LoadSchema(DescriptorSet({"t3.proto"}));
    SetString("SET", DescriptorSet({"t3.proto"}));
    // The local set holds the current state, not schema bytes; those are in SET. A load that
    // replaced t3.Sub instead of updating it would lose the hook.
    Ok(R"(
        local hook = function(t) t.hooked = true end
        pb.hook('t3.Sub', hook)
        local set = pb.state()
        -- load the same set again: same types, hooks kept, lookups still valid
        local before = pb.encode('t3.Sub', {v = 1})
        assert(pb.load(SET))
        eq(pb.encode('t3.Sub', {v = 1}), before)
        assert(pb.hook('t3.Sub') == hook)
        assert(pb.state() == set)
    )");
}

TEST_F(SchemaTest, LoadAndClearAreRefusedWhileAHookRuns) {
    LoadSchema(DescriptorSet({"t3.proto"}));
    // 2A 02 08 01 holds a nested t3.Sub, so the hook runs in the middle of the decode and its
    // pb.clear raises there. The later pb.clear succeeds only if that error also ended the in-use
    // mark.
    Ok(R"(
        pb.option 'enable_hooks'
        pb.hook('t3.Sub', function(t) pb.clear() end)
        raises('in use by an encode or decode', pb.decode, 't3.M', unhex('2A 02 08 01'))
        pb.hook('t3.Sub', nil)
        -- the failed decode left the state idle again
        pb.clear('t3.Sub')
        eq({pb.type('t3.Sub')}, {})
    )");
}

}  // namespace
}  // namespace bv::test
