#pragma once
// A fresh directory under the system temp folder, removed with everything in it on destruction.
#include <filesystem>
#include <string>

namespace bv::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "bv-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_Path; }
    std::string str() const { return m_Path.string(); }
    std::filesystem::path operator/(const std::string& rel) const { return m_Path / rel; }

private:
    std::filesystem::path m_Path;
};

// Whole-file helpers for fixtures.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// The repository root (from BV_SOURCE_DIR, set by CTest) and the build tree.
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

}  // namespace bv::test
