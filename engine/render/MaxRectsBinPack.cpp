#include "engine/render/MaxRectsBinPack.h"

#include <cstdint>
#include <limits>

namespace bv {
namespace {

inline bool IsContainedIn(const RectInt& a, const RectInt& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

}  // namespace

void MaxRectsBinPack::Init(int width, int height) {
    m_BinWidth = width > 0 ? width : 0;
    m_BinHeight = height > 0 ? height : 0;
    m_Used.clear();
    m_Free.clear();
    m_NewFree.clear();
    if (m_BinWidth > 0 && m_BinHeight > 0) m_Free.push_back({0, 0, m_BinWidth, m_BinHeight});
}

RectInt MaxRectsBinPack::Insert(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // Scores are 64-bit: a large bin's area does not fit in int.
    int64_t bestArea = std::numeric_limits<int64_t>::max();
    int bestShort = std::numeric_limits<int>::max();
    const int64_t area = int64_t(width) * height;
    const RectInt* best = nullptr;
    for (const RectInt& f : m_Free) {
        if (f.width < width || f.height < height) continue;
        const int64_t areaFit = int64_t(f.width) * f.height - area;
        if (areaFit > bestArea) continue;
        const int dw = f.width - width;
        const int dh = f.height - height;
        const int shortFit = dw < dh ? dw : dh;
        if (areaFit < bestArea || shortFit < bestShort) {
            bestArea = areaFit;
            bestShort = shortFit;
            best = &f;
        }
    }
    if (best == nullptr) return {};
    const RectInt node{best->x, best->y, width, height};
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
    m_Free.push_back({0, 0, width, height});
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
    // NOTE: removal is swap-with-last and the slot is examined again; the resulting order decides
    // later full ties, so it must not change.
    for (size_t i = 0; i < m_Free.size();) {
        if (SplitFreeNode(m_Free[i], node)) {
            m_Free[i] = m_Free.back();
            m_Free.pop_back();
        } else {
            ++i;
        }
    }
    PruneFreeList();
}

bool MaxRectsBinPack::SplitFreeNode(const RectInt& freeNode, const RectInt& usedNode) {
    const int fx2 = freeNode.x + freeNode.width;
    const int fy2 = freeNode.y + freeNode.height;
    const int ux2 = usedNode.x + usedNode.width;
    const int uy2 = usedNode.y + usedNode.height;
    if (usedNode.x >= fx2 || ux2 <= freeNode.x || usedNode.y >= fy2 || uy2 <= freeNode.y) return false;

    // Pieces of one split never contain each other, so they are only checked against earlier ones.
    m_NewFreeLastSize = m_NewFree.size();
    // The rectangles intersect, so they overlap on both axes.
    if (usedNode.y > freeNode.y) InsertNewFreeRectangle({freeNode.x, freeNode.y, freeNode.width, usedNode.y - freeNode.y});
    if (uy2 < fy2) InsertNewFreeRectangle({freeNode.x, uy2, freeNode.width, fy2 - uy2});
    if (usedNode.x > freeNode.x) InsertNewFreeRectangle({freeNode.x, freeNode.y, usedNode.x - freeNode.x, freeNode.height});
    if (ux2 < fx2) InsertNewFreeRectangle({ux2, freeNode.y, fx2 - ux2, freeNode.height});
    return true;
}

void MaxRectsBinPack::InsertNewFreeRectangle(const RectInt& rect) {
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
    for (size_t i = 0; i < m_Free.size() && !m_NewFree.empty(); ++i) {
        const RectInt& f = m_Free[i];
        for (size_t j = 0; j < m_NewFree.size();) {
            if (IsContainedIn(m_NewFree[j], f)) {
                m_NewFree[j] = m_NewFree.back();
                m_NewFree.pop_back();
            } else {
                ++j;
            }
        }
    }
    m_Free.insert(m_Free.end(), m_NewFree.begin(), m_NewFree.end());
    m_NewFree.clear();
}

}  // namespace bv
