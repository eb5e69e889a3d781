/*
 * Checks how zip archives are opened and read: which entry names are accepted, how stored and
 * deflated entries come back, how opened archives are shared, and how bad files are reported. The
 * tests that need a file write it into a temporary directory of their own. Opened archives stay in
 * a cache that outlives a test, so the tests that open one successfully finish with ClearCache.
 * The last test counts on that when it expects no cached archive.
 */
#include <gtest/gtest.h>

#include "engine/io/ZipArchive.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebZipFixture.h"

namespace bv {
namespace {

// A name is refused when it is empty, absolute, contains a backslash, or has an empty, "." or ".."
// part between slashes. "a..b" passes because its dots are inside a longer part.
TEST(ZipArchiveTest, EntryNamesThatCouldEscapeAreRefused) {
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"assets/files.txt", true},   {"assets/lua/a.lua.bytes", true}, {"a..b", true},
        {"", false},                  {"/etc/passwd", false},          {"assets/../secret", false},
        {"../x", false},              {"assets/..", false},            {"assets\\..\\x", false},
        {"assets//x", false},         {"./x", false},                  {"assets/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ZipArchive::IsSafeEntryName(c.name), c.safe) << c.name;
    // The length of 3 keeps the zero byte and the "b" in the string; without it the name would be
    // a plain "a".
    EXPECT_FALSE(ZipArchive::IsSafeEntryName(std::string("a\0b", 3)));
}

TEST(ZipArchiveTest, ReadsStoredAndDeflatedEntries) {
    test::TempDir dir;
    std::string big(300000, '\0');
    // The bytes run 0, 138, 25 and so on, repeating every 251, so deflate has something to shrink
    // and a misplaced block shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
    for (bool store : {true, false}) {
        std::string path = (dir / (store ? "stored.zip" : "deflated.zip")).string();
        test::MakeZip(path, {{"assets/files.txt", "41\n"}, {"assets/big.bin", big}, {"assets/empty", ""}}, store);
        std::string error;
        auto archive = ZipArchive::Open(path, &error);
        ASSERT_TRUE(archive) << error;
        EXPECT_TRUE(archive->contains("assets/files.txt"));
        EXPECT_FALSE(archive->contains("files.txt"));
        EXPECT_EQ(archive->entrySize("assets/big.bin"), static_cast<int64_t>(big.size()));
        EXPECT_EQ(archive->entrySize("assets/missing"), -1);
        std::string out;
        ASSERT_TRUE(archive->readEntry("assets/big.bin", out, &error)) << error;
        EXPECT_EQ(out, big);
        // `out` still holds the 300000 bytes of the read before, so an empty entry has to clear
        // it.
        ASSERT_TRUE(archive->readEntry("assets/empty", out, &error)) << error;
        EXPECT_EQ(out, "");
        EXPECT_FALSE(archive->readEntry("assets/missing", out, &error));
        EXPECT_NE(error.find("assets/missing"), std::string::npos);
    }
    ZipArchive::ClearCache();
}

TEST(ZipArchiveTest, CacheSharesOneHandleAndReopensARewrittenFile) {
    test::TempDir dir;
    std::string path = (dir / "app.zip").string();
    test::MakeZip(path, {{"assets/v.txt", "one"}});
    auto first = ZipArchive::Open(path);
    ASSERT_TRUE(first);
    // Compares the handles, not the contents: the second open must return the very same archive.
    EXPECT_EQ(ZipArchive::Open(path), first);

    // An open reader keeps the old archive usable after the file is replaced.
    auto reader = first->openEntry("assets/v.txt");
    ASSERT_TRUE(reader);
    test::MakeZip(path, {{"assets/v.txt", "second version"}});
    auto second = ZipArchive::Open(path);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    std::string out;
    ASSERT_TRUE(second->readEntry("assets/v.txt", out));
    EXPECT_EQ(out, "second version");
    char buf[16];
    // "one" has 3 bytes and "second version" has 14, and both fit the buffer, so the count tells
    // which archive answered.
    EXPECT_EQ(reader->read(buf, sizeof buf), 3);

    ZipArchive::ClearCache();
    EXPECT_EQ(ZipArchive::CachedCount(), 0u);
}

TEST(ZipArchiveTest, MissingOrDamagedFilesAreErrors) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(ZipArchive::Open((dir / "none.zip").string(), &error));
    EXPECT_NE(error.find("none.zip"), std::string::npos);

    test::WriteFile(dir / "junk.zip", "this is not a zip file at all");
    EXPECT_FALSE(ZipArchive::Open((dir / "junk.zip").string(), &error));
    EXPECT_FALSE(error.empty());

    // A zip cut in half loses its central directory.
    std::string path = (dir / "cut.zip").string();
    // Stored, not deflated, so the 5000 bytes keep their size and the cut falls inside the entry's
    // data.
    test::MakeZip(path, {{"assets/a", std::string(5000, 'a')}}, true);
    std::string bytes = test::ReadFile(path);
    test::WriteFile(path, bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(ZipArchive::Open(path, &error));
    // A failed open must leave nothing in the cache.
    EXPECT_EQ(ZipArchive::CachedCount(), 0u);
}

}  // namespace
}  // namespace bv
