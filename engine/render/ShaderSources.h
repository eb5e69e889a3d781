#pragma once
// GLSL sources by shader name, from shader assets or code, for the renderer to compile. Kept
// apart from the device so content can hand sources over without a graphics context.
#include <cstdint>
#include <string>

namespace bv {

struct ShaderSources {
    struct Entry {
        std::string text;
        uint64_t version = 0;  // bumped when a source is replaced
    };
    // Adds or replaces a source (an empty text removes it).
    static void Register(const std::string& name, std::string text);
    // Null when no source of that name was registered.
    static const Entry* Find(const std::string& name);
};

}  // namespace bv
