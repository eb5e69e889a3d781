/*
 * Checks how localized texts are loaded, looked up and switched, with in-memory maps in place of
 * resource files and packages. The first lookup loads a language by itself from the shipped map,
 * taking the stored setting or else the device language; later loads read the packaged map and
 * merge into the table already there. Localization, the preferences and the two listener lists are
 * static state, so the fixture resets them and installs its sources before a test makes its first
 * lookup.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/EngineTypes.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/ui/Localization.h"
#include "framework/ui/LocalizationManager.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw {
namespace {

// The tests edit the two maps or the stored language first and then call Get or Format, because
// the table is loaded lazily on that first call.
class LocalizationTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A language stored by an earlier test would win over the device language, so the
        // preferences are wiped before Localization is reset.
        PlayerPrefs::Close();
        PlayerPrefs::DeleteAll();
        Localization::Reset();
        // The list starts with a byte order mark and mixes line endings with a blank line. The
        // literal is split after \xBF because the E of English is itself a hex digit and would be
        // read as part of the escape.
        shipped = {{"Language/Localization", "\xEF\xBB\xBF" "English\r\nChinese\n\nIndonesian\n"},
                   {"Language/English", "Play,Play\nPlay Mobile,Tap to play\nOnlyEnglish,Kept\nTitle,Hello, world\\nBye\n"},
                   {"Language/Chinese", "Play,CN-Play\n"}};
        // The packaged English has a different text for Play and lacks the other keys, which makes
        // a merge visible. Indonesian exists only here, so it can be loaded only through the
        // package source.
        packaged = {{"ResourcesDynamic/Language/English.bytes", "Play,P-Play\n"},
                    {"ResourcesDynamic/Language/Indonesian.bytes", "Play,ID-Play\n"}};
        // Both sources answer nullopt for a name they lack, which stands for a file that does not
        // exist. They capture this, so TearDown must clear them before the fixture is gone.
        Localization::ShippedResourceReader = [this](const std::string& n) -> std::optional<std::string> {
            auto it = shipped.find(n);
            if (it == shipped.end()) return std::nullopt;
            return it->second;
        };
        Localization::TestLoadFunctionSource = [this](const std::string& p) -> std::optional<std::string> {
            auto it = packaged.find(p);
            if (it == packaged.end()) return std::nullopt;
            return it->second;
        };
        Localization::DeviceLanguageSource = [] { return std::string("English"); };
        // Handlers added by tests refer to local variables of those tests, so none may still be
        // listed when the next test raises the events.
        LocalizationManager::OnLocalize.clear();
        LocalizationManager::OnLocalizeFont.clear();
    }
    void TearDown() override {
        Localization::Reset();
        Localization::ShippedResourceReader = nullptr;
        Localization::TestLoadFunctionSource = nullptr;
        Localization::DeviceLanguageSource = nullptr;
        EngineTest::TearDown();
    }
    std::map<std::string, std::string> shipped, packaged;
};

// A line is split at its first comma, so the later comma in Title stays in the value, and a
// written \n becomes a line break. Comments, lines without a comma, empty keys and empty values
// are dropped. Blanks, zero-width spaces and byte order marks around a key are trimmed, which
// leaves Title, Key and Title2.
TEST_F(LocalizationTest, TableLinesFollowTheFileRules) {
    auto t = Localization::ParseTable(
        "Title,Hello, world\\nBye\r\n// note,x\nnocomma\n,empty key\nk,\n \xE2\x80\x8BKey\xEF\xBB\xBF ,  v  \nTitle2,a\nTitle2,b\n");
    EXPECT_EQ(t.at("Title"), "Hello, world\nBye");
    EXPECT_EQ(t.count("// note"), 0u);
    EXPECT_EQ(t.count("nocomma"), 0u);
    EXPECT_EQ(t.count("k"), 0u);
    EXPECT_EQ(t.at("Key"), "v");
    EXPECT_EQ(t.at("Title2"), "b") << "a later line replaces the earlier one";
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(Localization::ParseLanguageList("\xEF\xBB\xBF" "English\r\n\n Chinese \n"),
              (std::vector<std::string>{"English", "Chinese"}));
}

TEST_F(LocalizationTest, FirstLookupUsesTheDeviceLanguageFromShippedResources) {
    // Get looks for "Play Mobile" as well as "Play" and prefers it. A missing key comes back as
    // itself unless a default is given.
    EXPECT_EQ(Localization::Get("Play"), "Tap to play") << "the Mobile variant wins";
    EXPECT_EQ(Localization::Get("Title"), "Hello, world\nBye");
    EXPECT_EQ(Localization::Get("Missing"), "Missing");
    EXPECT_EQ(Localization::Get("Missing", std::string("dflt")), "dflt");
    EXPECT_EQ(Localization::Get(""), "");
    EXPECT_EQ(Localization::knownLanguages(), (std::vector<std::string>{"English", "Chinese", "Indonesian"}));
    EXPECT_TRUE(Localization::Exists("Play"));
    EXPECT_FALSE(Localization::Exists("Missing"));
}

TEST_F(LocalizationTest, StoredLanguageWinsAndSwitchMergesAndRaisesFontThenText) {
    PlayerPrefs::SetString("Language", "English");
    EXPECT_EQ(Localization::Get("OnlyEnglish"), "Kept");
    std::vector<std::string> events;
    // The listeners are added after the first lookup, so the list below holds only the events of
    // LoadLanguage and SwitchLanguage, one font and text pair for each. Fonts come first, so a
    // text is refreshed when its font is already right.
    LocalizationManager::OnLocalizeFont.add([&] { events.push_back("font"); });
    LocalizationManager::OnLocalize.add([&] { events.push_back("text"); });

    Localization::LoadLanguage();  // now from packages: English again, merged
    EXPECT_EQ(Localization::Get("Play"), "Tap to play") << "the shipped Mobile key survives the merge";
    Localization::SwitchLanguage("Indonesian");
    EXPECT_EQ(events, (std::vector<std::string>{"font", "text", "font", "text"}));
    EXPECT_EQ(Localization::language(), "Indonesian");
    EXPECT_EQ(PlayerPrefs::GetString("Language"), "Indonesian");
    EXPECT_EQ(Localization::Get("OnlyEnglish"), "Kept") << "keys the new language lacks keep the old text";
    EXPECT_EQ(Localization::GetCurrentLanguageCode(), "id");
    EXPECT_EQ(Localization::GetCurrentLanguageType(), Localization::LanguageType::Indonesian);
}

// No source has a Klingon file, so the table stays empty and Get returns the key. The language
// type and code fall back to English.
TEST_F(LocalizationTest, LanguageWithoutFileLeavesKeysAsTheyAre) {
    PlayerPrefs::SetString("Language", "Klingon");
    EXPECT_EQ(Localization::Get("Play"), "Play");
    EXPECT_EQ(Localization::GetCurrentLanguageType(), Localization::LanguageType::English);
    EXPECT_EQ(Localization::GetCurrentLanguageCode(), "en");
}

TEST_F(LocalizationTest, FailedLoadWithEmptyNameClearsTablesAndTheSetting) {
    PlayerPrefs::SetString("Language", "English");
    Localization::Get("Play");
    // LoadAndSelect fails only with nothing left to select, so the table is emptied first; the
    // failure then also deletes the stored language.
    Localization::Set("", Localization::Table{});  // makes the active table empty under an empty name
    EXPECT_FALSE(Localization::LoadAndSelect(""));
    EXPECT_FALSE(PlayerPrefs::HasKey("Language"));
}

TEST_F(LocalizationTest, MultiColumnDictionarySelectsItsColumn) {
    // The KEY row names the columns. Chinese is at index 1, so Hi gives NiHao, while Short has a
    // single cell and nothing at that index. French is not in the header, so selecting it fails.
    Localization::setDictionary(std::map<std::string, std::vector<std::string>>{
        {"KEY", {"English", "Chinese"}}, {"Hi", {"Hello", "NiHao"}}, {"Short", {"only-en"}}});
    EXPECT_TRUE(Localization::localizationHasBeenSet());
    EXPECT_TRUE(Localization::SelectLanguage("Chinese"));
    EXPECT_EQ(Localization::Get("Hi"), "NiHao");
    EXPECT_EQ(Localization::Get("Short", std::string("d")), "d") << "a row without the column gives the default";
    EXPECT_FALSE(Localization::SelectLanguage("French"));
}

TEST_F(LocalizationTest, FormatAndNamesAndCheatSwitch) {
    shipped["Language/English"] = "Greet,Hi {0}, you have {1} {{coins}}\n";
    PlayerPrefs::SetString("Language", "English");
    EXPECT_EQ(Localization::Format("Greet", {"Ann", "3"}), "Hi Ann, you have 3 {coins}");
    EXPECT_EQ(Localization::GetLanguageName(Localization::LanguageType::ChineseTraditional), "ChineseTraditional");
    EXPECT_FALSE(Localization::GetLanguageName(static_cast<Localization::LanguageType>(9)).has_value());
    bool rebooted = false;
    int events = 0;
    LocalizationManager::OnLocalize.add([&] { ++events; });
    // The cheat switch sets the time scale back to 1 and runs the given reboot callback. It raises
    // no localize event, since the restart is left to rebuild the texts.
    Time::setTimeScale(0.2f);
    Localization::CheatSwitchLanguage("Chinese", [&] { rebooted = true; });
    EXPECT_TRUE(rebooted);
    EXPECT_EQ(events, 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Localization::IsChineseSimple()) << "only the name zh-Hans counts";
}

}  // namespace
}  // namespace bv::fw
