// `brisvane lua FILE [ARG]...` as a user runs it: the real executable, its output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/TempDir.h"

namespace bv::test {

namespace {

struct Result {
    // Stays -1 when the command could not be started or did not exit normally, which no test
    // expects.
    int status = -1;
    std::string output;  // stdout and stderr
};

// Makes one shell word of any text. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Only the executable's path is quoted here. `args` reaches the shell as it stands, so a caller
// can pass several arguments and must quote paths itself.
Result runBrisvane(const std::string& args) {
    Result r;
    std::string cmd = quote(BV_BRISVANE_EXE) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // The output is read to its end before pclose waits; a child with more output than the pipe
    // holds would otherwise never finish.
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string script(const std::string& name) { return quote(std::string(BV_LUA_TEST_SCRIPTS) + "/" + name); }

}  // namespace

// The shell removes the quotes around 'two words', so the script receives two arguments, the
// second with a space in it.
TEST(BrisvaneLua, OpensEveryNativeLibrary) {
    Result r = runBrisvane("lua " + script("cli_libraries.lua") + " one 'two words'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("libraries ok"), std::string::npos) << r.output;
}

TEST(BrisvaneLua, ExitStatusFollowsTheScript) {
    struct Case {
        std::string args;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"exit 0", 0, "leaving"},
        {"exit 3", 3, "leaving"},
        {"error", 1, "script failed here"},
    };
    // An empty expected output is found in any text, so the first case checks the status alone.
    // "exit 3" is left unquoted to arrive as two arguments.
    for (const auto& c : cases) {
        Result r = runBrisvane("lua " + script("cli_exit.lua") + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
    }
    // An error must also show where it came from: the traceback has to name the script's function,
    // not just the message.
    Result err = runBrisvane("lua " + script("cli_exit.lua") + " error");
    EXPECT_NE(err.output.find("stack traceback"), std::string::npos) << err.output;
    EXPECT_NE(err.output.find("in function 'deep'"), std::string::npos) << err.output;
}

// Two kinds of failure have different statuses: 1 when the named script cannot be read or
// compiled, 2 when the command line itself is wrong.
TEST(BrisvaneLua, BadInvocationsFail) {
    TempDir dir;
    WriteFile(dir / "syntax.lua", "local = 1");
    Result syntax = runBrisvane("lua " + quote((dir / "syntax.lua").string()));
    EXPECT_EQ(syntax.status, 1);
    EXPECT_NE(syntax.output.find("syntax.lua:1:"), std::string::npos) << syntax.output;
    Result missing = runBrisvane("lua " + quote((dir / "none.lua").string()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos) << missing.output;
    Result noFile = runBrisvane("lua");
    EXPECT_EQ(noFile.status, 2);
    EXPECT_NE(noFile.output.find("usage"), std::string::npos) << noFile.output;
    Result unknown = runBrisvane("frobnicate");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("lua"), std::string::npos) << unknown.output;  // lists the commands
    // A shebang line is allowed.
    WriteFile(dir / "shebang.lua", "#!/usr/bin/env brisvane\nprint('shebang ok')");
    Result shebang = runBrisvane("lua " + quote((dir / "shebang.lua").string()));
    EXPECT_EQ(shebang.status, 0) << shebang.output;
    EXPECT_NE(shebang.output.find("shebang ok"), std::string::npos);
}

}  // namespace bv::test
