#pragma once
// Raw DEFLATE of single payloads. Connections keep their own streams (wire::Deflater and
// wire::Inflater); these are for one-off use.
#include <string>
#include <string_view>

#include "framework/net/wire/Inflater.h"

namespace bv::fw {

struct ZipUtil {
    static std::string Zip(std::string_view data);
    // Throws std::runtime_error for corrupt data or data inflating past maxOutput.
    static std::string Unzip(std::string_view data, size_t maxOutput = wire::Inflater::kDefaultMaxOutput);
};

}  // namespace bv::fw
