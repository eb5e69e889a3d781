/*
 * Gives the boot tests ready-packed apps, a way to run the player on them and a way to question
 * the result. BootTest packs the app variants into a shared work folder before a suite's first
 * test, Boot runs the player with its output files in a per-test folder, and the returned BootRun
 * holds what that process left behind. The work folder exists only between suite set-up and
 * tear-down, so the path helpers built on it must be called within that span.
 */
#pragma once
// The sample game packed by the built bvpack (once per test program) and booted by the built
// brisvane player, one process per boot, read back through its --timeline record, its output
// and its engine log.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Loopback.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace bv::e2e {

namespace fs = std::filesystem;
using nlohmann::json;

struct BootRun {
    // Stays -1 until Boot stores the status returned by RunProgram.
    int exitCode = -1;
    std::string output;
    std::string log;
    // Stays null when the run left no record. The accessors that read it use at(), which then
    // throws, so a test should check the exit code or contains("summary") first.
    json timeline;

    const json& summary() const { return timeline.at("summary"); }
    std::vector<std::string> steps() const {
        std::vector<std::string> names;
        for (const auto& s : timeline.at("steps")) names.push_back(s.at("name"));
        return names;
    }
    std::vector<std::string> scriptLines() const {
        std::vector<std::string> lines;
        for (const auto& s : timeline.at("script")) lines.push_back(s.at("line"));
        return lines;
    }
    // Script lines starting with prefix.
    std::vector<std::string> scriptLines(const std::string& prefix) const {
        std::vector<std::string> lines;
        // rfind from position 0 can match only at the very start, so a line that has the prefix
        // further on is left out.
        for (const auto& l : scriptLines())
            if (l.rfind(prefix, 0) == 0) lines.push_back(l);
        return lines;
    }
    std::vector<json> progress(int step) const {
        std::vector<json> calls;
        for (const auto& p : timeline.at("progress"))
            if (p.at("step") == step) calls.push_back(p);
        return calls;
    }
    // Files named by the progress calls of a step, first appearance order.
    std::vector<std::string> progressFiles(int step) const {
        // A linear search keeps the order that a set would lose: calls naming a, b, a give a, b.
        std::vector<std::string> files;
        for (const auto& p : progress(step)) {
            std::string f = p.at("file");
            if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
        }
        return files;
    }
    std::vector<std::string> panelTexts(const std::string& kind) const {
        std::vector<std::string> texts;
        for (const auto& t : timeline.at("texts"))
            if (t.at("kind") == kind) texts.push_back(t.at("text"));
        return texts;
    }
    // Reads nothing from timeline, so a failure message can be built even when there is no record.
    std::string describe() const { return "exit " + std::to_string(exitCode) + "\n" + output; }
};

class BootTest : public ::testing::Test {
protected:
    // Compared with the step field of the progress records, so these must equal the numbers the
    // player writes.
    static constexpr int kUnpack = 2, kDownload = 1, kLoad = 3;

    // GoogleTest runs this before the first test of each suite, so a derived fixture such as
    // BootVerdictTest packs again into a new folder.
    static void SetUpTestSuite() {
        s_Work = std::make_unique<test::TempDir>("bv-e2e-boot");
        const fs::path game = test::SourceDir() / "game";
        Pack(game, "v1", "all");
        // The patch: one script and the packaged language tables change.
        const fs::path v2 = CopyGame("game-v2");
        test::WriteFile(v2 / "Lua/Game/Boot/ContentInfo.lua", "return { label = \"patch content (v2)\" }\n");
        AppendLine(v2 / "ResourcesDynamic/Language/English.bytes", "Lobby_Title,Lobby (season 2)");
        AppendLine(v2 / "ResourcesDynamic/Language/Indonesian.bytes", "Lobby_Title,Lobi (musim 2)");
        // Needs the files.txt that packing v1 produced, so v1 has to be packed first.
        Pack(v2, "v2", "all", Work() / "v1/patch/Android/files.txt");
        // Unencrypted content, for boots with bundle mode off, which read the packages in place.
        Pack(game, "plain", "none");
        const fs::path noScripts = CopyGame("game-noscripts");
        fs::remove_all(noScripts / "Lua");
        // The whole Lua folder is gone, so bvpack has to be told to accept a game with no
        // Main.lua.
        Pack(noScripts, "noscripts", "all", {}, {"--allow-no-main"});
    }
    static void TearDownTestSuite() { s_Work.reset(); }

