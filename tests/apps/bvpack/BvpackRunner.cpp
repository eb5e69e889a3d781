/*
 * Starts the built tool as a child process with its stdout and stderr sent to two fixed files in
 * the scratch directory, waits for it to end and reads both back, so a second run in the same
 * directory replaces the first one's files.
 */
#include "tests/apps/bvpack/BvpackRunner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

extern char** environ;

namespace bv::test {

namespace fs = std::filesystem;

fs::path BvpackBinary() { return BinaryDir() / "apps" / "bvpack" / "bvpack"; }

BvpackResult RunBvpack(const std::vector<std::string>& args, const fs::path& scratch) {
    fs::path outFile = scratch / "bvpack.stdout", errFile = scratch / "bvpack.stderr";
    std::string binary = BvpackBinary().string();
    std::vector<char*> argv{binary.data()};
    // argv points into these strings because posix_spawn takes non-const char pointers, so they
    // must stay alive and unchanged until it returns.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    BvpackResult result;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A death by signal is folded into the status as shells do, so SIGABRT (6) gives 134; if
        // the spawn fails, the status keeps its initial -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadFile(outFile);
    result.err = ReadFile(errFile);
    return result;
}

void CopySampleGame(const fs::path& dest) {
    fs::copy(SourceDir() / "tests" / "apps" / "bvpack" / "fixtures" / "game", dest, fs::copy_options::recursive);
}

}  // namespace bv::test
