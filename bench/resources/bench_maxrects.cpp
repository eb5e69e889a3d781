// MaxRects throughput: 10,000 random rectangles (8..64) into 2048 x 2048, and the ResetSize replay,
// beside a plain baseline measured in the same run (same rules, a fresh piece list per placement).
// Figures recorded once for the reference packer are printed by main.cpp, labelled as recorded.
#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <vector>

#include "engine/render/MaxRectsBinPack.h"

namespace {

// Feeds one fixed list of sizes to two packers through the same Insert call, so their timings can
// be set side by side. Each iteration starts with an empty bin and offers the whole list. With
// sides averaging 36, the list covers about 36 x 36 x 10,000, or 13 million pixels, some three
// times the bin's 4.2 million, so many offers are refused and those failed searches are timed too.
// The replay benchmark instead fills one packer up front and grows a copy of it per iteration.
constexpr int kBin = 2048;
constexpr int kCount = 10000;

struct Size {
    int w, h;
};

const std::vector<Size>& Sizes() {
    static const std::vector<Size> sizes = [] {
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> side(8, 64);
        std::vector<Size> out(kCount);
        // Braces evaluate left to right, so the width is drawn before the height.
        for (Size& s : out) s = {side(rng), side(rng)};
        return out;
    }();
    return sizes;
}

// Straightforward form of the same rules, allocating its piece list on every placement.
class BaselinePacker {
public:
    // The free list starts as the whole bin. Its rectangles may later overlap, so one placement
    // can cut several of them.
    BaselinePacker(int w, int h) { m_Free.push_back({0, 0, w, h}); }

    bv::RectInt Insert(int w, int h) {
        long long bestArea = std::numeric_limits<long long>::max();
        int bestShort = std::numeric_limits<int>::max();
        bv::RectInt best{};
        for (const bv::RectInt& f : m_Free) {
            if (f.width < w || f.height < h) continue;
            long long area = (long long)f.width * f.height - (long long)w * h;
            int s = std::min(f.width - w, f.height - h);
            // The least leftover area wins, then the smaller side gap; a full tie keeps the
            // earlier entry. For 40 x 30, a free 50 x 40 leaves 2,000 - 1,200 = 800 and beats 64 x
            // 32, which leaves 848.
            if (area < bestArea || (area == bestArea && s < bestShort)) bestArea = area, bestShort = s, best = {f.x, f.y, w, h};
        }
        // Zero height means nothing fitted: the free list stays as it was, and RunInserts counts
        // the zero width as not placed.
        if (best.height == 0) return best;
        std::vector<bv::RectInt> pieces;
        for (size_t i = 0; i < m_Free.size();) {
            if (Split(m_Free[i], best, pieces)) {
                // The last entry fills the hole, so i stays put and that entry is tested next.
                m_Free[i] = m_Free.back();
                m_Free.pop_back();
            } else {
                ++i;
            }
        }
        // Split compares pieces only with one another, so those lying inside an untouched free
        // rectangle are dropped here; otherwise redundant entries would pile up and slow each
        // search.
        for (const bv::RectInt& f : m_Free)
            for (size_t j = 0; j < pieces.size();)
                if (In(pieces[j], f)) pieces[j] = pieces.back(), pieces.pop_back(); else ++j;
        m_Free.insert(m_Free.end(), pieces.begin(), pieces.end());
        return best;
    }

private:
    static bool In(const bv::RectInt& a, const bv::RectInt& b) {
        return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
    }
    bool Split(const bv::RectInt& f, const bv::RectInt& u, std::vector<bv::RectInt>& pieces) {
        if (u.x >= f.x + f.width || u.x + u.width <= f.x || u.y >= f.y + f.height || u.y + u.height <= f.y) return false;
        size_t last = pieces.size();
        // Entries below last came from other free rectangles cut by this placement. Strips of f
        // itself sit from last on and are not compared, as none can contain another. Removal takes
        // two moves, the last older piece into the hole and the newest piece into its place, which
        // keeps that boundary intact.
        auto add = [&](bv::RectInt p) {
            for (size_t i = 0; i < last;) {
                if (In(p, pieces[i])) return;
                if (In(pieces[i], p)) {
                    pieces[i] = pieces[--last];
                    pieces[last] = pieces.back();
                    pieces.pop_back();
                } else {
                    ++i;
                }
            }
            pieces.push_back(p);
        };
        // Each strip spans the full width or height of f, so strips overlap at corners. A 40 x 30
        // placed at the origin of the empty bin leaves {0, 30, 2048, 2018} and {40, 0, 2008,
        // 2048}.
        if (u.y > f.y) add({f.x, f.y, f.width, u.y - f.y});
        if (u.y + u.height < f.y + f.height) add({f.x, u.y + u.height, f.width, f.y + f.height - u.y - u.height});
        if (u.x > f.x) add({f.x, f.y, u.x - f.x, f.height});
        if (u.x + u.width < f.x + f.width) add({u.x + u.width, f.y, f.x + f.width - u.x - u.width, f.height});
        return true;
    }
    std::vector<bv::RectInt> m_Free;
};

template <class Packer>
void RunInserts(benchmark::State& state) {
    const auto& sizes = Sizes();
    int placed = 0;
    for (auto _ : state) {
        Packer bin(kBin, kBin);
        placed = 0;
        for (const Size& s : sizes) placed += bin.Insert(s.w, s.h).width != 0;
        benchmark::DoNotOptimize(placed);
    }
    // The rate counts offers, whether placed or refused.
    state.counters["inserts_per_s"] = benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["placed"] = placed;
}

void BM_MaxRectsInsert(benchmark::State& state) { RunInserts<bv::MaxRectsBinPack>(state); }
void BM_MaxRectsInsertBaseline(benchmark::State& state) { RunInserts<BaselinePacker>(state); }

void BM_MaxRectsResetSizeReplay(benchmark::State& state) {
    bv::MaxRectsBinPack filled(kBin, kBin);
    for (const Size& s : Sizes()) filled.Insert(s.w, s.h);
    for (auto _ : state) {
        state.PauseTiming();
        // ResetSize changes the bin, so each iteration gets its own copy of the filled one, made
        // off the clock.
        bv::MaxRectsBinPack bin = filled;
        state.ResumeTiming();
        // Replays every placed rectangle into the grown bin.
        benchmark::DoNotOptimize(bin.ResetSize(kBin * 2, kBin * 2));
    }
    state.counters["replayed"] = double(filled.usedRectangles().size());
}

}  // namespace

BENCHMARK(BM_MaxRectsInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaxRectsInsertBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaxRectsResetSizeReplay)->Unit(benchmark::kMillisecond);
