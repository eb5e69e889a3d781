#pragma once
// One planned transfer of the update pipeline: an index entry fetched from url into output.
#include <cstdint>
#include <string>

namespace bv::fw {

struct UpdateTask {
    std::string name;    // the index entry name
    std::string url;     // source: the patch server, or the package directory for unpacks
    std::string output;  // destination file path in the update directory
    int size = 0;        // bytes, from the index
    // MD5 the file must have before it takes the output name; empty = not checked (unpacks).
    std::string hash;
};

}  // namespace bv::fw
