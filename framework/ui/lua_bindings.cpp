// Exports of the UI subsystem: Localization (its static text table and language switch), and the
// LocalizationText and UIFont components.
#include <optional>
#include <string>
#include <vector>

#include "engine/content/TextAsset.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaDelegate.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaStaticMembers.h"
#include "framework/ui/Localization.h"
#include "framework/ui/LocalizationText.h"
#include "framework/ui/UIFont.h"

namespace bv {

// Maps the C++ languages to the names scripts see. Each row pairs a name with its value, so the
// order of the rows carries no meaning, but a language without a row has no name in scripts.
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

namespace {

using Dictionary = std::map<std::string, std::vector<std::string>>;

// Localization.dictionary: key -> the texts of the columns (the row "KEY" names the languages).
int getDictionary(lua_State* L) {
    const Dictionary& d = Localization::dictionary();
    // The script gets a fresh copy of the whole table on every read. Adding a key to that copy
    // changes nothing in Localization until the table is assigned back, so a loop should fetch it
    // once and keep it.
    lua_createtable(L, 0, static_cast<int>(d.size()));
    for (const auto& [key, row] : d) {
        lua_pushlstring(L, key.data(), key.size());
        LuaPush(L, row);
        // With the key and the row's array on top, the result table sits at -3. The raw set pops
        // both, so each round leaves only the result on the stack.
        lua_rawset(L, -3);
    }
    return 1;
}

// Stack: class table, key, value. nil empties it; otherwise a table of string arrays.
int setDictionary(lua_State* L) {
    // nil passes no dictionary at all, which differs from assigning {}: that reaches Localization
    // as a dictionary with zero rows.
    if (lua_isnil(L, 3)) {
        Localization::setDictionary(std::nullopt);
        return 0;
    }
    // Checked before the map exists, because a Lua error may leave the function without running
    // C++ destructors.
    luaL_checktype(L, 3, LUA_TTABLE);
    Dictionary d;
    bool bad = false;
    lua_pushnil(L);
    while (!bad && lua_next(L, 3)) {
        // The key's type is tested before lua_tostring touches it. On a number key that call would
        // turn the key into a string in place and confuse the following lua_next.
        bad = lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TTABLE;
        if (!bad) {
            // The row is created even when its array is empty, so { A = {} } gives the key A with
            // zero texts.
            std::vector<std::string>& row = d[lua_tostring(L, -2)];
            int n = static_cast<int>(lua_objlen(L, -1));
            for (int i = 1; !bad && i <= n; ++i) {
                // Texts are read from 1 to n in order, which keeps the columns aligned with the
                // languages in the "KEY" row. A nil or a number among them marks the whole table
                // as bad: { "a", 5 } is refused, not converted.
                lua_rawgeti(L, -1, i);
                bad = lua_type(L, -1) != LUA_TSTRING;
                if (!bad) row.emplace_back(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        }
        // Drops the value but keeps the key, which lua_next needs to find the next pair.
        lua_pop(L, 1);
    }
    if (bad) {
        // Emptied by hand because luaL_error does not return and may skip the map's destructor.
        // The dictionary in use stays as it was, since nothing has been handed over yet.
        d.clear();
        return luaL_error(L, "Localization.dictionary: expected a table of key = { text, ... } (strings)");
    }
    Localization::setDictionary(std::move(d));
    return 0;
}

// Builds a copy as getDictionary does, but with one string per key instead of an array. It is
// registered without a setter, so scripts can only read it.
int getOldDictionary(lua_State* L) {
    const Localization::Table& t = Localization::mOldDictionary();
    lua_createtable(L, 0, static_cast<int>(t.size()));
    for (const auto& [key, value] : t) {
        lua_pushlstring(L, key.data(), key.size());
        lua_pushlstring(L, value.data(), value.size());
        lua_rawset(L, -3);
    }
    return 1;
}

// The current file reader as a function (path -> bytes or nil), nil when there is none.
int callLoadFunction(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    std::optional<std::string> bytes;
    // The reader is looked up on every call, so a function that a script fetched earlier follows
    // later changes: it uses the reader set now, and returns nil once there is none.
    if (Localization::loadFunction) bytes = Localization::loadFunction(path);
    // Pushed with its length, so file contents holding zero bytes arrive whole.
    if (bytes)
        lua_pushlstring(L, bytes->data(), bytes->size());
    else
        lua_pushnil(L);
    return 1;
}

int getLoadFunction(lua_State* L) {
    if (Localization::loadFunction)
        lua_pushcfunction(L, &callLoadFunction);
    else
        lua_pushnil(L);
    return 1;
}

int setLoadFunction(lua_State* L) {
    if (lua_isnil(L, 3)) {
        Localization::loadFunction = nullptr;
        return 0;
    }
    luaL_checktype(L, 3, LUA_TFUNCTION);
    // Without this test, assigning the property to itself would wrap callLoadFunction in the
    // reader it calls, and the first load would recurse without end.
    if (lua_tocfunction(L, 3) == &callLoadFunction) return 0;  // the current reader given back
    LuaDelegate<std::optional<std::string>(std::string)> fn{LuaRef(L, 3)};
    // The lambda holds its own copy of the delegate, because the reader is called long after this
    // function has returned.
    Localization::loadFunction = [fn](const std::string& path) { return fn(path); };
    return 0;
}

void addLocalizationComponents(LuaBindingSet& s) {
    s.addClass<UIFont>("UIFont")
        .base<Behaviour>()
        .doc("Picks a font per language for the texts that name it as their CustomFont.")
        .field<&UIFont::DefaultFont>("DefaultFont")
        .method<&UIFont::GetFont>("GetFont")
        .method<[](const UIFont& f, Localization::LanguageType type) {
            // A language without an entry gives nil here, not DefaultFont, so scripts can tell a
            // missing entry from a set one.
            auto it = f.Fonts.find(type);
            return it == f.Fonts.end() ? std::optional<std::string>{} : std::optional<std::string>{it->second};
        }>("GetLanguageFont", {"type"})
        .method<[](UIFont& f, Localization::LanguageType type, std::optional<std::string> font) {
            // Only nil removes the entry; an empty string is stored like another font name.
            // Removing a language that has no entry does nothing.
            if (font)
                f.Fonts[type] = *font;
            else
                f.Fonts.erase(type);
        }>("SetLanguageFont", {"type", "font"})
        .memberDoc("The font of one language in Fonts (nil removes it).");
    // KeyString and IsOpenLocalize are bound as plain members, while CustomFont and text go
    // through their accessors. OnLocalize and OnLocalizeFont are exported so that a script can ask
    // for a refresh itself.
    s.addClass<LocalizationText>("LocalizationText")
        .base<Text>()
        .doc("A text showing the localized text of KeyString; follows language switches while enabled.")
        .field<&LocalizationText::KeyString>("KeyString")
        .field<&LocalizationText::IsOpenLocalize>("IsOpenLocalize")
        .property<&LocalizationText::customFont, &LocalizationText::setCustomFont>("CustomFont")
        .property<[](const LocalizationText& t) { return t.text(); },
                  [](LocalizationText& t, std::string v) { t.setText(std::move(v)); }>("text")
        .method<&LocalizationText::OnLocalize>("OnLocalize")
        .method<&LocalizationText::OnLocalizeFont>("OnLocalizeFont");
}

}  // namespace

// The set is built on the first call and kept for the rest of the program, so the returned
// reference stays valid and later calls cost nothing.
const LuaBindingSet& UiLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        CoreLuaBindings();
        EngineTypeLuaBindings();
        LuaBindingSet s;
        s.addEnum<Localization::LanguageType>("Languages of the text tables (Localization.LanguageType).");
        // Format is exported twice under one name, with and without parameters; the casts pick the
        // overload, as its bare address would be ambiguous.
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
            .function<[](const std::string& lan, LuaDelegate<void()> rebootFunction) {
                Localization::CheatSwitchLanguage(lan, [rebootFunction] {
                    // An empty delegate is skipped, so the switch can go ahead without a reboot
                    // function.
                    if (rebootFunction) rebootFunction();
                });
            }>("CheatSwitchLanguage", {"lan", "rebootFunction"})
            .function<[](const TextAsset* asset) {
                // A nil asset becomes a script error here, before its name and text are read
                // through the pointer.
                if (!asset) throw LuaScriptError("expected a TextAsset, got nil");
                Localization::Load(asset->name(), asset->text());
            }>("Load", {"asset"})
            .function<[](const std::string& languageName, const LuaBytes& bytes) {
                Localization::Set(languageName, bytes.data);
            }>("Set", {"languageName", "bytes"})
            .function<&Localization::LoadLanguageConfig>("LoadLanguageConfig")
            .function<[](const std::string& path) {
                std::optional<std::string> bytes = Localization::TestLoadFunction(path);
                // Wrapped as LuaBytes, the same type Set takes for its data; a path that yields no
                // bytes gives nil.
                return bytes ? std::optional<LuaBytes>(LuaBytes{std::move(*bytes)}) : std::nullopt;
            }>("TestLoadFunction", {"path"})
            .staticProperty<&Localization::language, &Localization::setLanguage>("language")
            .staticProperty<[] { return Localization::knownLanguages(); }>("knownLanguages")
            .rawStaticProperty("dictionary", &getDictionary, "table<string, string[]>", &setDictionary)
            .staticProperty<&Localization::SystemLanguage>("SystemLanguage")
            .staticProperty<[] { return Localization::IsForcedUpdateByBundle; },
                            [](bool v) { Localization::IsForcedUpdateByBundle = v; }>("IsForcedUpdateByBundle")
            .rawStaticProperty("loadFunction", &getLoadFunction, "fun(path: string): string?", &setLoadFunction)
            .staticProperty<&Localization::localizationHasBeenSet>("localizationHasBeenSet")
            .rawStaticProperty("mOldDictionary", &getOldDictionary, "table<string, string>");
        // LanguageType nested as the class has it.
        s.addInstaller({"Localization.LanguageType",
                        [](lua_State* L) {
                            // Both globals have to exist by now, which is why this installer is
                            // added after the enum and the class. The raw set writes straight into
                            // the class table past its metamethods, and the final pop leaves the
                            // stack as it was found.
                            lua_getglobal(L, "Localization");
                            lua_pushliteral(L, "LanguageType");
                            lua_getglobal(L, "LanguageType");
                            lua_rawset(L, -3);
                            lua_pop(L, 1);
                        },
                        "---@type LanguageType\nLocalization.LanguageType = LanguageType\n"});
        addLocalizationComponents(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
