#pragma once
// The UI framework's component types as templates and scenes name them: "LocalizationText" (a
// Text with the fields KeyString, IsOpenLocalize and CustomFont, a child path to a UIFont) and
// "UIFont" (Fonts: language name -> font, DefaultFont). Registers the engine's UI types too when
// they are missing, since LocalizationText reads its Text fields through them.
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterFrameworkUiComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
