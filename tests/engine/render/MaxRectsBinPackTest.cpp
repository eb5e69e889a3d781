/*
 * Checks the packer that lays rectangles out on a page: where it places them, what it refuses, how
 * it grows and whether its free list stays correct. Fixed cases compare exact coordinates and list
 * order, so a change in tie-breaking shows up as a failure. Seeded random runs check general
 * rules, such as placed rectangles staying apart. The last test writes random scenarios as text
 * commands, feeds them to a separate Python reference and compares the two outputs line by line.
 * Insert reports refusal with a default RectInt, so loops here test the returned width for 0.
 */
#include "engine/render/MaxRectsBinPack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace bv {
namespace {

using Rects = std::vector<RectInt>;

// Returns a copy, so a list taken before a call can be compared with the list after it.
Rects FreeList(const MaxRectsBinPack& bin) { return bin.freeRectangles(); }

// Gives "x y width height", for example "0 256 128 128". The comparison with the reference relies
// on this exact format.
std::string Str(const RectInt& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

TEST(MaxRectsBinPack, SkillsPageDoublesAndKeepsFirstSprites) {
    MaxRectsBinPack bin(256, 256);
    Rects placed;
    // Four 128 squares fill the 256 page exactly, so the free list ends empty and a fifth has
    // nowhere to go.
    for (int i = 0; i < 4; ++i) placed.push_back(bin.Insert(128, 128));
    EXPECT_EQ(placed, (Rects{{0, 0, 128, 128}, {0, 128, 128, 128}, {128, 0, 128, 128}, {128, 128, 128, 128}}));
    EXPECT_TRUE(bin.freeRectangles().empty());
    EXPECT_EQ(bin.Insert(128, 128), RectInt{});

    ASSERT_TRUE(bin.ResetSize(512, 512));
    EXPECT_EQ(bin.binWidth(), 512);
    EXPECT_EQ(bin.binHeight(), 512);
    // The free rectangles are each as large as possible and may overlap: the upper strip and the
    // right strip share the square from 256 to 512 on both axes.
    EXPECT_EQ(FreeList(bin), (Rects{{0, 256, 512, 256}, {256, 0, 256, 512}}));
    EXPECT_EQ(Rects(bin.usedRectangles().begin(), bin.usedRectangles().end()), placed);
    EXPECT_EQ(bin.Insert(128, 128), (RectInt{0, 256, 128, 128}));
}

TEST(MaxRectsBinPack, ResetToCurrentSizeChangesNothing) {
    MaxRectsBinPack bin(300, 200);
    std::mt19937 rng(7);
    // Sides run from 5 to 44. An insert that no longer fits does no harm, as the test only needs a
    // well broken up free list.
    for (int i = 0; i < 40; ++i) bin.Insert(int(rng() % 40) + 5, int(rng() % 40) + 5);
    const Rects before = FreeList(bin);
    ASSERT_TRUE(bin.ResetSize(300, 200));
    // The order of the list matters as well as its contents, since the comparison is element by
    // element.
    EXPECT_EQ(FreeList(bin), before);
}

TEST(MaxRectsBinPack, ResetDiffersFromRepacking) {
    // The replay keeps placements; a fresh bin of the new size would put the second one elsewhere.
    MaxRectsBinPack grown(64, 64);
    grown.Insert(64, 32);
    grown.Insert(64, 32);
    ASSERT_TRUE(grown.ResetSize(128, 64));
    EXPECT_EQ(Rects(grown.usedRectangles().begin(), grown.usedRectangles().end()),
              (Rects{{0, 0, 64, 32}, {0, 32, 64, 32}}));
    // The two placed strips cover the left half of the 128 x 64 bin, which leaves one 64 x 64
    // square.
    EXPECT_EQ(FreeList(grown), (Rects{{64, 0, 64, 64}}));
}

TEST(MaxRectsBinPack, RefusesWhatDoesNotFitAndLeavesBinUnchanged) {
    struct Case {
        const char* what;
        int w, h;
    };
    // The 513 cases miss the 512 page by a single pixel, which catches an off-by-one in the fit
    // test.
    const Case cases[] = {
        {"wider than the page", 600, 100}, {"taller than the page", 100, 513}, {"zero width", 0, 10},
        {"zero height", 10, 0},            {"negative", -5, 10},               {"both sides too big", 513, 513},
    };
    for (const Case& c : cases) {
        MaxRectsBinPack bin(512, 512);
        bin.Insert(100, 100);
        const Rects before = FreeList(bin);
        EXPECT_EQ(bin.Insert(c.w, c.h), RectInt{}) << c.what;
        EXPECT_EQ(FreeList(bin), before) << c.what;
        EXPECT_EQ(bin.usedRectangles().size(), 1u) << c.what;
    }
}

TEST(MaxRectsBinPack, FullBinRefusesEveryInsert) {
    MaxRectsBinPack bin(64, 64);
    // Sixteen 16 x 16 squares cover 4096 pixels, exactly the area of the 64 x 64 bin.
    for (int i = 0; i < 16; ++i) ASSERT_NE(bin.Insert(16, 16).width, 0) << i;
    EXPECT_TRUE(bin.freeRectangles().empty());
    EXPECT_FLOAT_EQ(bin.Occupancy(), 1.0f);
    EXPECT_EQ(bin.Insert(1, 1), RectInt{});
    EXPECT_EQ(bin.usedRectangles().size(), 16u);
}

TEST(MaxRectsBinPack, ResetRefusesSizesThatCutPlacedRectangles) {
    MaxRectsBinPack bin(256, 256);
    bin.Insert(200, 50);
    const Rects before = FreeList(bin);
    // A width of 128 would cut the placed rectangle, which is 200 wide. The zero and negative
    // sizes are refused too, and none of the three calls may alter the bin.
    EXPECT_FALSE(bin.ResetSize(128, 256));
    EXPECT_FALSE(bin.ResetSize(0, 256));
    EXPECT_FALSE(bin.ResetSize(256, -1));
    EXPECT_EQ(bin.binWidth(), 256);
    EXPECT_EQ(FreeList(bin), before);
    // Shrinking that keeps every placed rectangle inside is allowed.
    EXPECT_TRUE(bin.ResetSize(200, 100));
    // The new width equals the placed rectangle's right edge, so touching the border is allowed;
    // what remains is the 50-pixel strip above it.
    EXPECT_EQ(FreeList(bin), (Rects{{0, 50, 200, 50}}));
}

TEST(MaxRectsBinPack, EmptyBinRefusesUntilGrown) {
    MaxRectsBinPack bin(0, 0);
    EXPECT_EQ(bin.Insert(1, 1), RectInt{});
    ASSERT_TRUE(bin.ResetSize(8, 8));
    EXPECT_EQ(bin.Insert(8, 8), (RectInt{0, 0, 8, 8}));
}

TEST(MaxRectsBinPack, LargeBinScoresDoNotOverflow) {
    // 65536 x 65536 has an area beyond 32 bits; a 32-bit score would pick the wrong rectangle.
    MaxRectsBinPack bin(65536, 65536);
    EXPECT_EQ(bin.Insert(65536, 1), (RectInt{0, 0, 65536, 1}));
    EXPECT_EQ(bin.Insert(1, 1), (RectInt{0, 1, 1, 1}));
}

// Edges that merely touch do not count. A square from x = 0 to 128 and another starting at 128
// give 128 < 128, which is false.
bool Overlap(const RectInt& a, const RectInt& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Placed rectangles stay inside the bin and apart; free space never covers a placed rectangle.
void ExpectConsistent(const MaxRectsBinPack& bin) {
    const auto used = bin.usedRectangles();
    for (size_t i = 0; i < used.size(); ++i) {
        const RectInt& u = used[i];
        ASSERT_TRUE(u.x >= 0 && u.y >= 0 && u.x + u.width <= bin.binWidth() && u.y + u.height <= bin.binHeight()) << Str(u);
        // Starting at i + 1 tests each pair once and never a rectangle against itself. Free
        // rectangles are not tested against each other, because they may overlap.
        for (size_t j = i + 1; j < used.size(); ++j) ASSERT_FALSE(Overlap(u, used[j])) << Str(u) << " / " << Str(used[j]);
        for (const RectInt& f : bin.freeRectangles()) ASSERT_FALSE(Overlap(u, f)) << Str(u) << " in free " << Str(f);
    }
}

TEST(MaxRectsBinPack, PageDoublesUpToTheLargestSizeThenRefuses) {
    // The runtime atlas's growth loop, packer side: 256 -> 512 -> 1024 -> 2048, then full.
    MaxRectsBinPack bin(256, 256);
    std::mt19937 rng(5);
    Rects placed;
    int resets = 0;
    for (;;) {
        // Sides are 16, 32, 64 or 128, so any of them fits a fresh page and only lack of room can
        // cause a refusal.
        const int w = 16 << (rng() % 4), h = 16 << (rng() % 4);
        RectInt r = bin.Insert(w, h);
        // Growth may need several rounds before the rectangle fits. Once the page is 2048 wide the
        // loop stops, and a width still at 0 ends the test's outer loop.
        while (r.width == 0 && bin.binWidth() < 2048) {
            ASSERT_TRUE(bin.ResetSize(std::min(bin.binWidth() * 2, 2048), std::min(bin.binHeight() * 2, 2048)));
            ++resets;
            ASSERT_EQ(Rects(bin.usedRectangles().begin(), bin.usedRectangles().end()), placed) << "placed rectangles moved";
            r = bin.Insert(w, h);
        }
        if (r.width == 0) break;
        placed.push_back(r);
    }
    EXPECT_EQ(resets, 3);
    EXPECT_EQ(bin.binWidth(), 2048);
    EXPECT_GT(bin.Occupancy(), 0.9f);
    ExpectConsistent(bin);
}

TEST(MaxRectsBinPack, RandomSequencesStayConsistent) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        MaxRectsBinPack bin(int(rng() % 300) + 50, int(rng() % 300) + 50);
        for (int i = 0; i < 150; ++i) {
            // Happens at steps 49, 99 and 149. Each side grows by 0 to 63, so nothing placed can
            // be cut off.
            if (i % 50 == 49) bin.ResetSize(bin.binWidth() + int(rng() % 64), bin.binHeight() + int(rng() % 64));
            bin.Insert(int(rng() % 60) + 1, int(rng() % 60) + 1);
        }
        SCOPED_TRACE(seed);
        ExpectConsistent(bin);
    }
}

// --- Comparison with the separately written reference (tests/engine/render/maxrects_reference.py)

struct Scenario {
    std::string commands;  // the reference's input
    std::string expected;  // what our packer produced, in the reference's output format
};

// Runs our packer while writing the commands that led to each result, so both texts describe the
// same run. The seed decides everything, including the kind through seed % 4; the 120 seeds used
// below give 30 scenarios of each kind.
Scenario RandomScenario(uint32_t seed) {
    std::mt19937 rng(seed);
    // Both ends are included: pick(0, 4) has five outcomes, so w starts at 32, 64, 128, 256 or
    // 512.
    auto pick = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
    const int kind = int(seed % 4);
    int w = 32 << pick(0, 4);
    int h = kind == 3 ? pick(40, 700) : w;
    std::ostringstream in, out;
    in << "bin " << w << " " << h << "\n";
    MaxRectsBinPack bin(w, h);
    const int ops = pick(30, 200);
    for (int i = 0; i < ops; ++i) {
        const int roll = pick(0, 99);
        if (roll < 4) {
            // Grow (doubling, like runtime pages), keep the size, or an invalid shrink.
            const int mode = pick(0, 3);
            // Mode 0 keeps the size, mode 1 shrinks and the other two double up to 4096. Mode 3
            // then adds 1 to 50 to the width, giving pages that are no longer square.
            int nw = mode == 0 ? w : (mode == 1 ? w / 2 : std::min(w * 2, 4096));
            int nh = mode == 0 ? h : (mode == 1 ? h / 3 : std::min(h * 2, 4096));
            if (mode == 3) nw += pick(1, 50);
            in << "reset " << nw << " " << nh << "\n";
            const bool ok = bin.ResetSize(nw, nh);
            out << "reset " << (ok ? 1 : 0) << "\n";
            // The size moves on only when the packer accepted it; after a refusal the next reset
            // must start from the old page.
            if (ok) w = nw, h = nh;
            continue;
        }
        int rw, rh;
        // The comma operator fixes the order of the draws, rw before rh, so a seed gives the same
        // sizes with any compiler.
        switch (kind) {
            case 0: rw = pick(1, 64), rh = pick(1, 64); break;        // mixed icons
            case 1: rw = 8 << pick(0, 3), rh = 8 << pick(0, 3); break; // many full ties
            case 2: rw = pick(10, 200), rh = pick(10, 40); break;      // wide strips
            default: rw = pick(-2, 90), rh = pick(-2, 90); break;      // odd bins, invalid sizes
        }
        in << "ins " << rw << " " << rh << "\n";
        out << "ins " << Str(bin.Insert(rw, rh)) << "\n";
    }
    in << "end\n";
    out << "free";
    // Written once at the end and in list order, so differences that have not yet changed a
    // placement are still caught.
    for (const RectInt& f : bin.freeRectangles()) out << " " << Str(f);
    out << "\nend\n";
    return {in.str(), out.str()};
}

TEST(MaxRectsBinPack, PlacesExactlyWhereTheReferenceDoes) {
    std::vector<Scenario> scenarios;
    for (uint32_t seed = 1; seed <= 120; ++seed) scenarios.push_back(RandomScenario(seed));

    test::TempDir dir("bv-maxrects");
    std::string input, expected;
    for (const Scenario& s : scenarios) input += s.commands, expected += s.expected;
    test::WriteFile(dir / "in.txt", input);
    const auto script = test::SourceDir() / "tests/engine/render/maxrects_reference.py";
    // The single quotes keep paths with spaces whole in the shell. A missing interpreter or a
    // failing script gives a nonzero status, which the assertion below reports.
    const std::string cmd = "/usr/bin/python3 '" + script.string() + "' < '" + (dir / "in.txt").string() + "' > '" +
                            (dir / "out.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string actual = test::ReadFile(dir / "out.txt");

    // Report the first differing case and line rather than two huge strings.
    std::istringstream want(expected), got(actual);
    std::string wantLine, gotLine;
    int scenario = 0, line = 0;
    while (std::getline(want, wantLine)) {
        ++line;
        ASSERT_TRUE(std::getline(got, gotLine)) << "reference output ends early in scenario " << scenario + 1;
        ASSERT_EQ(gotLine, wantLine) << "scenario seed " << scenario + 1 << ", output line " << line;
        // Each scenario's output closes with "end", so the count moves on and line numbers
        // restart. Seeds begin at 1, which is why the messages print scenario + 1.
        if (wantLine == "end") ++scenario, line = 0;
    }
    EXPECT_EQ(scenario, int(scenarios.size()));
}

}  // namespace
}  // namespace bv
