// Localization over the boot: the progress panel's step and tip texts come from the shipped
// tables of the device (or stored) language, and the scripts' language switch merges tables and
// is remembered by the next boot.
#include <map>

#include "tests/e2e/BootFixture.h"

namespace bv::e2e {
namespace {

// key -> text of a shipped table (split at the first comma; the sample files use no escapes).
std::map<std::string, std::string> ShippedTable(const std::string& language) {
    std::map<std::string, std::string> table;
    std::string text = test::ReadFile(test::SourceDir() / "game/Resources/Language" / (language + ".bytes"));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t comma = line.find(',');
        if (line.rfind("//", 0) == 0 || comma == std::string::npos) continue;
        table[line.substr(0, comma)] = line.substr(comma + 1);
    }
    return table;
}

TEST_F(BootTest, PanelTextsAreLocalizedInTheDeviceLanguage) {
    for (const char* language : {"English", "Chinese", "ChineseTraditional", "Indonesian"}) {
        SCOPED_TRACE(language);
        const auto table = ShippedTable(language);
        BootRun run = Boot(App("v1"), DataRoot(std::string("data-") + language), "", {"--device-language", language});
        ASSERT_EQ(run.exitCode, 0) << run.describe();
        // Offline first run: the unpack step, then the load step.
        EXPECT_EQ(run.panelTexts("step"),
                  (std::vector<std::string>{table.at("First_Run_Decompressing"), table.at("Loading_Resources")}));
        const auto tips = run.panelTexts("tip");
        ASSERT_FALSE(tips.empty());
        for (const auto& tip : tips) {
            bool known = false;
            for (int i = 1; i <= 6; ++i) known = known || tip == table.at("U_UpdatePanel_InitTips" + std::to_string(i));
            EXPECT_TRUE(known) << tip;
        }
        EXPECT_EQ(run.panelTexts("version").back(), "Version:0.5.0\nBundle:41");
    }
}

TEST_F(BootTest, ScriptLanguageSwitchMergesTablesAndTheNextBootKeepsTheChoice) {
    const fs::path data = DataRoot("data");
    BootRun first = Boot(App("v1"), data, "", {"--device-language", "English"});
    ASSERT_EQ(first.exitCode, 0) << first.describe();
    // Indonesian lacks Only_In_English: the English text stays. Lobby_Title exists only in the
    // Language package's tables, read through the resource manager after LoadLanguage.
    EXPECT_EQ(first.scriptLines("[lua] language"),
              (std::vector<std::string>{"[lua] language English -> Indonesian: Loading_Resources=\"Memuat sumber daya...\" "
                                        "Only_In_English=\"This line exists only in English\" Lobby_Title=\"Lobi\""}));
    EXPECT_EQ(first.summary()["language"], "Indonesian");

    BootRun second = Boot(App("v1"), data, "", {"--device-language", "English"});
    ASSERT_EQ(second.exitCode, 0) << second.describe();
    EXPECT_EQ(second.panelTexts("step"), (std::vector<std::string>{ShippedTable("Indonesian").at("Loading_Resources")}));
    EXPECT_EQ(second.scriptLines("[lua] language"),
              (std::vector<std::string>{"[lua] language Indonesian -> Indonesian: Loading_Resources=\"Memuat sumber daya...\" "
                                        "Only_In_English=\"Only_In_English\" Lobby_Title=\"Lobi\""}));
}

}  // namespace
}  // namespace bv::e2e