    static const fs::path& Work() { return s_Work->path(); }
    static fs::path App(const std::string& build) { return Work() / build / "app.apk"; }

    static fs::path CopyGame(const std::string& name) {
        const fs::path to = Work() / name;
        // Without an overwrite option the copy throws on files that already exist, so each name
        // can be used once per work folder.
        fs::copy(test::SourceDir() / "game", to, fs::copy_options::recursive);
        return to;
    }
    static void AppendLine(const fs::path& file, const std::string& line) {
        // Adds the newline after the line only; the file must already end in one, or the text
        // joins its last line.
        test::WriteFile(file, test::ReadFile(file) + line + "\n");
    }
    // Returns void because the ASSERT_ macros can be used only in functions that do.
    static void Pack(const fs::path& game, const std::string& out, const std::string& encrypt,
                     const fs::path& previous = {}, const std::vector<std::string>& extra = {}) {
        const fs::path bvpack = test::BinaryDir() / "apps/bvpack/bvpack";
        ASSERT_TRUE(fs::exists(bvpack)) << bvpack << " is missing: build the bvpack target";
        std::vector<std::string> args{bvpack.string(), "build", game.string(), "--out", (Work() / out).string(),
                                      "--encrypt", encrypt};
        if (!previous.empty()) args.insert(args.end(), {"--previous", previous.string()});
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string log = (Work() / ("bvpack-" + out + ".log")).string();
        ASSERT_EQ(test::RunProgram(args, log), 0) << test::ReadFile(log);
    }

    // A loopback URL nobody listens on: the boot runs offline.
    static std::string RefusedServer() {
        return "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/bris/";
    }

    // Boots app on dataRoot; server is the patch server's base URL (offline when empty).
    BootRun Boot(const fs::path& app, const fs::path& dataRoot, const std::string& server,
                 std::vector<std::string> extra = {}) {
        const fs::path player = test::BinaryDir() / "apps/brisvane/brisvane";
        // Numbers the files of each boot, so a second boot in one test writes timeline2.json and
        // leaves timeline1.json alone. The data root is not numbered: passing the same one twice
        // lets the second boot see what the first stored.
        const std::string tag = std::to_string(++m_Runs);
        const fs::path timeline = m_Dir / ("timeline" + tag + ".json"), out = m_Dir / ("out" + tag + ".txt"),
                       log = m_Dir / ("log" + tag + ".txt");
        std::vector<std::string> args{player.string(), "run", app.string(), "--data-root", dataRoot.string(),
                                      "--set", "DebugUpdateServer=" + (server.empty() ? RefusedServer() : server),
                                      "--timeline", timeline.string(), "--log", log.string()};
        // Appended after the defaults, so a test can give --set, --log or --timeline again with
        // its own value.
        args.insert(args.end(), extra.begin(), extra.end());
        BootRun run;
        run.exitCode = test::RunProgram(args, out.string());
        run.output = fs::exists(out) ? test::ReadFile(out) : "";
        run.log = fs::exists(log) ? test::ReadFile(log) : "";
        if (fs::exists(timeline)) run.timeline = json::parse(test::ReadFile(timeline));
        return run;
    }
    fs::path DataRoot(const std::string& name) const { return m_Dir / name; }

    // GoogleTest builds a new fixture object for each test, so this folder and the run counter
    // start afresh every time.
    test::TempDir m_Dir{"bv-e2e-run"};
    int m_Runs = 0;
    static inline std::unique_ptr<test::TempDir> s_Work;
};

// The ten start-up packages in their fixed order.
inline const std::vector<std::string>& FixedPackages() {
    // BootSequenceTest picks entries by index, so reordering breaks its expectations. Entries 1, 2
    // and 7 load early as dependencies of entries 0 and 4 and report nothing in their own turn;
    // with eight script packages each name is worth 1/18, and the fixed ones end at 7/18.
    static const std::vector<std::string> names{
        "resourcesdynamic_artres_prefabs_vevivized.unity3d", "resourcesdynamic_artres_effects.unity3d",
        "resourcesdynamic_artres_atlas.unity3d",             "resourcesdynamic_artres_materials_actor.unity3d",
        "resourcesdynamic_uires_slobby.unity3d",             "resourcesdynamic_artres_sounds.unity3d",
        "resourcesdynamic_character_prefabs.unity3d",        "resourcesdynamic_uires_scommon.unity3d",
        "resourcesdynamic_uires_slogin.unity3d",             "resourcesdynamic_language.unity3d"};
    return names;
}

}  // namespace bv::e2e
