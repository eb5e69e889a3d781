#pragma once
// The ordered, owned children of a scene object, or the root objects of a scene. Each object
// knows its slot, so removing one is O(1): removing the first or last just moves an end, any other
// leaves a hole that the next access by index past it closes in one pass. Destroying many
// siblings therefore costs the same per object at 10 or 100,000.
#include <cstddef>
#include <memory>
#include <vector>

namespace bv {

class GameObject;

class ChildList {
public:
    ChildList();
    ~ChildList();
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    size_t size() const { return m_Items.size() - m_Begin - m_Holes; }
    bool empty() const { return size() == 0; }
    // The i-th object, or null past the end.
    GameObject* at(size_t i) const {
        if (m_Holes > 0 && m_Begin + i >= m_FirstHole) compact();
        return m_Begin + i < m_Items.size() ? m_Items[m_Begin + i].get() : nullptr;
    }
    GameObject* back() const;
    // The position of obj, or -1 when it is not in this list.
    int indexOf(const GameObject* obj) const;

    void push_back(std::unique_ptr<GameObject> obj);
    // index is clamped to size().
    void insert(size_t index, std::unique_ptr<GameObject> obj);
    // Takes obj out (null when it is not in this list); the others keep their order.
    std::unique_ptr<GameObject> remove(GameObject* obj);
    // Moves every object, in order, to the end of out and leaves this list empty.
    void releaseAll(std::vector<std::unique_ptr<GameObject>>& out);
    // Moves the object at from to position to (both < size()), shifting those between.
    void move(size_t from, size_t to);

private:
    void compact() const;
    bool holds(const GameObject* obj) const;

    // Null entries are holes left by removals; they are closed lazily. Entries before m_Begin
    // are all empty; m_Holes counts the empty ones after it, the first of which is at or after
    // m_FirstHole (a lower bound, meaningful when m_Holes > 0). The last entry is never empty.
    mutable std::vector<std::unique_ptr<GameObject>> m_Items;
    mutable size_t m_Begin = 0;
    mutable size_t m_Holes = 0;
    mutable size_t m_FirstHole = 0;
};

}  // namespace bv
