/*
 * Checks that bvpack refuses content too deep or too large for the player, and that a template
 * exactly at the depth limit still packs. Small generators make the extreme input, so no large
 * files are needed: one nests objects, the other changes the size claimed by a tiny picture. Each
 * is written into a new copy of the sample game, which is then built.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "engine/content/ObjectTemplateNode.h"
#include "engine/render/Texture2D.h"
#include "tests/apps/bvpack/BvpackRunner.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// levels objects, each the only child of the one before.
std::string Chain(int levels) {
    // Each level but the last opens an object and its children array, and the same number of
    // closings follows. Chain(3) gives two openings, the leaf and two closings: three objects
    // inside one another.
    std::string s;
    for (int i = 1; i < levels; ++i) s += R"({"name": "n", "children": [)";
    s += R"({"name": "leaf"})";
    for (int i = 1; i < levels; ++i) s += "]}";
    return s;
}

// A real PNG whose header claims w x h: a few bytes that would decode to a huge image.
std::string PngClaiming(uint32_t w, uint32_t h) {
    auto png = Texture2D::Create(4, 4)->EncodeToPNG();
    // A PNG holds its width at byte 16 and its height at byte 20, highest byte first: 20000 is
    // 0x4E20 and becomes 00 00 4E 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(w >> (24 - 8 * i));
        png[20 + i] = uint8_t(h >> (24 - 8 * i));
    }
    // The header's checksum covers its 4-byte type and 13 data bytes, 17 from byte 12 on, and is
    // stored at byte 29. Unless it is renewed, the picture could be refused as corrupt before its
    // size is looked at.
    uint32_t crc = uint32_t(::crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return {png.begin(), png.end()};
}

// What the player would refuse to load, the build refuses to pack, naming the file.
TEST(BvpackBuildLimits, ContentBeyondThePlayersLimitsIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& game)> write;
        const char* message;
    };
    const int limit = ObjectTemplateNode::kMaxObjectDepth;
    const Case cases[] = {
        {"template one level too deep",
         [&](const fs::path& g) {
             // 1001 objects and the 1000 arrays between them, plus the outer object, make 2002
             // levels of JSON. That is below the parser's 2064, so the object limit is what
             // refuses it.
             test::WriteFile(g / "ResourcesDynamic/UI/Login/Deep.prefab", R"({"root": )" + Chain(limit + 1) + "}");
         },
         "Deep.prefab: /root/children/0/children/0/children/0/children/.../0/children/0/children/0/children: objects "
         "nested deeper than 1000 levels"},
        {"scene far too deep",
         [](const fs::path& g) {
             // 20000 objects pass the parser's own limit long before objects are counted, hence an
             // error with a line and column and not an object path.
             test::WriteFile(g / "ResourcesDynamic/Scenes/Deep.unity", R"({"type": "Scene", "roots": [)" + Chain(20000) + "]}");
         },
         "Deep.unity: line 1, column "},
        {"effect pack nested too deep",
         [](const fs::path& g) {
             // Arrays only, so no object depth is involved, just the nesting of the JSON.
             test::WriteFile(g / "ResourcesDynamic/UI/Login/Deep.effect",
                             R"({"type": "EffectPack", "x": )" + std::string(5000, '[') + std::string(5000, ']') + "}");
         },
         "JSON nested deeper than 2064 levels"},
        {"png decoding beyond the limit",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Common/huge.png", PngClaiming(20000, 20000)); },
         "huge.png: not a readable PNG: Texture2D.LoadImage: 'huge.png': image of 20000 x 20000 is outside the decode limits"},
        {"atlas page beyond the limit",
         [](const fs::path& g) {
             test::WriteFile(g / "ResourcesDynamic/UI/a.spriteatlas", R"({"folder": "ResourcesDynamic/UI/Common", "maxSize": 8192})");
         },
         "a.spriteatlas: \"maxSize\" must be a whole number from 1 to 4096"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        fs::path game = dir / "game";
        test::CopySampleGame(game);
        c.write(game);
        auto r = test::RunBvpack({"build", game.string(), "--out", (dir / "out").string()}, dir.path());
        EXPECT_NE(r.status, 0) << c.name;
        EXPECT_NE(r.err.find("bvpack: error: "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.name;
    }

    // The deepest allowed template packs.
    test::TempDir dir;
    fs::path game = dir / "game";
    test::CopySampleGame(game);
    // With one level fewer than the refused template, this catches a limit that is off by one.
    test::WriteFile(game / "ResourcesDynamic/UI/Login/Deep.prefab", R"({"root": )" + Chain(limit) + "}");
    auto r = test::RunBvpack({"build", game.string(), "--out", (dir / "out").string()}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace bv
