/*
 * Resolves the current language at each call and caches nothing.
 */
#include "framework/ui/UIFont.h"

namespace bv::fw {

std::string UIFont::GetFont() const {
    auto it = Fonts.find(Localization::GetCurrentLanguageType());
    return it != Fonts.end() ? it->second : DefaultFont;
}

}  // namespace bv::fw
