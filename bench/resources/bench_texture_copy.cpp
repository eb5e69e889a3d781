// Copying 1,000 icons of mixed sizes (16..128 px) into 2048 x 2048 atlas pages: the direct block
// copy against the read-then-write path (GetPixels32 + SetPixels32) and a per-pixel baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/render/MaxRectsBinPack.h"
#include "engine/render/Texture2D.h"

namespace {

// Separates choosing where icons go from moving their pixels. Shared packs the icons once, and the
// three copy benchmarks then replay the same placement list onto the same pages, so they differ in
// how the pixels are moved. Pages are kept between iterations and benchmarks, so each pass
// overwrites the same areas and page creation is not timed. A fourth benchmark clears a single
// page of its own, for scale.
constexpr int kPage = 2048;
constexpr int kIcons = 1000;

// The icon and page fields are indices into the Fixture's vectors, so those must keep their order;
// rect gives the position on the page.
struct Placement {
    int icon;
    int page;
    bv::RectInt rect;
};

struct Fixture {
    std::vector<std::shared_ptr<bv::Texture2D>> icons;
    std::vector<std::shared_ptr<bv::Texture2D>> pages;
    std::vector<Placement> placements;
    size_t bytes = 0;
};

Fixture& Shared() {
    // Built on the first call, which each benchmark makes before its loop, so packing stays off
    // the clock.
    static Fixture fx = [] {
        Fixture f;
        std::mt19937 rng(99);
        std::uniform_int_distribution<int> side(16, 128);
        std::vector<bv::MaxRectsBinPack> bins;
        for (int i = 0; i < kIcons; ++i) {
            auto icon = bv::Texture2D::Create(side(rng), side(rng));
            // The low and high bytes of the index give each icon its own colour: icon 300 gets 44
            // and 1.
            icon->Clear({uint8_t(i), uint8_t(i >> 8), 7, 255});
            bv::RectInt r{};
            // Pages are tried from the oldest, so small icons can still fill gaps in earlier ones;
            // the search stops once the width is non-zero.
            for (size_t p = 0; p < bins.size() && r.width == 0; ++p) {
                r = bins[p].Insert(icon->width(), icon->height());
                if (r.width != 0) f.placements.push_back({i, int(p), r});
            }
            if (r.width == 0) {
                bins.emplace_back(kPage, kPage);
                f.pages.push_back(bv::Texture2D::Create(kPage, kPage, bv::TextureFormat::RGBA32, true));
                // This insert needs no check: a side is at most 128, so an icon fits an empty
                // page. Bins and pages grow together, so one index serves both.
                r = bins.back().Insert(icon->width(), icon->height());
                f.placements.push_back({i, int(bins.size() - 1), r});
            }
            // Four bytes per pixel, so a 100 x 50 icon adds 20,000. This has to come before the
            // move below, which empties the pointer.
            f.bytes += size_t(icon->width()) * icon->height() * 4;
            f.icons.push_back(std::move(icon));
        }
        return f;
    }();
    return fx;
}

void Report(benchmark::State& state, const Fixture& f) {
    // Call this after the loop, when the iteration count is final; bytes covers one pass over the
    // icons.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
    state.counters["icons_per_s"] = benchmark::Counter(kIcons, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pages"] = double(f.pages.size());
}

void BM_IconCopyBlock(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        for (const Placement& p : f.placements) {
            const bv::Texture2D& icon = *f.icons[size_t(p.icon)];
            f.pages[size_t(p.page)]->CopyPixels(icon, 0, 0, icon.width(), icon.height(), p.rect.x, p.rect.y);
        }
        // Apply runs once per page after all the copies, not once per icon, in each of the three
        // variants.
        for (auto& page : f.pages) page->Apply();
    }
    Report(state, f);
}

void BM_IconCopyReadWrite(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        for (const Placement& p : f.placements) {
            const bv::Texture2D& icon = *f.icons[size_t(p.icon)];
            f.pages[size_t(p.page)]->SetPixels32(p.rect.x, p.rect.y, icon.width(), icon.height(), icon.GetPixels32());
        }
        for (auto& page : f.pages) page->Apply();
    }
    Report(state, f);
}

void BM_IconCopyPerPixelBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        for (const Placement& p : f.placements) {
            const bv::Texture2D& icon = *f.icons[size_t(p.icon)];
            bv::Texture2D& page = *f.pages[size_t(p.page)];
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) page.SetPixel(p.rect.x + x, p.rect.y + y, icon.GetPixel(x, y));
        }
        for (auto& page : f.pages) page->Apply();
    }
    Report(state, f);
}

void BM_PageClear2048(benchmark::State& state) {
    auto page = bv::Texture2D::Create(kPage, kPage);
    for (auto _ : state) {
        page->Clear({0, 0, 0, 0});
        // Passing out the pixel pointer keeps the compiler from dropping a clear whose result is
        // never read.
        benchmark::DoNotOptimize(page->GetRawTextureData().data());
    }
    // Widening the count first keeps the product in 64 bits; one page is 16,777,216 bytes, so 128
    // iterations would already overflow a 32-bit int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kPage * kPage * 4);
}

}  // namespace

BENCHMARK(BM_IconCopyBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconCopyReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconCopyPerPixelBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageClear2048)->Unit(benchmark::kMillisecond);
