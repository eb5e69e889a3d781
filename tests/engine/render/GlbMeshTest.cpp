// Meshes from .glb files as modelling tools write them: attributes, node transforms, the change
// of handedness, and the files a loader must refuse (damaged, pointing outside themselves).
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/render/GlbMesh.h"

namespace bv {
namespace {

// Appends the number low byte first, as the glb container stores it: 2 becomes the bytes 2, 0, 0,
// 0.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Wraps a JSON document and its binary data into a glb file: a 12-byte header, a JSON chunk, then
// a binary chunk that is left out when bin is empty. Both chunks are padded to a multiple of four,
// the JSON with spaces so that it still parses and the data with zeros.
std::vector<uint8_t> Glb(const nlohmann::json& doc, std::vector<uint8_t> bin) {
    std::string json = doc.dump();
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin.push_back(0);
    std::vector<uint8_t> out{'g', 'l', 'T', 'F'};
    Put32(out, 2);
    // The total counts the header and 8 bytes of length and type for each chunk. The triangle's 66
    // data bytes are padded to 68, so its binary chunk adds 76.
    Put32(out, uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    Put32(out, uint32_t(json.size()));
    Put32(out, 0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    if (!bin.empty()) {
        Put32(out, uint32_t(bin.size()));
        Put32(out, 0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

// Copies the bytes of each value in host order, which matches the file's layout on a little-endian
// machine. Callers name T because a plain list such as {0, 1, 2} would otherwise be taken as ints.
template <class T>
void Append(std::vector<uint8_t>& bin, std::initializer_list<T> values) {
    for (T v : values) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bin.insert(bin.end(), b, b + sizeof(T));
    }
}

// One triangle (positions, uvs, 16-bit indices) under a node moved by `translation`.
nlohmann::json Triangle(std::vector<uint8_t>& bin, nlohmann::json node = {{"mesh", 0}}) {
    // Nine floats take 36 bytes, six take 24 and three 16-bit indices take 6. The views below
    // repeat these figures as offsets 0, 36 and 60 and a total of 66, so a change to the data must
    // be made there too.
    Append<float>(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Append<float>(bin, {0, 0, 1, 0, 0, 1});
    Append<uint16_t>(bin, {0, 1, 2});
    return {{"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes", {node}},
            {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 1}}}, {"indices", 2}}}}}}},
            {"buffers", {{{"byteLength", 66}}}},
            {"bufferViews",
             {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 24}},
              {{"buffer", 0}, {"byteOffset", 60}, {"byteLength", 6}}}},
            {"accessors",
             {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {1, 1, 0}}},
              {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}},
              {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}}};
}

// The node moves the triangle to z = 2 and the mirroring turns that into -2. Mirroring one axis
// also reverses which way a triangle faces, so the indices 0, 1, 2 must come out as 0, 2, 1.
TEST(GlbMesh, ReadsATrianglePlacedByItsNodeWithZMirroredAndTheWindingTurned) {
    std::vector<uint8_t> bin;
    nlohmann::json doc = Triangle(bin, {{"mesh", 0}, {"translation", {0, 0, 2}}});
    std::string error;
    auto mesh = LoadGlbMesh(Glb(doc, bin), "tri.glb", &error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->vertexCount(), 3);
    EXPECT_EQ(mesh->vertices()[0], Vector3(0, 0, -2));
    EXPECT_EQ(mesh->vertices()[1], Vector3(1, 0, -2));
    EXPECT_EQ(mesh->vertices()[2], Vector3(0, 1, -2));
    EXPECT_EQ(mesh->triangles(), (std::vector<uint32_t>{0, 2, 1}));
    ASSERT_EQ(mesh->uv().size(), 3u);
    EXPECT_EQ(mesh->uv()[0], Vector2(0, 1)) << "v flips: glTF textures start at the top";
    EXPECT_EQ(mesh->uv()[1], Vector2(1, 1));
    // The file carries no normals, and the loader leaves them empty rather than computing some.
    EXPECT_TRUE(mesh->normals().empty());
}

TEST(GlbMesh, RefusesDamagedFilesAndBuffersOutsideTheFile) {
    struct Case {
        const char* what;
        // A function rather than ready bytes, so each case builds its own buffer and damages
        // nothing that another case uses.
        std::function<std::vector<uint8_t>()> bytes;
        const char* expect;
    };
    std::vector<Case> cases = {
        {"not glTF", [] { return std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}; }, "not a glTF binary"},
        {"cut short",
         [] {
             std::vector<uint8_t> bin;
             auto bytes = Glb(Triangle(bin), bin);
             // The header and chunk lengths still state the full size, so the binary chunk claims
             // 68 bytes where only 48 remain.
             bytes.resize(bytes.size() - 20);
             return bytes;
         },
         ""},
        {"index past the vertices",
         [] {
             std::vector<uint8_t> bin;
             auto doc = Triangle(bin);
             // Byte 60 is the low byte of the first index, which turns from 0 into 9 while the
             // mesh has three vertices.
             bin[60] = 9;
             return Glb(doc, bin);
         },
         "index past"},
        {"accessor past its view",
         [] {
             std::vector<uint8_t> bin;
             auto doc = Triangle(bin);
             // Thirty positions of 12 bytes need 360 bytes, but the view holds 36.
             doc["accessors"][0]["count"] = 30;
             return Glb(doc, bin);
         },
         ""},
        {"an external buffer",
         [] {
             std::vector<uint8_t> bin;
             auto doc = Triangle(bin);
             // The binary chunk is left out as well, so the loader has no embedded data to use and
             // must fail instead of following the path.
             doc["buffers"][0]["uri"] = "../../../etc/passwd";
             return Glb(doc, {});
         },
         ""},
        {"no triangles",
         [] {
             std::vector<uint8_t> bin;
             auto doc = Triangle(bin);
             // Mode 1 means lines in glTF, so the file is well formed but gives the loader nothing
             // to build a mesh from.
             doc["meshes"][0]["primitives"][0]["mode"] = 1;
             return Glb(doc, bin);
         },
         "no triangles"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadGlbMesh(c.bytes(), "bad.glb", &error)) << c.what;
        // Every refusal must start its message with the name passed to the loader, so that a log
        // tells which asset failed.
        EXPECT_NE(error.find("bad.glb: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace bv
