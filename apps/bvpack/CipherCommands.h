#pragma once
// The commands for people debugging content: list a package's entries (also through the
// package cipher) and encipher or decipher single package or script files.
#include <string>
#include <vector>

namespace bv::pack {

class CipherCommands {
public:
    static int Inspect(const std::vector<std::string>& args);
    // encipher: true for encrypt-package, false for decrypt-package.
    static int Package(const std::vector<std::string>& args, bool encipher);
    static int Script(const std::vector<std::string>& args, bool encipher);
};

}  // namespace bv::pack
