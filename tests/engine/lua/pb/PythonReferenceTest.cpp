// Cross-checks against python3-protobuf: schema introspection, and random messages
// round-tripped through pb (decode, re-encode) that python must read back unchanged.
#include <nlohmann/json.hpp>

#include "tests/engine/lua/pb/LuaTest.h"

namespace bv::test {
namespace {

// Compares pb with the Python protobuf library on the same descriptor sets. A comparing test loads
// a set into pb, writes it to disk with SetPath and sends PyRef a JSON request naming that file
// and a list of operations; the reply is an array with one result per operation, in order. Binary
// messages travel as hex text inside the JSON, and Lua hands values back to C++ through globals
// such as got and OUT. The last test needs no Python and checks bytes written by hand.
class PythonReferenceTest : public LuaTest {
protected:
    // The directory is static and outlives a test, but gtest builds a new fixture object for each
    // one, so m_Sets restarts at 0 and a later test overwrites set0.pb. Use a returned path only
    // within the test that asked for it.
    std::string SetPath(const std::vector<std::string>& files) {
        static TempDir dir("bv-pb-py");
        std::string path = (dir / ("set" + std::to_string(m_Sets++) + ".pb")).string();
        WriteFile(path, DescriptorSet(files));
        return path;
    }
    int m_Sets = 0;
};

TEST_F(PythonReferenceTest, TypesAndFieldsMatchPythonDescriptors) {
    std::vector<std::string> files = {"t2.proto", "t3.proto"};
    LoadSchema(DescriptorSet(files));
    nlohmann::json req = {{"descset", SetPath(files)}, {"ops", {{{"op", "describe"}}}}};
    auto types = nlohmann::json::parse(PyRef(req.dump()))[0];
    // Without a lower bound here and on seen, a short reply would let the loops pass with little
    // checked.
    ASSERT_GT(types.size(), 8u);
    Ok("pb = require 'pb'");
    int seen = 0;
    for (auto& t : types) {
        SCOPED_TRACE(t["name"].get<std::string>());
        SetString("N", t["name"]);
        Ok("local n, b, k = pb.type(N); got = table.concat({n, b, k}, ' ')");
        EXPECT_EQ(GetString("got"), t["name"].get<std::string>() + " " + t["basename"].get<std::string>() + " " +
                                        t["kind"].get<std::string>());
        if (t["kind"] == "enum") {
            for (auto& v : t["values"]) {
                SetString("V", v[0]);
                lua_pushnumber(L, v[1].get<int>());
                lua_setglobal(L, "NUM");
                Ok("assert(pb.enum(N, V) == NUM); local n, num = pb.field(N, V); assert(n == V and num == NUM)");
            }
            continue;
        }
        for (auto& f : t["fields"]) {
            SetString("F", f["name"]);
            // oneof and idx are nil for a field outside a oneof, and table.concat refuses nil, so
            // both go through tostring and C++ expects 'nil nil'. def is left out of got.
            Ok("local name, num, ty, def, label, oneof, idx = pb.field(N, F)\n"
               "got = table.concat({name, num, ty, label, tostring(oneof), tostring(idx)}, ' ')\n"
               "local byNum = {pb.field(N, num)}; assert(byNum[1] == name)");
            std::string type = f["type_name"].is_null() ? "" : f["type_name"].get<std::string>();
            std::string expected = f["name"].get<std::string>() + " " + std::to_string(f["number"].get<int>()) + " ";
            EXPECT_EQ(GetString("got").substr(0, expected.size()), expected);
            if (!type.empty()) {
                // The spaces on both sides keep int32 from matching inside uint32.
                EXPECT_NE(GetString("got").find(" " + type + " "), std::string::npos) << GetString("got");
            }
            EXPECT_NE(GetString("got").find(" " + f["label"].get<std::string>() + " "), std::string::npos)
                << GetString("got");
            std::string oneof = f["oneof"].is_null() ? "nil nil"
                                                     : f["oneof"].get<std::string>() + " " +
                                                           std::to_string(f["oneof_index"].get<int>());
            // The oneof name and index come last in got, so the tail is compared: 7 characters for
            // 'nil nil'.
            EXPECT_EQ(GetString("got").substr(GetString("got").size() - oneof.size()), oneof);
            ++seen;
        }
    }
    EXPECT_GT(seen, 40);
    // every type python knows is listed by pb.types, and nothing else
    Ok("names = {}; for n in pb.types() do names[#names + 1] = n end; table.sort(names); got = table.concat(names, ',')");
    // Both lists are sorted, so the order in which pb.types yields names does not matter.
    std::vector<std::string> names;
    for (auto& t : types) names.push_back(t["name"]);
    std::sort(names.begin(), names.end());
    std::string joined;
    for (auto& n : names) joined += (joined.empty() ? "" : ",") + n;
    EXPECT_EQ(GetString("got"), joined);
}

TEST_F(PythonReferenceTest, Proto2DefaultsMatchPythonDefaultAccessors) {
    std::vector<std::string> files = {"t2.proto"};
    LoadSchema(DescriptorSet(files));
    nlohmann::json req = {{"descset", SetPath(files)}, {"ops", {{{"op", "defaults"}, {"type", "t.Defaults"}}}}};
    auto defaults = nlohmann::json::parse(PyRef(req.dump()))[0];
    ASSERT_EQ(defaults.size(), 6u);
    // __index can be a key of D without being a field of the message, so the count skips it.
    Ok("pb = require 'pb'; D = pb.defaults('t.Defaults'); n = 0; for k, v in pairs(D) do if k ~= '__index' then n = n + 1 end end");
    lua_getglobal(L, "n");
    EXPECT_EQ(lua_tointeger(L, -1), 6);
    lua_pop(L, 1);
    for (auto& [name, value] : defaults.items()) {
        SCOPED_TRACE(name);
        // Each round pushes the table and then its field; the pop at the end must remove both to
        // keep the Lua stack level.
        lua_getglobal(L, "D");
        lua_getfield(L, -1, name.c_str());
        if (value.is_boolean()) {
            EXPECT_EQ((bool)lua_toboolean(L, -1), value.get<bool>());
        } else if (value.is_number()) {
            EXPECT_EQ(lua_tonumber(L, -1), value.get<double>());
        } else {
            ASSERT_TRUE(lua_isstring(L, -1));
            EXPECT_EQ(lua_tostring(L, -1), value.get<std::string>());
        }
        lua_pop(L, 2);
    }
}

TEST_F(PythonReferenceTest, RandomMessagesSurviveDecodeAndReencode) {
    std::vector<std::string> files = {"t2.proto", "t3.proto"};
    LoadSchema(DescriptorSet(files));
    std::string set = SetPath(files);
    const char* types[] = {"t.Scalars", "t.Repeats", "t3.M"};
    nlohmann::json gen = {{"descset", set}, {"ops", nlohmann::json::array()}};
    for (int i = 0; i < 3; ++i) gen["ops"].push_back({{"op", "random"}, {"type", types[i]}, {"seed", 7 + i}, {"count", 60}});
    auto batches = nlohmann::json::parse(PyRef(gen.dump()));
    // A Lua number held as a double is exact only up to 2^53, so 64-bit fields pass through Lua as
    // strings.
    Ok("pb = require 'pb'; pb.option 'int64_as_string'; pb.option 'encode_order'");
    nlohmann::json cmp = {{"descset", set}, {"ops", nlohmann::json::array()}};
    for (int i = 0; i < 3; ++i) {
        SetString("T", types[i]);
        for (auto& h : batches[i]) {
            SetString("IN", Unhex(h.get<std::string>()));
            Ok("OUT = pb.encode(T, pb.decode(T, IN))");
            std::string out = GetString("OUT");
            // Python judges equality because two valid encodings of one message may order fields
            // or map entries differently.
            cmp["ops"].push_back({{"op", "equal"}, {"type", types[i]}, {"a", h}, {"b", Hex(out)}});
        }
    }
    auto results = nlohmann::json::parse(PyRef(cmp.dump()));
    // 3 types times 60 messages. Results and cmp operations share their index, so a failure can
    // print the input hex.
    ASSERT_EQ(results.size(), 180u);
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], "equal") << cmp["ops"][i]["a"];
}

