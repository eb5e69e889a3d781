/*
 * Keeps keys and values in an array whose size is a power of two and searches it by linear
 * probing. An insert grows the array before it could pass half full, so the loops in find and
 * insert are sure to meet an empty slot and stop. A null key marks a slot as empty, which is why
 * null is refused as a key.
 */
#pragma once
// Open-addressing map keyed by pointer identity. Lua interns strings, so while the names
// are anchored a Lua string key finds its field by address without hashing its bytes.
#include <cstdint>
#include <vector>

namespace bv::pb {

template <class V>
class PtrMap {
public:
    void clear() { m_Slots.clear(); m_Count = 0; }
    size_t size() const { return m_Count; }

    V* find(const void* key) const {
        if (m_Slots.empty() || !key) return nullptr;
        size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_Slots[i];
            if (s.key == key) return s.value;
            if (!s.key) return nullptr;
        }
    }
    void insert(const void* key, V* value) {
        if (!key) return;
        // The first insert sees 1 * 2 > 0 and allocates 16 slots; the ninth sees 18 > 16 and
        // doubles to 32.
        if ((m_Count + 1) * 2 > m_Slots.size()) grow();
        size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& s = m_Slots[i];
            if (s.key == key) { s.value = value; return; }
            if (!s.key) { s.key = key; s.value = value; ++m_Count; return; }
        }
    }

private:
    struct Slot {
        const void* key = nullptr;
        V* value = nullptr;
    };
    static size_t Hash(const void* p) {
        uint64_t x = (uint64_t)(uintptr_t)p;
        x ^= x >> 17;
        x *= 0x9E3779B97F4A7C15ull;
        return (size_t)(x >> 29);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        m_Count = 0;
        for (const Slot& s : old)
            if (s.key) insert(s.key, s.value);
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};

}  // namespace bv::pb
