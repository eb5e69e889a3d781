/*
 * Gathers the two cipher keys from settings and command line, then validates them on demand.
 * Resolve accepts whatever it finds, even nothing, and the require methods are what turn a missing
 * or malformed key into a ToolError, so call them before enciphering.
 */
#include "apps/bvpack/PackKeys.h"

#include "apps/bvpack/CommandLine.h"
#include "apps/bvpack/GameTree.h"
#include "apps/bvpack/ToolError.h"
#include "framework/resources/CipherKeys.h"

namespace bv::pack {

namespace {

// A value that is not a string reads as missing.
std::string FromSettings(const nlohmann::json& settings, const char* name) {
    auto it = settings.find(name);
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Require(const std::string& value, const char* what, const char* source) {
    // Messages give the key's length and its sources but leave out the value.
    if (value.empty()) throw ToolError(std::string("no ") + what + ": give " + source);
    if (!fw::IsValidCipherKey(value))
        throw ToolError(std::string("the ") + what + " must be 32 printable ASCII characters (it has " +
                        std::to_string(value.size()) + " characters" +
                        (value.size() == 32 ? ", not all printable ASCII" : "") + ")");
}

}  // namespace

PackKeys PackKeys::Resolve(const CommandLine& args, const nlohmann::json* settings) {
    PackKeys keys;
    // Declared out here because settings may point to it until the end.
    nlohmann::json fromFile;
    if (auto file = args.value("--settings")) {
        fromFile = ParseJsonFile([&] {
            auto bytes = ReadWholeFile(*file);
            return std::string(bytes.begin(), bytes.end());
        }(), *file);
        if (!fromFile.is_object()) throw ToolError(*file + ": expected a JSON object");
        // The file replaces the caller's settings without merging: a key it lacks stays empty
        // unless an option supplies it.
        settings = &fromFile;
    }
    if (settings) {
        keys.passPhrase = FromSettings(*settings, "CipherPassPhrase");
        keys.saltPrefix = FromSettings(*settings, "CipherSaltPrefix");
    }
    if (auto k = args.value("--key")) keys.passPhrase = *k;
    if (auto s = args.value("--salt-prefix")) keys.saltPrefix = *s;
    return keys;
}

void PackKeys::requirePassPhrase() const {
    Require(passPhrase, "pass phrase", "--key or CipherPassPhrase in the build settings");
}

void PackKeys::requireSaltPrefix() const {
    Require(saltPrefix, "salt prefix", "--salt-prefix or CipherSaltPrefix in the build settings");
}

}  // namespace bv::pack
