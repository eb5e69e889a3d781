/*
 * Teaches the component registry to read LocalizationText and UIFont from content and to copy
 * them. Each registration pairs a read function with a copy function, so a new field has to be
 * added to both. LocalizationText builds on the engine's "Text" type, which therefore has to be
 * registered first.
 */
#include "framework/ui/UiComponentTypes.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/ui/LocalizationText.h"
#include "framework/ui/UIFont.h"

namespace bv::fw {

namespace {

constexpr std::pair<const char*, Localization::LanguageType> kLanguages[] = {
    {"ChineseSimplified", Localization::LanguageType::ChineseSimplified},
    {"ChineseTraditional", Localization::LanguageType::ChineseTraditional},
    {"English", Localization::LanguageType::English},
    {"Indonesian", Localization::LanguageType::Indonesian},
};

// Missing or null "Fonts" leaves the map as it was, while an object replaces it entirely, so an
// empty one clears it.
void ReadFonts(UIFont& font, FieldReader& f) {
    const nlohmann::json* fonts = f.getJson("Fonts");
    if (!fonts || fonts->is_null()) return;
    if (!fonts->is_object()) f.fail("Fonts", "expected an object of language name to font");
    font.Fonts.clear();
    for (const auto& [language, name] : fonts->items()) {
        const auto* found = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                         [&](const auto& l) { return language == l.first; });
        // The code below relies on fail not returning, because found would point past the end of
        // the table.
        if (found == std::end(kLanguages))
            f.fail("Fonts", "unknown language '" + language +
                                "' (one of: ChineseSimplified, ChineseTraditional, English, Indonesian)");
        if (!name.is_string()) f.fail("Fonts", "the font of " + language + " must be a string");
        font.Fonts[found->second] = name.get<std::string>();
    }
}

}  // namespace

void RegisterFrameworkUiComponents(ComponentRegistry& registry) {
    if (!registry.Find("Text")) RegisterUiComponents(registry);
    // Held by value and captured by both functions, so they do not depend on where the registry
    // stores its entry.
    const ComponentType text = *registry.Find("Text");
    registry.Register<LocalizationText>(
        "LocalizationText",
        [text](LocalizationText& t, FieldReader& f) {
            // The inherited text fields go first, through the engine's own reader; a key missing
            // for the fields below keeps the present value.
            text.read(t, f);
            t.KeyString = f.getString("KeyString", t.KeyString);
            t.IsOpenLocalize = f.getBool("IsOpenLocalize", t.IsOpenLocalize);
            if (f.has("CustomFont")) t.CustomFont.setPath(f.getString("CustomFont"));
        },
        [text](LocalizationText& d, const LocalizationText& s) {
            text.copy(d, s);
            d.KeyString = s.KeyString;
            d.IsOpenLocalize = s.IsOpenLocalize;
            d.CustomFont.copyFrom(s.CustomFont, &s);
        });
    registry.Register<UIFont>(
        "UIFont",
        [](UIFont& font, FieldReader& f) {
            ReadFonts(font, f);
            font.DefaultFont = f.getString("DefaultFont", font.DefaultFont);
        },
        [](UIFont& d, const UIFont& s) {
            d.Fonts = s.Fonts;
            d.DefaultFont = s.DefaultFont;
        });
}

}  // namespace bv::fw
