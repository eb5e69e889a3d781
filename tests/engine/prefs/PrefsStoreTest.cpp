/*
 * Exercises the settings store directly and through the PlayerPrefs facade, using a temporary
 * directory wherever a test touches the disk. The usual path is to write through one store,
 * destroy or close it, then open another on the same path, so that the second can only know what
 * reached the file. Other tests open paths that cannot serve as a database and check that the
 * failure is logged while reads and writes go on in memory. The facade's static calls share one
 * store, so the tests that use it close it before they end.
 */
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

using test::TempDir;

std::string DbPath(const TempDir& dir) { return (dir / "prefs.db").string(); }

TEST(PrefsStore, ValuesSurviveReopenWithTheirTypes) {
    TempDir dir;
    // The explicit length keeps the NUL and the b; built from the literal alone the string would
    // stop at "a".
    const std::string withNul("a\0b", 3);
    {
        // The inner scope destroys this store before the second one opens. No save() is called, so
        // the values must reach the file without it.
        PrefsStore prefs(DbPath(dir));
        ASSERT_TRUE(prefs.isPersistent());
        prefs.setString("Language", "English");
        prefs.setString("unicode", "\xe4\xb8\xad\xe6\x96\x87");
        prefs.setString(withNul, withNul);
        prefs.setString("", "empty key");
        prefs.setInt("TA_42_tutorial", 1);
        prefs.setInt("min", INT32_MIN);
        prefs.setFloat("volume", 0.75f);
        prefs.setFloat("nan", std::nanf(""));
        // Setting a key again with another type replaces the old value, so the later getInt finds
        // no int and returns its default, -1.
        prefs.setInt("retyped", 5);
        prefs.setString("retyped", "now text");
    }
    PrefsStore prefs(DbPath(dir));
    ASSERT_TRUE(prefs.isPersistent());
    EXPECT_EQ(prefs.getString("Language"), "English");
    EXPECT_EQ(prefs.getString("unicode"), "\xe4\xb8\xad\xe6\x96\x87");
    EXPECT_EQ(prefs.getString(withNul), withNul);
    EXPECT_EQ(prefs.getString(""), "empty key");
    EXPECT_EQ(prefs.getInt("TA_42_tutorial"), 1);
    EXPECT_EQ(prefs.getInt("min"), INT32_MIN);
    EXPECT_FLOAT_EQ(prefs.getFloat("volume"), 0.75f);
    // NaN compares unequal even to itself, hence isnan. The default of 1.0 shows that the value
    // was really stored.
    EXPECT_TRUE(std::isnan(prefs.getFloat("nan", 1.0f)));
    EXPECT_EQ(prefs.getString("retyped"), "now text");
    EXPECT_EQ(prefs.getInt("retyped", -1), -1);
    // Ten set calls were made, but "retyped" was set twice and counts as one key, which leaves
    // nine.
    EXPECT_EQ(prefs.size(), 9u);
}

