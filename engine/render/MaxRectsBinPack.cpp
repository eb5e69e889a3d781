#include "engine/render/MaxRectsBinPack.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bv {
namespace {

using Key = MaxRectsBinPack::Key;

inline Key MakeKey(int x, int y, int w, int h) { return {{x, y, -(x + w), -(y + h)}}; }
inline RectInt ToRect(const Key& k) { return {k.v[0], k.v[1], -k.v[2] - k.v[0], -k.v[3] - k.v[1]}; }

// True when every lane of a is <= the same lane of b.
inline bool AllLessEqual(const Key& a, const Key& b) {
#if defined(__SSE2__)
    const __m128i va = _mm_load_si128(reinterpret_cast<const __m128i*>(a.v));
    const __m128i vb = _mm_load_si128(reinterpret_cast<const __m128i*>(b.v));
    return _mm_movemask_epi8(_mm_cmpgt_epi32(va, vb)) == 0;
#else
    return a.v[0] <= b.v[0] && a.v[1] <= b.v[1] && a.v[2] <= b.v[2] && a.v[3] <= b.v[3];
#endif
}

// Inner inside outer.
inline bool IsContainedIn(const Key& inner, const Key& outer) { return AllLessEqual(outer, inner); }

// f overlaps the rectangle whose probe is (x2, y2, -x1, -y1) - 1, i.e. every lane of f < probe.
inline bool Overlaps(const Key& f, const Key& probeMinusOne) { return AllLessEqual(f, probeMinusOne); }

constexpr uint32_t kSurvives = std::numeric_limits<uint32_t>::max();

}  // namespace

void MaxRectsBinPack::Init(int width, int height) {
    m_BinWidth = width > 0 ? width : 0;
    m_BinHeight = height > 0 ? height : 0;
    m_Used.clear();
    m_Free.clear();
    m_NewFree.clear();
    if (m_BinWidth > 0 && m_BinHeight > 0) m_Free.push_back(MakeKey(0, 0, m_BinWidth, m_BinHeight));
}

std::vector<RectInt> MaxRectsBinPack::freeRectangles() const {
    std::vector<RectInt> out;
    out.reserve(m_Free.size());
    for (const Key& k : m_Free) out.push_back(ToRect(k));
    return out;
}

RectInt MaxRectsBinPack::Insert(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // 64-bit scores: a large bin's area does not fit in int.
    int64_t bestArea = std::numeric_limits<int64_t>::max();
    int bestShort = std::numeric_limits<int>::max();
    const int64_t area = int64_t(width) * height;
    const Key* best = nullptr;
    for (const Key& f : m_Free) {
        const int fw = -f.v[2] - f.v[0];
        const int fh = -f.v[3] - f.v[1];
        if (fw < width || fh < height) continue;
        const int64_t areaFit = int64_t(fw) * fh - area;
        if (areaFit > bestArea) continue;
        const int shortFit = std::min(fw - width, fh - height);
        // Strict comparisons: the first of fully tied candidates wins.
        if (areaFit < bestArea || shortFit < bestShort) {
            bestArea = areaFit;
            bestShort = shortFit;
            best = &f;
        }
    }
    if (best == nullptr) return {};
    const RectInt node{best->v[0], best->v[1], width, height};
    PlaceRect(node);
    m_Used.push_back(node);
    return node;
}

bool MaxRectsBinPack::ResetSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width == m_BinWidth && height == m_BinHeight) return true;
    for (const RectInt& u : m_Used) {
        if (u.x + u.width > width || u.y + u.height > height) return false;
    }
    m_BinWidth = width;
    m_BinHeight = height;
    m_Free.clear();
    m_Free.push_back(MakeKey(0, 0, width, height));
    for (const RectInt& u : m_Used) PlaceRect(u);
    return true;
}

float MaxRectsBinPack::Occupancy() const {
    if (m_BinWidth <= 0 || m_BinHeight <= 0) return 0.0f;
    int64_t used = 0;
    for (const RectInt& u : m_Used) used += int64_t(u.width) * u.height;
    return float(double(used) / (double(m_BinWidth) * m_BinHeight));
}

