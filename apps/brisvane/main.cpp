// brisvane COMMAND [ARG]...: dispatches to the subcommands registered in this folder.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "apps/brisvane/Command.h"
#include "framework/core/AppConst.h"

namespace bv::app {

// A static inside the function is built on the first call, so a command registered during static
// initialization finds the list ready whatever order the source files are initialized in.
std::vector<Command>& Commands() {
    static std::vector<Command> list;
    return list;
}

namespace {

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: brisvane COMMAND [ARG]...   (brisvane --version, brisvane COMMAND --help)\n\ncommands:\n");
    // Sorts a copy by name; the registry keeps its own order.
    auto list = Commands();
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& c : list) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace

}  // namespace bv::app

int main(int argc, char** argv) {
    using namespace bv::app;
    if (argc >= 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("brisvane %s (framework %s, content version %d when no index is loaded)\n", BV_BRISVANE_VERSION,
                    bv::fw::AppConst::Version.c_str(), bv::fw::AppConst::BundleVersion);
        return 0;
    }
    if (argc < 2 || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) {
        // Help that was asked for goes to stdout with status 0, while a missing command is an
        // error on stderr. Testing argc first keeps argv[1] from being read when it is absent.
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? kUsageError : 0;
    }
    for (const auto& c : Commands()) {
        // The command gets what follows its name: "brisvane run a --realtime" passes "a" and
        // "--realtime".
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "brisvane: unknown command '%s'\n\n", argv[1]);
    printUsage(stderr);
    return kUsageError;
}
