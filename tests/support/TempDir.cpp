/*
 * Gives tests scratch directories, whole-file binary reads and writes, and source and build tree
 * paths that environment variables can override.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace bv::test {

TempDir::TempDir(const std::string& prefix) {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto candidate = base / (prefix + "-" + std::to_string(rd()));
        std::error_code ec;
        // An existing name makes this return false, so a directory left by another run is never
        // adopted; the loop draws a new number, up to 100 times.
        if (std::filesystem::create_directory(candidate, ec)) {
            m_Path = candidate;
            return;
        }
    }
    throw std::runtime_error("TempDir: cannot create a directory under " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the test program.
    std::filesystem::remove_all(m_Path, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // A bare file name has no parent to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("WriteFile: cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("ReadFile: cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path SourceDir() {
    // The compiled-in path applies only when the variable is unset; an empty value yields an empty
    // path.
    if (const char* dir = std::getenv("BV_SOURCE_DIR")) return dir;
    return BV_DEFAULT_SOURCE_DIR;
}

std::filesystem::path BinaryDir() {
    if (const char* dir = std::getenv("BV_BINARY_DIR")) return dir;
    return BV_DEFAULT_BINARY_DIR;
}

}  // namespace bv::test
