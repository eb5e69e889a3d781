#pragma once
// A failure the user can act on: printed as "bvpack: error: <message>" with a non-zero exit.
#include <stdexcept>

namespace bv::pack {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace bv::pack
