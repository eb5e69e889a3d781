// The "protoc" module compiles .proto text through libprotoc for pb.load.
#include "tests/engine/lua/pb/LuaTest.h"

namespace bv::test {
namespace {

// Runs .proto text and files through a protoc instance and checks what comes out: bytes that
// pb.load takes, a descriptor as a Lua table, or a Lua error. Search paths, options and loaded
// files belong to the instance, so each test creates one with protoc.new() and adds DIR before it
// needs files from disk. Loaded types land in the pb state, where lookups and encoding then
// confirm them.
class ProtocModuleTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Ok("pb = require 'pb'; protoc = require 'protoc'");
    }
};

TEST_F(ProtocModuleTest, LoadCompilesTextAndMatchesProtocOutput) {
    SetString("DIR", ProtoDir());
    // encode_order makes the bytes comparable as hex: 0A 01 61 is name and 10 03 is level. The map
    // field stats produces an entry type of its own, StatsEntry, whose kind is 'map'. COMPILED is
    // a global so that C++ can read it after the chunk has ended.
    Ok(R"(
        local p = protoc.new()
        assert(p:load([[
          syntax = "proto3";
          package game;
          message Hero { string name = 1; int32 level = 2; repeated int32 items = 3; map<string, int32> stats = 4; }
        ]], "hero.proto"))
        pb.option 'encode_order'
        eq(hex(pb.encode('game.Hero', {name = 'a', level = 3})), '0A 01 61 10 03')
        eq({pb.field('game.Hero', 'items')}, {'items', 3, 'int32', nil, 'packed'})
        eq(select(3, pb.type('game.Hero.StatsEntry')), 'map')
        -- compile gives the same set as the protoc command for a file on the paths
        p:addpath(DIR)
        COMPILED = p:compilefile('t2.proto')
        local info = p:parse('syntax = "proto2"; package q; message A { optional int32 x = 1 [default = 4]; }', 'q.proto')
        eq(info.package, 'q'); eq(info.message_type[1].name, 'A'); eq(info.message_type[1].field[1].default_value, '4')
        assert(p.loaded['q.proto'] == info)
        -- the class itself works with a fresh instance per call
        assert(protoc:load('syntax = "proto3"; message Top { int32 a = 1; }'))
        eq(hex(pb.encode('Top', {a = 1})), '08 01')
    )");
    // The false asks for a set without imports, which is also what compile gives until
    // include_imports is turned on.
    std::string expected = DescriptorSet({"t2.proto"}, false);
    EXPECT_EQ(Hex(GetString("COMPILED")), Hex(expected));
}

TEST_F(ProtocModuleTest, ImportsAndErrors) {
    SetString("DIR", ProtoDir());
    // p.compile is passed uncalled, with p as its first argument, so that raises can make the
    // call. Column 28 in the bad.proto message is the brace: the syntax statement fills columns 1
    // to 18 and the word message 20 to 26. Loading the set with imports gives imp.Dep its fields,
    // which the round trip of d.x needs.
    Ok(R"(
        local p = protoc.new()
        p:addpath(DIR)
        raises('imp_nope.proto', p.compile, p, 'syntax = "proto3"; import "imp_nope.proto"; message A { int32 x = 1; }', 'a.proto')
        raises('bad.proto:1:28: Expected message name', p.compile, p, 'syntax = "proto2"; message {', 'bad.proto')
        raises('"Missing" is not defined', p.compile, p, 'syntax = "proto3"; message B { Missing m = 1; }', 'b.proto')
        -- imports are type-checked but only put in the set on request
        local only = p:compile('syntax = "proto3"; import "imp_a.proto"; message C { imp.Dep d = 1; }', 'c.proto')
        p.include_imports = true
        local all = p:compile('syntax = "proto3"; import "imp_a.proto"; message C { imp.Dep d = 1; }', 'c.proto')
        assert(#all > #only)
        assert(pb.load(all))
        eq(pb.decode('C', pb.encode('C', {d = {x = 3}})), {d = {x = 3}})
        -- unknown types are allowed on request
        p.unknown_type = true
        assert(p:compile('syntax = "proto3"; message D { Missing m = 1; }', 'd.proto'))
        -- well-known files come from the library
        p.unknown_type = nil
        assert(p:load('syntax = "proto3"; import "google/protobuf/timestamp.proto"; message E { google.protobuf.Timestamp t = 1; }', 'e.proto'))
        eq(pb.decode('E', pb.encode('E', {t = {seconds = 5}})).t.seconds, 5)
        -- after pb.clear() the descriptor types come back with reload
        pb.clear()
        protoc.reload()
        assert(pb.type('.google.protobuf.FileDescriptorSet'))
    )");
}

// Deep nesting is refused before the parser recurses into it (20,000 levels overflowed the C
// stack): in given text and in files on the paths; braces inside strings and comments do not count.
TEST_F(ProtocModuleTest, DeepNestingIsRefusedBeforeParsing) {
    TempDir dir("bv-protoc-deep");
    std::string deep = "syntax = \"proto2\";\n";
    for (int i = 0; i < 20000; ++i) deep += "message M" + std::to_string(i) + " { ";
    for (int i = 0; i < 20000; ++i) deep += "}";
    // The file serves the two cases that go through DIR: compile with nil as the text, which reads
    // the named file, and an import of it.
    WriteFile(dir / "deep.proto", deep);
    SetString("DEEP", deep);
    SetString("DIR", dir.str());
    // The true passed to find matches plain text instead of a pattern. The accepted text nests 30
    // messages, under the limit of 100, and has runs of 200 braces in a line comment, a block
    // comment and a default string; counting one of those runs would push it over the limit.
    Ok(R"(
        local p = protoc.new()
        local function refused(text, name)
            local ok, err = pcall(p.compile, p, text, name)
            assert(not ok, "accepted " .. name)
            return tostring(err)
        end
        local err = refused(DEEP, 'deep.proto')
        assert(err:find('nesting deeper than 100 levels at line 2', 1, true), err)
        err = refused('syntax = "proto3"; message A { option (x) = ' .. string.rep('{ a ', 5000) .. string.rep('}', 5000) .. '; }', 'opt.proto')
        assert(err:find('nesting deeper than 100 levels', 1, true), err)
        p:addpath(DIR)
        err = refused(nil, 'deep.proto')
        assert(err:find('nesting deeper than 100 levels', 1, true), err)
        err = refused('syntax = "proto3"; import "deep.proto"; message B { int32 x = 1; }', 'imports.proto')
        assert(err:find('nesting deeper than 100 levels', 1, true), err)
        -- shallow text is fine; braces in strings and comments are text
        local ok = 'syntax = "proto2"; ' .. string.rep('message N { ', 30) .. string.rep('}', 30) ..
            ' // {{{{ ' .. string.rep('{', 200) .. '\n /* ' .. string.rep('{', 200) .. ' */' ..
            ' message S { optional string s = 1 [default = "' .. string.rep('{', 200) .. '"]; }'
        assert(p:compile(ok, 'ok.proto'))
    )");
}

}  // namespace
}  // namespace bv::test