TEST(PrefsStore, ReadingAnotherTypeGivesTheDefault) {
    PrefsStore prefs;
    // The text looks like a number on purpose: a store that converted between types would answer
    // getInt with 12 instead of the default.
    prefs.setString("s", "12");
    prefs.setInt("i", 12);
    prefs.setFloat("f", 12.0f);
    struct Case {
        const char* key;
        bool asString, asInt, asFloat;  // which reads see the stored value
    };
    for (const Case& c : {Case{"s", true, false, false}, Case{"i", false, true, false},
                          Case{"f", false, false, true}, Case{"missing", false, false, false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs.getString(c.key, "def"), c.asString ? "12" : "def");
        EXPECT_EQ(prefs.getInt(c.key, -7), c.asInt ? 12 : -7);
        EXPECT_EQ(prefs.getFloat(c.key, -7.5f), c.asFloat ? 12.0f : -7.5f);
        EXPECT_EQ(prefs.hasKey(c.key), c.asString || c.asInt || c.asFloat);
    }
}

TEST(PrefsStore, DeletionsReachTheFile) {
    TempDir dir;
    {
        PrefsStore prefs(DbPath(dir));
        prefs.setInt("a", 1);
        prefs.setInt("b", 2);
        prefs.deleteKey("a");
        // Deleting a key that does not exist must neither fail nor disturb the others.
        prefs.deleteKey("never set");
    }
    {
        PrefsStore prefs(DbPath(dir));
        EXPECT_FALSE(prefs.hasKey("a"));
        EXPECT_EQ(prefs.getInt("b"), 2);
        prefs.deleteAll();
        // Written after deleteAll on the same open store, so the final size of 1 shows both that
        // the clearing was stored and that it did not swallow later writes.
        prefs.setString("after", "x");
    }
    PrefsStore prefs(DbPath(dir));
    EXPECT_FALSE(prefs.hasKey("b"));
    EXPECT_EQ(prefs.getString("after"), "x");
    EXPECT_EQ(prefs.size(), 1u);
}

TEST(PrefsStore, SaveFoldsTheLogIntoTheMainFile) {
    TempDir dir;
    PrefsStore prefs(DbPath(dir));
    for (int i = 0; i < 50; ++i) prefs.setInt("k" + std::to_string(i), i);
    // The store stays open while only prefs.db is copied, so any value still held in the side log
    // would be absent from the copy.
    ASSERT_TRUE(prefs.save());
    // After a full checkpoint the main file alone holds every value.
    std::filesystem::copy_file(DbPath(dir), dir / "copy.db");
    PrefsStore copy((dir / "copy.db").string());
    ASSERT_TRUE(copy.isPersistent());
    EXPECT_EQ(copy.getInt("k49", -1), 49);
    EXPECT_EQ(copy.size(), 50u);

    // A store built without a path has no file to save to, so save() reports false.
    PrefsStore memory;
    EXPECT_FALSE(memory.save());
}

TEST(PrefsStore, CorruptFileIsLoggedLeftAloneAndMemoryStillWorks) {
    TempDir dir;
    const std::string garbage(4096, 'x');
    test::WriteFile(DbPath(dir), garbage);
    // Capture has to begin before the constructor runs, because the error is logged while opening.
    auto log = LogCapture::Start();
    PrefsStore prefs(DbPath(dir));
    EXPECT_FALSE(prefs.isPersistent());
    EXPECT_TRUE(log->contains(LogType::Error, "PlayerPrefs: cannot open"));
    EXPECT_TRUE(log->contains(LogType::Error, DbPath(dir)));
    prefs.setString("Language", "French");
    EXPECT_EQ(prefs.getString("Language"), "French");
    // The unreadable file must keep its exact bytes: the store may not recreate it or write the
    // new setting into it.
    EXPECT_EQ(test::ReadFile(DbPath(dir)), garbage);
}

TEST(PrefsStore, UnopenablePathIsLoggedAndMemoryStillWorks) {
    TempDir dir;
    // A regular file used as a parent directory makes the path impossible even for root, which
    // permission bits would not.
    test::WriteFile(dir / "plain-file", "not a directory");
    auto log = LogCapture::Start();
    EXPECT_FALSE(PlayerPrefs::Open((dir / "plain-file" / "sub").string()));
    EXPECT_EQ(log->count(LogType::Error), 1u);
    PlayerPrefs::SetInt("x", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 3);
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::Close();
}

TEST(PrefsStore, ReadOnlyFileKeepsItsValuesAndChangesStayInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    TempDir dir;
    {
        PrefsStore prefs(DbPath(dir));
        prefs.setString("Language", "German");
        prefs.save();
    }
    // The side files go while the directory is still writable, since removing an entry needs write
    // permission on its directory. save() has already moved the value into the main file.
    std::filesystem::remove(DbPath(dir) + "-wal");
    std::filesystem::remove(DbPath(dir) + "-shm");
    chmod(DbPath(dir).c_str(), 0444);
    chmod(dir.str().c_str(), 0555);
    auto log = LogCapture::Start();
    {
        PrefsStore prefs(DbPath(dir));
        EXPECT_FALSE(prefs.isPersistent());
        EXPECT_EQ(prefs.getString("Language"), "German");
        prefs.setString("Language", "Thai");
        EXPECT_EQ(prefs.getString("Language"), "Thai");
    }
    EXPECT_GE(log->count(LogType::Error), 1u);
    // Entries of a read-only directory cannot be deleted, so write permission returns before the
    // temporary directory is cleaned up.
    chmod(dir.str().c_str(), 0755);
}

TEST(PlayerPrefs, FacadeWorksInMemoryUntilOpenedAndThenOnTheFile) {
    TempDir dir;
    // The facade's state outlives a single test, so closing first gives a known starting point.
    PlayerPrefs::Close();
    PlayerPrefs::SetString("Language", "memory");
    EXPECT_EQ(PlayerPrefs::GetString("Language"), "memory");

    ASSERT_TRUE(PlayerPrefs::Open(dir.str()));
    EXPECT_FALSE(PlayerPrefs::HasKey("Language"));  // a new store, not the memory one
    PlayerPrefs::SetString("Language", "Spanish");
    PlayerPrefs::SetFloat("f", 1.5f);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir.str()));
    EXPECT_TRUE(std::filesystem::exists(dir / PlayerPrefs::FILE_NAME));
    EXPECT_EQ(PlayerPrefs::GetString("Language"), "Spanish");
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("f"));
    PlayerPrefs::Close();
}

}  // namespace
}  // namespace bv
