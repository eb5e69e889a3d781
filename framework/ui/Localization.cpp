/*
 * Looks up display texts by key in the current language. Texts live in one of two stores:
 * s_mOldDictionary is a flat table for one language, filled from that language's file, while
 * mDictionary holds a row per key with a column per language, and mLanguageIndex picks the column
 * or is -1 when the flat table serves. Loading runs from LoadAndSelect through LoadDictionary,
 * ReadFile and ParseTable to Set, and then tries SelectLanguage. Get triggers the first load
 * itself through EnsureInitialised. The state is static, so a switch affects all callers at once.
 */
#include "framework/ui/Localization.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/ui/LocalizationManager.h"

namespace bv::fw {
namespace {

constexpr const char* kSettingKey = "Language";
constexpr std::string_view kBom = "\xEF\xBB\xBF";        // U+FEFF
constexpr std::string_view kZeroWidth = "\xE2\x80\x8B";  // U+200B

// A fixed ASCII set, independent of the locale, so the bytes of multi-byte UTF-8 characters are
// left alone.
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string TrimSpace(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && IsSpace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Trims U+FEFF and U+200B from both ends, like Trim('\uFEFF', '\u200B').
std::string TrimMarks(std::string s) {
    // Repeats until nothing changes, because the two marks can alternate at an end: removing one
    // may uncover the other.
    bool changed = true;
    while (changed && !s.empty()) {
        changed = false;
        for (std::string_view m : {kBom, kZeroWidth}) {
            if (s.starts_with(m)) {
                s.erase(0, m.size());
                changed = true;
            }
            if (s.ends_with(m)) {
                s.erase(s.size() - m.size());
                changed = true;
            }
        }
    }
    return s;
}

// For keys and language names: a byte order mark at the start of a file would otherwise become
// part of the first key, and lookups for it would miss.
std::string TrimKey(std::string_view s) { return TrimMarks(TrimSpace(s)); }

// Lines split at CR or LF; bytes 0x00..0x1F before a line are skipped, so empty lines vanish.
std::vector<std::string_view> Lines(std::string_view bytes) {
    // The views point into bytes, so the caller's buffer must outlive them.
    std::vector<std::string_view> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= 0x1F) ++i;
        // Nothing but control bytes was left, so no empty line is added.
        if (i >= bytes.size()) break;
        size_t start = i;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        lines.push_back(bytes.substr(start, i - start));
    }
    return lines;
}

std::string ReplaceEscapes(std::string v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // The two characters backslash and n become one line feed. Other backslashes, and one at
        // the very end, are copied as they are.
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Composite formatting: {0}, {1}, ... and {{ / }} escapes; an index without an argument stays.
std::string CompositeFormat(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are tested before single ones, or {{ would be taken for the start of a
        // placeholder.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{') {
            size_t close = format.find('}', i);
            // An opening brace that is not closed ends the scan; the rest is copied unchanged.
            if (close == std::string::npos) {
                out += format.substr(i);
                break;
            }
            std::string inner = format.substr(i + 1, close - i - 1);
            // Width and format parts are cut off and have no effect: {0:N2} is read as index 0.
            std::string index = inner.substr(0, inner.find_first_of(",:"));
            bool numeric = !index.empty() && std::all_of(index.begin(), index.end(), ::isdigit);
            // At most five digits are converted, which keeps stoul in range. Anything else becomes
            // args.size(), which fails the next test, so the placeholder is copied as text. With
            // the single argument Ann, {0} {1} gives Ann {1}.
            size_t n = numeric && index.size() < 6 ? std::stoul(index) : args.size();
            out += n < args.size() ? args[n] : format.substr(i, close - i + 1);
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Splits at the first comma, so the line TITLE,Hello, you gives the key TITLE and the text Hello,
// you. Lines without a comma, or with an empty key or value, are dropped, and a repeated key keeps
// its last text. Comment lines are recognised when the slashes are the line's first characters
// after skipped control bytes.
Localization::Table Localization::ParseTable(std::string_view bytes) {
    Table table;
    for (std::string_view line : Lines(bytes)) {
        if (line.starts_with("//")) continue;
        size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        std::string key = TrimKey(line.substr(0, comma));
        std::string value = TrimSpace(line.substr(comma + 1));
        if (key.empty() || value.empty()) continue;
        table[key] = ReplaceEscapes(std::move(value));
    }
    return table;
}

std::vector<std::string> Localization::ParseLanguageList(std::string_view bytes) {
    std::vector<std::string> names;
    for (std::string_view line : Lines(bytes)) {
        std::string name = TrimKey(line);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Returns to the state before the first load. The saved setting and the hooks for the device
// language, shipped resources and test loading are not touched.
void Localization::Reset() {
    IsForcedUpdateByBundle = false;
    loadFunction = nullptr;
    s_localizationHasBeenSet = false;
    mLanguages.clear();
    s_mOldDictionary.clear();
    mDictionary.clear();
    mLanguageIndex = -1;
    mLanguage.clear();
    _systemLang.clear();
}

// An installed loadFunction decides alone: when it finds nothing, the shipped reader is not tried.
// The two sources name the same file differently, hence two parameters.
std::optional<std::string> Localization::ReadFile(const std::string& packagePath, const std::string& shippedName) {
    if (loadFunction) return loadFunction(packagePath);
    if (ShippedResourceReader) return ShippedResourceReader(shippedName);
    return std::nullopt;
}

// Asks the device once and keeps the answer until Reset. ChineseSimplified becomes Chinese, the
// name GetLanguageName gives for that language, and an empty answer becomes English.
std::string Localization::SystemLanguage() {
    if (_systemLang.empty()) {
        std::string lang = DeviceLanguageSource ? DeviceLanguageSource() : "English";
        if (lang == "ChineseSimplified") lang = "Chinese";
        _systemLang = lang.empty() ? "English" : lang;
    }
    return _systemLang;
}

std::string Localization::LoadLanguageFromSettings() {
    return PlayerPrefs::HasKey(kSettingKey) ? PlayerPrefs::GetString(kSettingKey) : SystemLanguage();
}

void Localization::SaveLanguageToSettings(const std::string& name) { PlayerPrefs::SetString(kSettingKey, name); }

void Localization::LoadLanguageConfig() { mLanguage = "Chinese"; }

// A getter with side effects: while no language is set, it takes the fixed default, saves it as
// the setting and loads its texts.
std::string Localization::language() {
    if (mLanguage.empty()) {
        LoadLanguageConfig();
        SaveLanguageToSettings(mLanguage);
        LoadAndSelect(mLanguage);
    }
    return mLanguage;
}

// Acts on the first non-empty language, or when IsForcedUpdateByBundle is raised. The flag is
// lowered before loading, so it forces a single reload.
void Localization::setLanguage(const std::string& value) {
    if ((mLanguage.empty() && mLanguage != value) || IsForcedUpdateByBundle) {
        IsForcedUpdateByBundle = false;
        mLanguage = value;
        LoadAndSelect(value);
    }
}

// Reads the language list when the flag is down, even for an empty name, and then the language's
// own file. A missing file returns false before Set, so the texts held so far remain.
bool Localization::LoadDictionary(const std::string& name) {
    if (!s_localizationHasBeenSet) {
        auto list = ReadFile("ResourcesDynamic/Language/Localization.bytes", "Language/Localization");
        mLanguages = list ? ParseLanguageList(*list) : std::vector<std::string>{};
        s_localizationHasBeenSet = true;
        mDictionary.clear();
    }
    if (name.empty()) return false;
    auto text = ReadFile("ResourcesDynamic/Language/" + name + ".bytes", "Language/" + name);
    if (!text) return false;
    Set(name, ParseTable(*text));
    return true;
}

void Localization::Set(const std::string& languageName, Table table) {
    // SwitchLanguage assigns mLanguage before loading, so its texts arrive here: {A: x, B: y}
    // merged with {A: z} gives {A: z, B: y}.
    if (languageName == mLanguage) {
        // Merge: keys the new table lacks keep their previous text.
        for (auto& [k, v] : table) s_mOldDictionary[TrimSpace(k)] = std::move(v);
        return;
    }
    // A different language replaces the flat table. Lowering the flag makes the next
    // LoadDictionary read the list again, and index -1 points Get at the flat table.
    mLanguage = languageName;
    SaveLanguageToSettings(languageName);
    s_mOldDictionary = std::move(table);
    s_localizationHasBeenSet = false;
    mLanguageIndex = -1;
    if (std::find(mLanguages.begin(), mLanguages.end(), languageName) == mLanguages.end())
        mLanguages.push_back(languageName);
}

void Localization::Set(const std::string& languageName, std::string_view bytes) { Set(languageName, ParseTable(bytes)); }

void Localization::Load(const std::string& assetName, std::string_view bytes) { Set(assetName, ParseTable(bytes)); }

bool Localization::LoadAndSelect(const std::string& name) {
    if (!name.empty()) {
        // The file is read when there is no column table; if that fails, the method leaves before
        // any cleanup and the old texts stay.
        if (mDictionary.empty() && !LoadDictionary(name)) return false;
        if (SelectLanguage(name)) return true;
    }
    // After a per-language file, SelectLanguage finds no KEY row and fails, yet the texts are in
    // the flat table, so this counts as success.
    if (!s_mOldDictionary.empty()) return true;
    s_mOldDictionary.clear();
    mDictionary.clear();
    if (name.empty()) PlayerPrefs::DeleteKey(kSettingKey);
    return false;
}

// The row named KEY lists the languages, and a name's position there is its column in the other
// rows: with English, Chinese in that row, Chinese selects 1. The index is reset first, so a
// failed search leaves Get on the flat table.
bool Localization::SelectLanguage(const std::string& name) {
    mLanguageIndex = -1;
    auto keyRow = mDictionary.find("KEY");
    if (mDictionary.empty() || keyRow == mDictionary.end()) return false;
    const auto& columns = keyRow->second;
    auto it = std::find(columns.begin(), columns.end(), name);
    if (it == columns.end()) return false;
    s_mOldDictionary.clear();
    mLanguageIndex = static_cast<int>(it - columns.begin());
    mLanguage = name;
    SaveLanguageToSettings(name);
    return true;
}

void Localization::SwitchLanguage(const std::string& lan) {
    setLanguage(lan);
    // Set before loading, because Set compares against it to choose between merging and replacing.
    mLanguage = lan;
    LoadAndSelect(lan);
    SaveLanguageToSettings(mLanguage);
    // Raised after the texts are in place, so handlers that call Get see the new language; fonts
    // go before texts.
    LocalizationManager::OnLocalizeFont.raise();
    LocalizationManager::OnLocalize.raise();
}

// Loads and saves like SwitchLanguage but raises no events; the caller's reboot function takes
// their place. The time scale returns to 1 after it has run.
void Localization::CheatSwitchLanguage(const std::string& lan, const std::function<void()>& rebootFunction) {
    setLanguage(lan);
    mLanguage = lan;
    LoadAndSelect(lan);
    SaveLanguageToSettings(mLanguage);
    if (rebootFunction) rebootFunction();
    Time::setTimeScale(1.0f);
}

std::optional<std::string> Localization::TestLoadFunction(const std::string& path) {
    return TestLoadFunctionSource ? TestLoadFunctionSource(path) : std::nullopt;
}

void Localization::LoadLanguage() {
    // Installed before the switch, which already reads through it. From then on ReadFile no longer
    // reaches the shipped reader while this function stays set.
    loadFunction = &Localization::TestLoadFunction;
    SwitchLanguage(LoadLanguageFromSettings());
}

void Localization::EnsureInitialised() {
    if (!s_localizationHasBeenSet) setLanguage(LoadLanguageFromSettings());
}

// Tries the Mobile variant and then the key itself, with the column table ahead of the flat one
// when a column is selected. Failing all, it returns defaultText, or the key, so a missing text
// shows up as its key. An empty key comes straight back without loading anything.
std::string Localization::Get(const std::string& key, const std::optional<std::string>& defaultText) {
    if (key.empty()) return key;
    EnsureInitialised();
    auto column = [&](const std::vector<std::string>& row) -> std::optional<std::string> {
        // Rows may be shorter than the KEY row, so the column is checked against each row's own
        // length.
        if (mLanguageIndex >= 0 && static_cast<size_t>(mLanguageIndex) < row.size()) return row[mLanguageIndex];
        return std::nullopt;
    };
    std::string mk = key + " Mobile";
    // The " Mobile" variant of a key wins over the key itself.
    if (auto it = mDictionary.find(mk); mLanguageIndex != -1 && it != mDictionary.end()) {
        // A Mobile row without this column falls through to the plain key.
        if (auto v = column(it->second)) return *v;
    } else if (auto ot = s_mOldDictionary.find(mk); ot != s_mOldDictionary.end()) {
        return ot->second;
    }
    if (mLanguageIndex != -1) {
        if (auto it = mDictionary.find(key); it != mDictionary.end()) {
            if (auto v = column(it->second)) return *v;
            // A plain key with a row but no text in this column ends here; the flat table is not
            // asked.
            return defaultText.value_or(key);
        }
    }
    if (auto it = s_mOldDictionary.find(key); it != s_mOldDictionary.end()) return it->second;
    return defaultText.value_or(key);
}

// Still runs the formatter, so {{ turns into { while {0} stays as written.
std::string Localization::Format(const std::string& key) { return CompositeFormat(Get(key), {}); }

std::string Localization::Format(const std::string& key, const std::vector<std::string>& parameters) {
    return CompositeFormat(Get(key), parameters);
}

// Looks at keys, not columns: a key counts as present even if its row has no text in the current
// language, where Get would return the default.
bool Localization::Exists(const std::string& key) {
    EnsureInitialised();
    std::string mk = key + " Mobile";
    return mDictionary.count(mk) || s_mOldDictionary.count(mk) || mDictionary.count(key) || s_mOldDictionary.count(key);
}

std::optional<std::string> Localization::GetLanguageName(LanguageType type) {
    switch (type) {
        case LanguageType::ChineseSimplified: return "Chinese";
        case LanguageType::ChineseTraditional: return "ChineseTraditional";
        case LanguageType::English: return "English";
        case LanguageType::Indonesian: return "Indonesian";
    }
    return std::nullopt;
}

// Accepts full names and short codes; an unknown name counts as English. It calls language(), so
// it can trigger the first load.
Localization::LanguageType Localization::GetCurrentLanguageType() {
    std::string n = language();
    if (n == "ChineseSimplified" || n == "cn" || n == "Chinese") return LanguageType::ChineseSimplified;
    if (n == "ChineseTraditional" || n == "tc") return LanguageType::ChineseTraditional;
    if (n == "Indonesian" || n == "id") return LanguageType::Indonesian;
    return LanguageType::English;
}

std::string Localization::GetCurrentLanguageCode() {
    std::string n = language();
    if (n == "English") return "en";
    if (n == "Chinese" || n == "ChineseSimplified") return "cn";
    if (n == "ChineseTraditional") return "tc";
    if (n == "Indonesian") return "id";
    return "en";
}

// Unlike language(), fills in the default name without saving it or loading texts.
std::string Localization::GetDefaultlanguage() {
    if (mLanguage.empty()) LoadLanguageConfig();
    return mLanguage;
}

bool Localization::IsChineseSimple() { return mLanguage == "zh-Hans"; }

const std::map<std::string, std::vector<std::string>>& Localization::dictionary() {
    EnsureInitialised();
    return mDictionary;
}

// A given table counts as loaded, so EnsureInitialised will not read files over it; no value
// empties the table and allows loading again. The column index is left as it was, so LoadAndSelect
// has to follow to choose a column.
void Localization::setDictionary(std::optional<std::map<std::string, std::vector<std::string>>> value) {
    s_localizationHasBeenSet = value.has_value();
    mDictionary = value ? std::move(*value) : std::map<std::string, std::vector<std::string>>{};
}

}  // namespace bv::fw
