/*
 * Decodes the stored PNG and walks its raw bytes and the frame's side by side, one pixel at a
 * time. The update branch returns before any golden is opened, so a refresh works even when none
 * exists yet. After it each check guards the next: the file opens, it decodes, the sizes agree,
 * and only then are pixels compared. The frame is written out on a size mismatch or on differing
 * pixels, but not when the golden is missing or does not decode.
 */
#include "GoldenImage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/Texture2D.h"
#include "tests/support/TempDir.h"

namespace bv::test {

namespace {

std::filesystem::path GoldenPath(const std::string& name) {
    return SourceDir() / "tests/engine/render/golden" / (name + ".png");
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

::testing::AssertionResult MatchesGolden(const Texture2D& frame, const std::string& name, int tolerance) {
    const auto path = GoldenPath(name);
    const char* update = std::getenv("BV_UPDATE_GOLDENS");
    // Only the exact value "1" refreshes; "0" or "true" falls through to the comparison.
    if (update && std::strcmp(update, "1") == 0) {
        if (!WriteBytes(path, frame.EncodeToPNG())) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "golden refreshed: " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "no golden image " << path
                                             << " (run scripts/refresh-goldens to make it)";
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto golden = Texture2D::DecodePNG(bytes, name, &error);
    if (!golden) return ::testing::AssertionFailure() << "golden " << path << " does not decode: " << error;
    const auto actualPath = BinaryDir() / "golden-actual" / (name + ".actual.png");
    // The loop below reads both arrays at the same offset, so equal dimensions come first.
    if (golden->width() != frame.width() || golden->height() != frame.height()) {
        WriteBytes(actualPath, frame.EncodeToPNG());
        return ::testing::AssertionFailure() << "size " << frame.width() << "x" << frame.height() << " but golden is "
                                             << golden->width() << "x" << golden->height() << "; frame in " << actualPath;
    }
    auto a = frame.GetRawTextureData();
    auto b = golden->GetRawTextureData();
    size_t bad = 0;
    int worst = 0;
    size_t firstBad = 0;
    // A pixel's difference is its largest channel difference: (10, 20, 30, 255) against (10, 23,
    // 29, 255) gives 3, which is one bad pixel at a tolerance of 2.
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
        if (d > tolerance) {
            // A pixel index, split into x and y by the width below: at 256 pixels wide, 515 is
            // x=3, y=2.
            if (!bad) firstBad = i / 4;
            ++bad;
        }
        worst = std::max(worst, d);
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    WriteBytes(actualPath, frame.EncodeToPNG());
    return ::testing::AssertionFailure() << bad << " pixels differ from " << path << " by more than " << tolerance
                                         << " (worst " << worst << ", first at x=" << firstBad % size_t(frame.width())
                                         << " y=" << firstBad / size_t(frame.width()) << "); frame in " << actualPath;
}

}  // namespace bv::test
