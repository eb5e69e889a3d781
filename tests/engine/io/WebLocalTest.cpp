/*
 * Runs web requests against local sources, plain files and entries in a zip package, through the
 * same request interface as network downloads. WebUrl::Parse first sorts a URL into network, file,
 * jar or invalid. A local request then completes during later polls, reports 200 or 404 like a
 * server, and can deliver its body to memory or to a file. Most tests pump the requests by hand,
 * and the last one lets the engine's frame loop do it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/io/WebRequest.h"
#include "engine/io/ZipArchive.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebPump.h"
#include "tests/support/WebZipFixture.h"

namespace bv {
namespace {

// Values stay within 0 to 252 and repeat after 253 bytes. Seed 7 starts 7, 138, 16, since 262 + 7
// = 269 wraps to 16.
std::string Pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed) % 253);
    return s;
}

// Scheme names match in any letter case. For files, extra leading slashes shrink to one and a
// localhost host is dropped, while a drive path such as c:/ gets no slash in front. A jar URL is
// split at "!/", so the entry name has no leading slash, and an entry that climbs with ".." makes
// the whole URL invalid.
TEST(WebUrlTest, SplitsSchemesAndPaths) {
    struct Case {
        const char* url;
        WebUrlKind kind;
        const char* path;
        const char* entry;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/Android/files.txt", WebUrlKind::Network, "", ""},
        {"HTTPS://example.test/x", WebUrlKind::Network, "", ""},
        {"file:///data/u/assets/files.txt", WebUrlKind::File, "/data/u/assets/files.txt", ""},
        {"file:////data/u/files.txt", WebUrlKind::File, "/data/u/files.txt", ""},
        {"file://localhost/tmp/a", WebUrlKind::File, "/tmp/a", ""},
        {"file://c:/brisvane/assets/files.txt", WebUrlKind::File, "c:/brisvane/assets/files.txt", ""},
        {"jar:file:///d/base.apk!/assets/files.txt", WebUrlKind::Jar, "/d/base.apk", "assets/files.txt"},
        {"jar:file:///d/base.apk!/assets/../../etc/passwd", WebUrlKind::Invalid, "", ""},
        {"jar:file:///d/base.apk", WebUrlKind::Invalid, "", ""},
        {"ftp://host/file", WebUrlKind::Invalid, "", ""},
        {"", WebUrlKind::Invalid, "", ""},
    };
    for (const auto& c : cases) {
        WebUrl url = WebUrl::Parse(c.url);
        EXPECT_EQ(url.kind, c.kind) << c.url;
        // An invalid URL has to explain itself in error. Its path and entry are not compared.
        if (c.kind == WebUrlKind::Invalid) {
            EXPECT_FALSE(url.error.empty()) << c.url;
            continue;
        }
        EXPECT_EQ(url.path, c.path) << c.url;
        EXPECT_EQ(url.entry, c.entry) << c.url;
    }
}

TEST(WebLocalTest, FileUrlsReadTheFileInAnySpelling) {
    test::TempDir dir;
    std::string body = "41\nlua_game.unity3d|3|0123456789abcdef0123456789abcdef|20480|0\n";
    test::WriteFile(dir / "files.txt", body);
    const std::string path = (dir / "files.txt").string();
    // The path is absolute and brings its own slash, so these URLs have three slashes, four
    // slashes, and a host name before the path.
    for (std::string url : {"file://" + path, "file:///" + path, "file://localhost" + path}) {
        auto request = WebRequest::Get(url);
        auto op = request->send();
        // Because send does not finish the work at once, a caller still has time to attach a
        // completion callback, just as with a network request.
        EXPECT_FALSE(request->isDone()) << "local reads finish in a later poll";
        ASSERT_TRUE(test::PumpUntilDone(*request)) << url;
        EXPECT_TRUE(request->succeeded()) << url << ": " << request->error();
        // No server is involved. The request supplies the code itself so that callers can handle
        // local and remote sources alike.
        EXPECT_EQ(request->responseCode(), 200);
        EXPECT_EQ(request->text(), body);
        EXPECT_TRUE(op->isDone());
        EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    }
}

TEST(WebLocalTest, MissingLocalSourcesFailLikeA404) {
    test::TempDir dir;
    std::string zipPath = (dir / "app.apk").string();
    test::MakeZip(zipPath, {{"assets/files.txt", "41\n"}});
    // A directory exists but has no content to read, so it has to fail in the same way as an
    // absent file.
    std::filesystem::create_directories(dir / "adir");
    struct Case {
        std::string url;
        std::string errorMentions;
    };
    // The last two cases differ in what is missing: an entry in a good package, or the package
    // itself. The error has to name the missing one.
    const Case cases[] = {
        {"file://" + (dir / "nope.txt").string(), "nope.txt"},
        {"file://" + (dir / "adir").string(), "adir"},
        {"jar:file://" + zipPath + "!/assets/missing.txt", "assets/missing.txt"},
        {"jar:file://" + (dir / "none.apk").string() + "!/assets/files.txt", "none.apk"},
    };
    for (const auto& c : cases) {
        auto request = WebRequest::Get(c.url);
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request)) << c.url;
        EXPECT_EQ(request->responseCode(), 404) << c.url;
        EXPECT_EQ(request->result(), WebRequestResult::ProtocolError) << c.url;
        EXPECT_NE(request->error().find(c.errorMentions), std::string::npos) << request->error();
        EXPECT_TRUE(request->text().empty());
    }
    // The cache is cleared while the package file still exists, before the temporary directory
    // goes away and so that later tests start without this archive.
    ZipArchive::ClearCache();
}

TEST(WebLocalTest, JarUrlsReadAppPackageEntries) {
    test::TempDir dir;
    std::string zipPath = (dir / "base.apk").string();
    // At 3 MiB the entry needs several polls, which is what makes the partial progress below
    // observable.
    std::string big = Pattern(3 << 20, 7);  // larger than one poll's share
    test::MakeZip(zipPath, {{"assets/files.txt", "41\n"}, {"assets/lua_game.unity3d", big}, {"secret", "s"}});
    std::string base = "jar:file://" + zipPath + "!/assets/";

    auto index = WebRequest::Get(base + "files.txt");
    index->send();
    ASSERT_TRUE(test::PumpUntilDone(*index));
    EXPECT_TRUE(index->succeeded()) << index->error();
    EXPECT_EQ(index->text(), "41\n");

    auto package = WebRequest::Get(base + "lua_game.unity3d");
    package->send();
    std::vector<float> seen;
    // The condition doubles as a sampler. It records the progress before testing isDone, so the
    // final value is recorded too.
    ASSERT_TRUE(test::PumpWeb([&] {
        seen.push_back(package->progress());
        return package->isDone();
    }));
    EXPECT_TRUE(package->succeeded()) << package->error();
    EXPECT_EQ(package->text(), big);
    // Progress may stand still between polls but must not go backwards.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }))
        << "a multi-megabyte entry reports partial progress";

    // The package does hold an entry called secret, so resolving the ".." would find it. The
    // request has to fail without returning any of its bytes.
    auto escape = WebRequest::Get("jar:file://" + zipPath + "!/assets/../secret");
    escape->send();
    ASSERT_TRUE(test::PumpUntilDone(*escape));
    EXPECT_FALSE(escape->succeeded());
    EXPECT_TRUE(escape->text().empty());
    ZipArchive::ClearCache();
}

TEST(WebLocalTest, LocalFilesDownloadIntoFiles) {
    // The unpack step: shipped packages copied out of the app package into the update directory.
    test::TempDir dir;
    std::string zipPath = (dir / "base.apk").string();
    std::string payload = Pattern(2500000, 3);
    test::MakeZip(zipPath, {{"assets/a.unity3d", payload}});
    test::WriteFile(dir / "plain.bin", payload);
    const std::string urls[] = {"jar:file://" + zipPath + "!/assets/a.unity3d",
                                "file://" + (dir / "plain.bin").string()};
    for (const auto& url : urls) {
        auto target = dir / "update/assets/a.unity3d";
        // Both URLs write to the same target, so the first result is removed to prove that the
        // second request wrote its own. In the first round the directory is not there yet, and the
        // download has to create it.
        std::filesystem::remove(target);
        auto request = WebRequest::Get(url);
        request->setDownloadFile(target.string());
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request));
        EXPECT_TRUE(request->succeeded()) << request->error();
        EXPECT_TRUE(request->text().empty()) << "the body went to the file, not to memory";
        EXPECT_EQ(test::ReadFile(target), payload);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1)
            << "no temporary file is left beside the target";
    }
    ZipArchive::ClearCache();
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// Nothing here pumps the requests directly, so completion shows that running frames is enough. The
// request is declared after the engine and is therefore destroyed before it in each round.
TEST(WebLocalTest, TheEngineFrameLoopDrivesRequests) {
    test::TempDir dir;
    test::WriteFile(dir / "files.txt", "41\n");
    for (int round = 0; round < 2; ++round) {  // a fresh engine attaches again
        Engine engine;
        auto request = WebRequest::Get("file://" + (dir / "files.txt").string());
        auto op = request->send();
        // The start value of -1 cannot be a frame number, so a result of 0 or more proves that the
        // callback ran and could read the engine's time.
        int frameSeen = -1;
        op->onCompleted([&](AsyncOperation&) { frameSeen = engine.time().frameCount; });
        ASSERT_TRUE(engine.runUntil([&] { return op->isDone(); }, 10)) << "round " << round;
        EXPECT_EQ(request->text(), "41\n");
        EXPECT_GE(frameSeen, 0);
    }
}

}  // namespace
}  // namespace bv
