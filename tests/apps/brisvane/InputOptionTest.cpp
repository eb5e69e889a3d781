// `brisvane run APP --input FILE`: a bad input script is refused before anything runs, with the
// file, the line and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// Runs the real program twice, with a script that has a bad action and with one that does not
// exist. Both must end with status 2 and name the script.
TEST(InputOption, MalformedInputScriptStopsTheRunBeforeItStarts) {
    test::TempDir dir;
    const fs::path app = dir.path() / "Game.zip";
    const fs::path input = dir.path() / "login.input";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the program starts.
    std::ofstream(app) << "not opened: the input script is checked first";
    std::ofstream(input) << "# tap login\n0.5 tap 540 960\n1.0 tickle 540 960\n";
    const fs::path out = dir.path() / "out.txt";
    std::vector<std::string> argv{(test::BinaryDir() / "apps/brisvane/brisvane").string(), "run", app.string(),
                                  "--input", input.string(), "--data-root", (dir.path() / "data").string()};
    int status = test::RunProgram(argv, out.string());
    std::string output = test::ReadFile(out);
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find(input.string() + ":3: unknown action 'tickle'"), std::string::npos) << output;
    // The data folder was never created by the test; if it exists now, the program got past the
    // script check.
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << "the run started";

    argv = {(test::BinaryDir() / "apps/brisvane/brisvane").string(), "run", app.string(), "--input",
            (dir.path() / "missing.input").string()};
    status = test::RunProgram(argv, out.string());
    output = test::ReadFile(out);
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("missing.input: cannot read the input script"), std::string::npos) << output;
}

}  // namespace
}  // namespace bv
