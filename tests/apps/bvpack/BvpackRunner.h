#pragma once
// Runs the built bvpack with arguments and captures its exit status and output, and copies the
// sample game tree so a test can change it.
#include <filesystem>
#include <string>
#include <vector>

namespace bv::test {

struct BvpackResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::filesystem::path BvpackBinary();
BvpackResult RunBvpack(const std::vector<std::string>& args, const std::filesystem::path& scratch);
// Copies tests/apps/bvpack/fixtures/game to dest.
void CopySampleGame(const std::filesystem::path& dest);

}  // namespace bv::test
