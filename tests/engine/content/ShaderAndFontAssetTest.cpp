// Shader assets hand their GLSL to the renderer by name; font assets become findable fonts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/content/AssetLoaderRegistry.h"
#include "engine/content/Shader.h"
#include "engine/render/Font.h"
#include "engine/render/ShaderSources.h"

namespace bv {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ShaderAsset, ASourceIsRegisteredUnderTheShaderNameAndANameAloneIsStillAccepted) {
    auto& r = AssetLoaderRegistry::Default();
    auto shader = std::dynamic_pointer_cast<Shader>(
        r.Load("Shader", "Glow.shader", Bytes(R"({"name": "Test/Glow", "source": "#ifdef VERTEX\n#endif\n"})")));
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->name(), "Test/Glow");
    const auto* entry = ShaderSources::Find("Test/Glow");
    ASSERT_TRUE(entry);
    // In the raw string \n is a JSON escape, so the stored source holds real line breaks.
    EXPECT_EQ(entry->text, "#ifdef VERTEX\n#endif\n");
    auto named = std::dynamic_pointer_cast<Shader>(r.Load("Shader", "Old.shader", Bytes(R"({"name": "Test/NameOnly"})")));
    ASSERT_TRUE(named);
    // A shader without source still loads, but leaves no entry for the renderer to find.
    EXPECT_EQ(ShaderSources::Find("Test/NameOnly"), nullptr);
    EXPECT_THROW(r.Load("Shader", "Bad.shader", Bytes(R"({"name": "x", "source": 5})")), std::exception);
}

TEST(FontAsset, TrueTypeBytesBecomeAFontFoundByFileNameAndFamily) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
    if (!in) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto& r = AssetLoaderRegistry::Default();
    auto font = std::dynamic_pointer_cast<Font>(r.Load("Font", "Title.ttf", bytes));
    ASSERT_TRUE(font);
    EXPECT_EQ(Font::Find("Title"), font);
    // The entry name is Title.ttf, so this second name can only come from the font data itself.
    EXPECT_EQ(Font::Find("DejaVu Serif"), font);
    EXPECT_TRUE(font->HasCharacter('A'));
    EXPECT_THROW(r.Load("Font", "Broken.ttf", Bytes("not a font")), std::exception);
    // Registered fonts are shared by the whole test program, so both names are taken out again.
    Font::Unregister("Title");
    Font::Unregister("DejaVu Serif");
    // An unknown name falls back to the default font, so equality with it, not null, shows the
    // removal worked.
    EXPECT_EQ(Font::Find("Title"), Font::Default());
}

}  // namespace
}  // namespace bv
