#pragma once
// Subcommands of the brisvane executable. Each lives in its own file and registers itself with
// a static BRISVANE_COMMAND object, so adding one is adding a file.
#include <string>
#include <vector>

namespace bv::app {

struct Command {
    const char* name;
    const char* usage;    // arguments after the name, for the help text
    const char* summary;  // one line
    // Arguments after the subcommand name; returns the process exit status.
    int (*run)(const std::vector<std::string>& args);
};

std::vector<Command>& Commands();

struct CommandRegistration {
    explicit CommandRegistration(Command c) { Commands().push_back(c); }
};

// Exit status of a command used wrongly (as with missing arguments).
constexpr int kUsageError = 2;

}  // namespace bv::app
