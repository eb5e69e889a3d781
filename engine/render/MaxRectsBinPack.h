#pragma once
// Rectangle bin packer: MaxRects with the best-area-fit rule and no rotation. Placements must be
// identical on every device and version (runtime atlas pages depend on it), so the candidate order,
// tie-breaking and the split/prune order of the free list are fixed and covered by tests.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace bv {

class MaxRectsBinPack {
public:
    MaxRectsBinPack() = default;
    MaxRectsBinPack(int width, int height) { Init(width, height); }

    // Starts over with an empty bin. A side <= 0 makes a bin that refuses everything.
    void Init(int width, int height);

    // Best-area-fit placement. Returns the placed rectangle, or (0, 0, 0, 0) when it does not fit
    // or a side is <= 0; the bin is unchanged then.
    RectInt Insert(int width, int height);

    // Sets the bin to the new size and rebuilds the free space around the rectangles placed so
    // far, in placement order; they never move. Returns false (and changes nothing) when a side is
    // <= 0 or a placed rectangle would fall outside the new bin.
    bool ResetSize(int width, int height);

    int binWidth() const { return m_BinWidth; }
    int binHeight() const { return m_BinHeight; }
    std::span<const RectInt> usedRectangles() const { return m_Used; }
    // The free list in its current order (which decides full ties).
    std::vector<RectInt> freeRectangles() const;
    // Share of the bin covered by placed rectangles, 0..1.
    float Occupancy() const;

    // A free rectangle as (x1, y1, -x2, -y2): containment and overlap then become one
    // four-lane comparison each, which the prune step runs against the whole free list.
    struct alignas(16) Key {
        int32_t v[4];
    };

private:
    void PlaceRect(const RectInt& node);
    void SplitFreeNode(const Key& freeNode, const RectInt& usedNode);
    void InsertNewFreeRectangle(const Key& rect);
    void PruneFreeList();

    int m_BinWidth = 0;
    int m_BinHeight = 0;
    std::vector<RectInt> m_Used;
    std::vector<Key> m_Free;
    // Scratch of the current placement; members so that inserts do not allocate.
    std::vector<Key> m_NewFree;
    std::vector<uint32_t> m_KilledBy;
    std::vector<uint32_t> m_KillOrder;
    size_t m_NewFreeLastSize = 0;
};

}  // namespace bv