TEST_F(PythonReferenceTest, UnknownFieldsOfEveryWireTypeAreSkipped) {
    std::vector<std::string> files = {"t3.proto", "t3x.proto"};
    LoadSchema(DescriptorSet(files));
    // Protobuf JSON writes 64-bit integers as strings; unk_varint is 2^64 - 1, the largest
    // unsigned one.
    nlohmann::json req = {{"descset", SetPath(files)}, {"ops", {
        {{"op", "serialize"}, {"type", "t3.MX"}, {"json", {{"i", 5}, {"s", "keep"}, {"unk_varint", "18446744073709551615"},
            {"unk_fixed64", "1"}, {"unk_bytes", "zz"}, {"unk_fixed32", 7}, {"unk_packed", {1, 2, 3}}, {"unk_max", -1}}}},
    }}};
    auto hexes = nlohmann::json::parse(PyRef(req.dump()));
    SetString("IN", Unhex(hexes[0].get<std::string>()));
    // A3 06 and A4 06 open and close group 100 (100 * 8 + 3 = 803, and 804). The group holds 08 01
    // and 0A 01 61, whose field number 1 also exists in t3.M, so the skip must reach the matching
    // end tag; taking 0A for the field i would raise a type mismatch.
    Ok(R"(
        pb = require 'pb'; pb.option 'no_default_values'
        eq(pb.decode('t3.M', IN), {i = 5, s = 'keep'})
        -- an unknown group between known fields is skipped too
        eq(pb.decode('t3.M', unhex('08 01 A3 06 08 01 0A 01 61 A4 06 12 01 78')), {i = 1, s = 'x'})
        -- unknown fields are not kept for re-encoding
        pb.option 'encode_order'
        eq(hex(pb.encode('t3.M', pb.decode('t3.M', IN))), '08 05 12 04 6B 65 65 70')
    )");
}

TEST_F(PythonReferenceTest, PackedAndUnpackedRecordsAreReadWhateverTheDeclaration) {
    LoadSchema(DescriptorSet({"t3.proto"}));
    // 30 and 32 are both field 6 (r), as a single varint and as a packed run; 3A is the packed
    // form of field 7 (ru). Both forms append to one array in input order, so 32 01 01, 30 02 and
    // 32 01 03 give {1, 2, 3}.
    Ok(R"(
        pb = require 'pb'; pb.option 'no_default_values'
        -- r is packed by default, ru is [packed=false]; each accepts the other form
        eq(pb.decode('t3.M', unhex('30 01 30 02')), {r = {1, 2}})
        eq(pb.decode('t3.M', unhex('3A 02 01 02')), {ru = {1, 2}})
        eq(pb.decode('t3.M', unhex('32 01 01 30 02 32 01 03')), {r = {1, 2, 3}})
        -- empty packed arrays are left out in proto3 unless encode_default_values
        eq(pb.encode('t3.M', {r = {}}), '')
        pb.option 'encode_default_values'
        eq(hex(pb.encode('t3.M', {r = {}})), '32 00')
    )");
}

}  // namespace
}  // namespace bv::test
