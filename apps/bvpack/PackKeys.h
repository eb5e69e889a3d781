#pragma once
// The pass phrase and salt prefix bvpack enciphers with: from the build settings
// (CipherPassPhrase, CipherSaltPrefix), overridden by --key and --salt-prefix. Checked only
// when a command needs them, and never printed.
#include <string>

#include <nlohmann/json.hpp>

namespace bv::pack {

class CommandLine;

struct PackKeys {
    std::string passPhrase;
    std::string saltPrefix;

    // settings may be null; --settings FILE on the command line is read when given.
    static PackKeys Resolve(const CommandLine& args, const nlohmann::json* settings);
    // Throw ToolError unless the value is 32 printable ASCII characters.
    void requirePassPhrase() const;
    void requireSaltPrefix() const;
};

}  // namespace bv::pack
