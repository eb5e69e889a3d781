// bvpack: the content tool. Builds a game's packages, manifest, files.txt, app package and patch
// folder, and inspects or enciphers single files.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/bvpack/CipherCommands.h"
#include "apps/bvpack/PackBuilder.h"
#include "apps/bvpack/ToolError.h"
#include "engine/core/Log.h"

namespace {

// A raw string, so its line breaks and quotes print as typed. It starts right after the opening
// parenthesis to avoid a blank first line, and a closing parenthesis followed directly by a double
// quote would end it early. It goes out through fputs, so a percent sign needs no escaping.
const char* kHelp = R"(usage: bvpack COMMAND [ARGS]

Commands:
  build GAME_DIR --out OUT [--encrypt none|lua|all] [--previous OLD_INDEX]
        [--bundle-version N] [--key K] [--salt-prefix S] [--allow-no-main]
      Packs GAME_DIR into OUT:
        OUT/app.apk                        app package; assets/ holds every package, files.txt,
                                           StreamingAssets, BuildSettings.json, Scenes/, Resources/
        OUT/patch/<Platform>/files.txt     index for the patch server
        OUT/patch/<Platform>/<N>/...       every file of bundle version N
      One package per directory under GAME_DIR/ResourcesDynamic (named after the directory,
      lower-cased, "/" -> "_", ".unity3d"); script packages lua*.unity3d from GAME_DIR/Lua with
      Name.lua.bytes entries. --encrypt defaults to EncryptMode in GAME_DIR/BuildSettings.json
      (else none): lua enciphers each script entry, all enciphers every package file. Keys come
      from CipherPassPhrase / CipherSaltPrefix in the build settings unless --key / --salt-prefix
      are given. --previous: the files.txt of the last build; a file's version grows only when
      its bytes changed. The bundle version defaults to the previous index's + 1, else 41.
      GAME_DIR/Lua/Main.lua is required unless --allow-no-main is given.

  inspect PACKAGE [--name NAME] [--key K --salt-prefix S | --settings FILE]
      Lists the entries (name, type, stored and raw size, compression). An enciphered package is
      read with the keys and NAME (default: the file name).

  encrypt-package --name PACKAGE_NAME IN OUT [--key K --salt-prefix S | --settings FILE]
  decrypt-package --name PACKAGE_NAME IN OUT [--key K --salt-prefix S | --settings FILE]
      Enciphers or deciphers a whole package file; the package name is part of the key.

  encrypt-script IN OUT [--key K | --settings FILE]
  decrypt-script IN OUT [--key K | --settings FILE]
      Enciphers or deciphers one script file (AES-256-ECB, PKCS#7, key = pass phrase).

Keys are 32 printable ASCII characters. Errors print "bvpack: error: ..." and exit non-zero.
See docs/bvpack.md.
)";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments the help is an error reply: stderr and exit code 2. When it is asked for
    // it goes to stdout with 0, so it can be piped.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kHelp, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    // The handlers get just their own options and operands, without the command's name.
    args.erase(args.begin());
    // Help is looked for at each position before any command runs, so "build game --help" prints
    // the text and builds nothing. This also comes before the command name is checked, so an
    // unknown command followed by --help exits with 0.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
    // Engine log lines (the index parser's, for one) go to stderr with our own messages.
    try {
        // A handler's return value becomes the exit code; what it throws ends up in the catch
        // blocks below.
        if (command == "build") return bv::pack::PackBuilder::Run(args);
        if (command == "inspect") return bv::pack::CipherCommands::Inspect(args);
        // The flag gives the direction: true enciphers, false deciphers. The same holds for Script
        // below.
        if (command == "encrypt-package") return bv::pack::CipherCommands::Package(args, true);
        if (command == "decrypt-package") return bv::pack::CipherCommands::Package(args, false);
        if (command == "encrypt-script") return bv::pack::CipherCommands::Script(args, true);
        if (command == "decrypt-script") return bv::pack::CipherCommands::Script(args, false);
        // Exit code 2 means the command line named no known command; 1 is for a command that
        // threw.
        std::fprintf(stderr, "bvpack: unknown command '%s' (see bvpack --help)\n", command.c_str());
        return 2;
    } catch (const bv::pack::ToolError& e) {
        // The leading newline puts the message on its own line even if a command stopped in the
        // middle of one.
        std::fprintf(stderr, "\nbvpack: error: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        // Other standard exceptions, such as std::bad_alloc, get the same report and exit code
        // instead of ending the program through std::terminate.
        std::fprintf(stderr, "\nbvpack: error: %s\n", e.what());
        return 1;
    }
}
