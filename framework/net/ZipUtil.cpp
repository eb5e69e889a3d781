/*
 * Compresses or decompresses one whole payload with a stream made for that call, and turns a
 * failed decompression into an exception carrying the inflater's reason.
 */
#include "framework/net/ZipUtil.h"

#include <stdexcept>

#include "framework/net/wire/Deflater.h"

namespace bv::fw {

std::string ZipUtil::Zip(std::string_view data) {
    wire::Deflater deflater;
    std::string out;
    deflater.Deflate(data, out);
    return out;
}

std::string ZipUtil::Unzip(std::string_view data, size_t maxOutput) {
    wire::Inflater inflater(maxOutput);
    std::string out, error;
    if (!inflater.Inflate(data, out, &error)) throw std::runtime_error("ZipUtil.Unzip: " + error);
    return out;
}

}  // namespace bv::fw
