// Any bytes: opening and reading every entry either works or throws PackageError.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/content/PackageReader.h"
#include "engine/io/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = std::make_shared<bv::MemoryStream>(bv::MemoryStream::View({data, size}));
    // Small caps keep each run fast; the checks are the same as with the defaults.
    bv::PackageLimits limits;
    limits.maxRawSize = 1 << 20;
    limits.maxTocSize = 1 << 20;
    try {
        auto reader = bv::PackageReader::Open(stream, limits);
        for (const auto& entry : reader->entries()) {
            try {
                reader->ReadEntry(entry);
            } catch (const bv::PackageError&) {
            }
        }
    } catch (const bv::PackageError&) {
    }
    return 0;
}
