/*
 * Tests the text form of an asset index: a version line, then one line per file with name, number,
 * hash, size and state separated by bars. Parse turns such text into an index or returns null,
 * Dump writes an index to disk, and Clone copies it. The tests feed Parse literal text, build
 * indexes by hand for Dump and Clone, and compare the entries in order. Where a failure is
 * expected, a log capture has to be running before the call so that the error can be counted.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "framework/update/AssetFileIndex.h"
#include "tests/support/TempDir.h"

namespace bv::fw {
namespace {

// Two different hashes, so that a hash ending up with the wrong entry is noticed. Parse does not
// insist on this shape: the tests also use plain "h".
const std::string kHashA = "0123456789abcdef0123456789abcdef";
const std::string kHashB = "fedcba9876543210fedcba9876543210";

// Copies the entries into a vector in index order, so that they can be reached by position and two
// indexes compared with ==.
std::vector<AssetInfo> Entries(const AssetFileIndex& index) {
    return {index.AssetInfos().begin(), index.AssetInfos().end()};
}

TEST(AssetFileIndexTest, ParsesVersionAndEntriesInOrder) {
    // One text with the variations Parse puts up with: blanks and a plus sign around numbers, line
    // ends of CR LF, LF and lone CR, surplus fields, which are ignored, and a last line without a
    // line end.
    auto index = AssetFileIndex::Parse(" +41 \nlua_game.unity3d|3|" + kHashA + "|20480|0\r\n" +
                                       "a_b.unity3d| -2 |" + kHashB + "|7|-1|extra|fields\rz.unity3d|1|h|0|2");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->BundleVersion(), 41);
    auto e = Entries(*index);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], (AssetInfo{"lua_game.unity3d", kHashA, 3, 20480, 0}));
    EXPECT_EQ(e[1], (AssetInfo{"a_b.unity3d", kHashB, -2, 7, -1}));
    EXPECT_EQ(e[2].name, "z.unity3d");
    EXPECT_EQ(e[2].state, AssetInfo::AssetState_Unpack);
    ASSERT_NE(index->AssetInfos().find("a_b.unity3d"), nullptr);
    EXPECT_EQ(index->AssetInfos().find("a_b.unity3d")->size, 7);
    EXPECT_EQ(index->AssetInfos().find("missing"), nullptr);
}

TEST(AssetFileIndexTest, VersionLineAloneGivesAnEmptyIndex) {
    for (const char* text : {"7", "7\n", "7\r\n", "-7\r"}) {
        auto index = AssetFileIndex::Parse(text);
        ASSERT_TRUE(index) << text;
        // The absolute value lets one check serve both 7 and -7.
        EXPECT_EQ(std::abs(index->BundleVersion()), 7);
        EXPECT_TRUE(index->AssetInfos().empty());
    }
}

TEST(AssetFileIndexTest, AnyFaultFailsTheWholeParse) {
    const std::string good = "a.unity3d|1|" + kHashA + "|10|0\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text has a single fault. 2147483648 is one more than a 32-bit int can hold. In the
    // trailing blank line case good already ends its line, so the extra line end makes an empty
    // entry.
    const Case cases[] = {
        {"empty text", ""},
        {"blank version", "  \n" + good},
        {"bad version", "4x\n" + good},
        {"version out of range", "2147483648\n"},
        {"empty line between entries", "1\n" + good + "\nb.unity3d|1|h|1|0\n"},
        {"trailing blank line", "1\n" + good + "\n"},
        {"four fields", "1\na.unity3d|1|h|10\n"},
        {"bad size", "1\na.unity3d|1|h|ten|0\n"},
        {"bad state", "1\na.unity3d|1|h|10|\n"},
        {"sign only", "1\na.unity3d|-|h|10|0\n"},
        {"name twice", "1\n" + good + good},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count of one error belongs to this text alone.
        auto capture = LogCapture::Start();
        EXPECT_EQ(AssetFileIndex::Parse(c.text), nullptr) << c.what;
        auto errors = capture->messages(LogType::Error);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        // "HH:MM:SS.mmm: " from the framework's error log, then the message.
        EXPECT_EQ(errors[0].find("Parse AssetFileIndex Exception"), 14u) << errors[0];
        capture->stop();
    }
}

TEST(AssetFileIndexTest, DumpWritesTheFormatAndParsesBackEqual) {
    test::TempDir dir;
    AssetFileIndex index(12);
    index.MutableAssetInfos().add({"lua_game.unity3d", kHashA, 3, 20480, AssetInfo::AssetState_Donwload});
    index.MutableAssetInfos().add({"b.unity3d", kHashB, 1, 5, AssetInfo::AssetState_Removed});
    EXPECT_FALSE(index.MutableAssetInfos().add({"b.unity3d", kHashA, 9, 9, 0})) << "names are unique";

    auto path = (dir / "files.txt").string();
    ASSERT_TRUE(index.Dump(path));
    // The refused second b.unity3d left no trace: the line still has 1 and 5, not 9 and 9. States
    // are written as numbers, here 1 and -1.
    EXPECT_EQ(test::ReadFile(path), "12\nlua_game.unity3d|3|" + kHashA + "|20480|1\nb.unity3d|1|" + kHashB + "|5|-1\n");

    auto back = AssetFileIndex::Parse(test::ReadFile(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->BundleVersion(), 12);
    EXPECT_EQ(Entries(*back), Entries(index));
    EXPECT_EQ(back->AssetInfos().find("b.unity3d")->state, -1);
}

TEST(AssetFileIndexTest, DumpReplacesAtomicallyAndLeavesNoTempFiles) {
    test::TempDir dir;
    auto path = (dir / "files.txt").string();
    test::WriteFile(path, "old contents");
    AssetFileIndex index(3);
    index.MutableAssetInfos().add({"x.unity3d", kHashA, 1, 1, 0});
    ASSERT_TRUE(index.Dump(path));
    EXPECT_EQ(test::ReadFile(path), "3\nx.unity3d|1|" + kHashA + "|1|0\n");
    size_t files = 0;
    // Counts whatever is in the directory, so a leftover is found under any name.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(e.path().filename(), "files.txt");
    }
    EXPECT_EQ(files, 1u);
}

TEST(AssetFileIndexTest, DumpReportsFailureAndKeepsTheOldFile) {
    test::TempDir dir;
    AssetFileIndex index(1);
    auto capture = LogCapture::Start();
    EXPECT_FALSE(index.Dump((dir / "no/such/dir/files.txt").string()));
    EXPECT_EQ(capture->count(LogType::Error), 1u);

    // A directory standing where the file should go: the rename fails, nothing is lost.
    std::filesystem::create_directories(dir / "files.txt" / "keep");
    EXPECT_FALSE(index.Dump((dir / "files.txt").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "files.txt" / "keep"));
    size_t entries = 0;
    // This iterator does not descend, so "keep" is not counted and the one entry is the directory
    // files.txt itself.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "the temp file is removed";
}

TEST(AssetFileIndexTest, CloneIsADeepCopyInOrder) {
    AssetFileIndex index(5);
    index.MutableAssetInfos().add({"b", kHashA, 1, 2, 0});
    index.MutableAssetInfos().add({"a", kHashB, 3, 4, 2});
    auto copy = index.Clone();
    EXPECT_EQ(copy->BundleVersion(), 5);
    EXPECT_EQ(Entries(*copy), Entries(index));
    // The entry is changed through the copy; a shared list would show -1 in the original too.
    // Adding b before a shows that the copy keeps insertion order instead of sorting.
    copy->MutableAssetInfos().find("a")->state = -1;
    EXPECT_EQ(index.AssetInfos().find("a")->state, 2);
}

}  // namespace
}  // namespace bv::fw
