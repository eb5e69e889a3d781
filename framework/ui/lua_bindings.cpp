// Exports of the UI subsystem: Localization (its static text table and language switch).
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaStaticMembers.h"
#include "framework/ui/Localization.h"

namespace bv {

template <>
struct LuaEnumTraits<fw::Localization::LanguageType> {
    static constexpr const char* name = "LanguageType";
    static constexpr std::pair<const char*, fw::Localization::LanguageType> values[] = {
        {"ChineseSimplified", fw::Localization::LanguageType::ChineseSimplified},
        {"ChineseTraditional", fw::Localization::LanguageType::ChineseTraditional},
        {"English", fw::Localization::LanguageType::English},
        {"Indonesian", fw::Localization::LanguageType::Indonesian}};
};

}  // namespace bv

namespace bv::fw {

const LuaBindingSet& UiLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        CoreLuaBindings();
        LuaBindingSet s;
        s.addEnum<Localization::LanguageType>("Languages of the text tables (Localization.LanguageType).");
        KeepStaticMembers(s.addClass<Localization>("Localization"))
            .doc("The text table of the chosen language.")
            .function<&Localization::Get>("Get", {"key", "defaultText"})
            .function<static_cast<std::string (*)(const std::string&)>(&Localization::Format)>("Format", {"key"})
            .function<static_cast<std::string (*)(const std::string&, const std::vector<std::string>&)>(
                &Localization::Format)>("Format", {"key", "parameters"})
            .function<&Localization::Exists>("Exists", {"key"})
            .function<&Localization::LoadLanguage>("LoadLanguage")
            .function<&Localization::SwitchLanguage>("SwitchLanguage", {"lan"})
            .function<&Localization::GetLanguageName>("GetLanguageName", {"type"})
            .function<&Localization::GetCurrentLanguageCode>("GetCurrentLanguageCode")
            .function<&Localization::GetCurrentLanguageType>("GetCurrentLanguageType")
            .function<&Localization::GetDefaultlanguage>("GetDefaultlanguage")
            .function<&Localization::IsChineseSimple>("IsChineseSimple")
            .staticProperty<&Localization::language, &Localization::setLanguage>("language")
            .staticProperty<[] { return Localization::knownLanguages(); }>("knownLanguages");
        return s;
    }();
    return set;
}

}  // namespace bv::fw
