#pragma once
// Picks a font per language; texts with a custom font ask it when the language changes.
#include <map>
#include <string>

#include "engine/core/Behaviour.h"
#include "framework/ui/Localization.h"

namespace bv::fw {

// Fonts are named by the engine's text component, so a font here is its name.
using LocalizationFontDictionary = std::map<Localization::LanguageType, std::string>;
using FontDictionay = std::map<std::string, std::string>;

class UIFont : public Behaviour {
public:
    std::string_view typeName() const override { return "UIFont"; }
    LocalizationFontDictionary Fonts;
    std::string DefaultFont;

    // The font for the current language, or DefaultFont when there is none.
    std::string GetFont() const;
};

}  // namespace bv::fw
