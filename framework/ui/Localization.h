#pragma once
// The static text table of the chosen language. Files come from the resources shipped in the app
// package during boot, and from content packages once LoadLanguage set a loadFunction. Switching
// merges the new language into the active table and raises the font and text events.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bv::fw {

class Localization {
public:
    enum class LanguageType : int { ChineseSimplified = 0, ChineseTraditional = 1, English = 2, Indonesian = 3 };
    using LoadFunction = std::function<std::optional<std::string>(const std::string& path)>;
    using Table = std::unordered_map<std::string, std::string>;

    static std::string Get(const std::string& key, const std::optional<std::string>& defaultText = std::nullopt);
    static std::string Format(const std::string& key);
    static std::string Format(const std::string& key, const std::vector<std::string>& parameters);
    static bool Exists(const std::string& key);

    static void LoadLanguage();
    static void SwitchLanguage(const std::string& lan);
    static void CheatSwitchLanguage(const std::string& lan, const std::function<void()>& rebootFunction);

    static std::optional<std::string> GetLanguageName(LanguageType type);
    static std::string GetCurrentLanguageCode();
    static LanguageType GetCurrentLanguageType();
    static std::string GetDefaultlanguage();
    static bool IsChineseSimple();

    static void LoadLanguageConfig();
    // Reads path as a text asset through the resource manager (set by TestLoadFunctionSource).
    static std::optional<std::string> TestLoadFunction(const std::string& path);
    static void Load(const std::string& assetName, std::string_view bytes);
    static void Set(const std::string& languageName, std::string_view bytes);

    // Properties.
    static std::string language();
    // The chosen language as it stands, empty when none is chosen yet; reading it changes nothing.
    static const std::string& CurrentLanguage() { return mLanguage; }
    static void setLanguage(const std::string& value);
    static const std::map<std::string, std::vector<std::string>>& dictionary();
    static void setDictionary(std::optional<std::map<std::string, std::vector<std::string>>> value);
    static const std::vector<std::string>& knownLanguages() { return mLanguages; }
    static std::string SystemLanguage();
    static inline bool IsForcedUpdateByBundle = false;
    static inline LoadFunction loadFunction;
    static bool localizationHasBeenSet() { return s_localizationHasBeenSet; }
    static const Table& mOldDictionary() { return s_mOldDictionary; }

    // Internal steps, public for tests.
    static bool LoadDictionary(const std::string& name);
    static bool LoadAndSelect(const std::string& name);
    static bool SelectLanguage(const std::string& name);
    static void Set(const std::string& languageName, Table table);
    static std::string LoadLanguageFromSettings();
    static void SaveLanguageToSettings(const std::string& name);

    // Parses the table format: "key,value" lines, "//" comments, "\n" escapes.
    static Table ParseTable(std::string_view bytes);
    static std::vector<std::string> ParseLanguageList(std::string_view bytes);

    // Where boot-time files come from: a shipped text resource by name ("Language/English").
    static inline std::function<std::optional<std::string>(const std::string& name)> ShippedResourceReader;
    // How TestLoadFunction reaches the resource manager's synchronous text-asset load.
    static inline std::function<std::optional<std::string>(const std::string& path)> TestLoadFunctionSource;
    // The device language's English name ("Chinese", "English", ...); "English" by default.
    static inline std::function<std::string()> DeviceLanguageSource;

    // Back to the initial state (tests, a new run).
    static void Reset();

private:
    static std::optional<std::string> ReadFile(const std::string& packagePath, const std::string& shippedName);
    static void EnsureInitialised();

    static inline bool s_localizationHasBeenSet = false;
    static inline std::vector<std::string> mLanguages;
    static inline Table s_mOldDictionary;
    static inline std::map<std::string, std::vector<std::string>> mDictionary;
    static inline int mLanguageIndex = -1;
    static inline std::string mLanguage;
    static inline std::string _systemLang;
};

}  // namespace bv::fw