void MaxRectsBinPack::PlaceRect(const RectInt& node) {
    const Key probe{{node.x + node.width - 1, node.y + node.height - 1, -node.x - 1, -node.y - 1}};
    // NOTE: removal is swap-with-last and the slot is examined again; the resulting order decides
    // later full ties, so it must not change.
    for (size_t i = 0; i < m_Free.size();) {
        if (Overlaps(m_Free[i], probe)) {
            SplitFreeNode(m_Free[i], node);
            m_Free[i] = m_Free.back();
            m_Free.pop_back();
        } else {
            ++i;
        }
    }
    PruneFreeList();
}

void MaxRectsBinPack::SplitFreeNode(const Key& freeNode, const RectInt& u) {
    const RectInt f = ToRect(freeNode);
    const int fx2 = f.x + f.width;
    const int fy2 = f.y + f.height;
    const int ux2 = u.x + u.width;
    const int uy2 = u.y + u.height;
    // Pieces of one split never contain each other, so they are only checked against earlier ones.
    m_NewFreeLastSize = m_NewFree.size();
    // The rectangles intersect, so they overlap on both axes.
    if (u.y > f.y) InsertNewFreeRectangle(MakeKey(f.x, f.y, f.width, u.y - f.y));
    if (uy2 < fy2) InsertNewFreeRectangle(MakeKey(f.x, uy2, f.width, fy2 - uy2));
    if (u.x > f.x) InsertNewFreeRectangle(MakeKey(f.x, f.y, u.x - f.x, f.height));
    if (ux2 < fx2) InsertNewFreeRectangle(MakeKey(ux2, f.y, fx2 - ux2, f.height));
}

void MaxRectsBinPack::InsertNewFreeRectangle(const Key& rect) {
    for (size_t i = 0; i < m_NewFreeLastSize;) {
        if (IsContainedIn(rect, m_NewFree[i])) return;
        if (IsContainedIn(m_NewFree[i], rect)) {
            // Keeps the current split's pieces behind the older ones.
            m_NewFree[i] = m_NewFree[--m_NewFreeLastSize];
            m_NewFree[m_NewFreeLastSize] = m_NewFree.back();
            m_NewFree.pop_back();
        } else {
            ++i;
        }
    }
    m_NewFree.push_back(rect);
}

void MaxRectsBinPack::PruneFreeList() {
    // Same result and order as "each old free rectangle in list order removes the pieces it
    // contains, swap-with-last": a piece is removed by the first old rectangle that contains it, so
    // find that index per piece (one early-exit scan), then replay the removals in index order.
    const size_t pieces = m_NewFree.size();
    m_KilledBy.assign(pieces, kSurvives);
    m_KillOrder.clear();
    const size_t n = m_Free.size();
    for (size_t j = 0; j < pieces; ++j) {
        const Key& p = m_NewFree[j];
        for (size_t i = 0; i < n; ++i) {
            if (IsContainedIn(p, m_Free[i])) {
                m_KilledBy[j] = uint32_t(i);
                m_KillOrder.push_back(uint32_t(i));
                break;
            }
        }
    }
    if (!m_KillOrder.empty()) {
        std::sort(m_KillOrder.begin(), m_KillOrder.end());
        m_KillOrder.erase(std::unique(m_KillOrder.begin(), m_KillOrder.end()), m_KillOrder.end());
        for (uint32_t killer : m_KillOrder) {
            for (size_t j = 0; j < m_NewFree.size();) {
                if (m_KilledBy[j] == killer) {
                    m_NewFree[j] = m_NewFree.back();
                    m_KilledBy[j] = m_KilledBy.back();
                    m_NewFree.pop_back();
                    m_KilledBy.pop_back();
                } else {
                    ++j;
                }
            }
        }
    }
    m_Free.insert(m_Free.end(), m_NewFree.begin(), m_NewFree.end());
    m_NewFree.clear();
}

}  // namespace bv
