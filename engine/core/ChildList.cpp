/*
 * Keeps owned children in sibling order while making removal cheap. Each child remembers its slot,
 * and remove leaves an empty slot behind instead of shifting the rest; m_Begin counts the empty
 * slots at the front and m_Holes those between live children. Operations that need exact positions
 * call compact first, and the last slot is live whenever the list is not empty.
 */
#include "engine/core/ChildList.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace bv {

ChildList::ChildList() = default;
ChildList::~ChildList() = default;

// Closes the gaps without changing the order, which is why it can be const. Slots held by callers
// are stale afterwards.
void ChildList::compact() const {
    if (m_Begin == 0 && m_Holes == 0) return;
    size_t out = 0;
    for (size_t i = m_Begin; i < m_Items.size(); ++i) {
        if (!m_Items[i]) continue;
        m_Items[i]->m_SiblingSlot = out;
        m_Items[out++] = std::move(m_Items[i]);
    }
    m_Items.resize(out);
    m_Begin = 0;
    m_Holes = 0;
}

GameObject* ChildList::back() const { return m_Items.empty() ? nullptr : m_Items.back().get(); }

// A removed child keeps its old slot number, so the pointer stored there is compared as well.
bool ChildList::holds(const GameObject* obj) const {
    return obj && obj->m_SiblingSlot < m_Items.size() && m_Items[obj->m_SiblingSlot].get() == obj;
}

int ChildList::indexOf(const GameObject* obj) const {
    if (!holds(obj)) return -1;
    // Holes matter only if they lie before obj. With m_Begin 2 and no holes, slot 5 is index 3.
    if (m_Holes > 0 && obj->m_SiblingSlot > m_FirstHole) compact();
    return static_cast<int>(obj->m_SiblingSlot - m_Begin);
}

void ChildList::push_back(std::unique_ptr<GameObject> obj) {
    obj->m_SiblingSlot = m_Items.size();
    m_Items.push_back(std::move(obj));
}

void ChildList::insert(size_t index, std::unique_ptr<GameObject> obj) {
    compact();
    index = std::min(index, m_Items.size());
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(index), std::move(obj));
    for (size_t i = index; i < m_Items.size(); ++i) m_Items[i]->m_SiblingSlot = i;
}

std::unique_ptr<GameObject> ChildList::remove(GameObject* obj) {
    if (!holds(obj)) return nullptr;
    const size_t slot = obj->m_SiblingSlot;
    std::unique_ptr<GameObject> owned = std::move(m_Items[slot]);
    if (slot + 1 == m_Items.size()) {
        m_Items.pop_back();
        // Holes now at the end are dropped too, which keeps the last slot live.
        while (m_Items.size() > m_Begin && !m_Items.back()) {
            m_Items.pop_back();
            --m_Holes;
        }
        if (m_Items.size() == m_Begin) {
            m_Items.clear();
            m_Begin = m_Holes = 0;
        }
    } else if (slot == m_Begin) {
        ++m_Begin;
        while (!m_Items[m_Begin]) {  // the last entry is live, so this stops
            ++m_Begin;
            --m_Holes;
        }
        m_FirstHole = std::max(m_FirstHole, m_Begin);
    } else {
        // m_FirstHole is a lower bound for the holes and means nothing while m_Holes is 0.
        m_FirstHole = m_Holes == 0 ? slot : std::min(m_FirstHole, slot);
        ++m_Holes;
    }
    // Objects added and removed without ever being looked up by index must not pile up holes.
    const size_t empty = m_Begin + m_Holes;
    // With 35 empty slots, a list of 60 is compacted (70 > 60) but one of 80 is not, so the cost
    // is spread over many removals.
    if (empty > 32 && empty * 2 > m_Items.size()) compact();
    return owned;
}

void ChildList::releaseAll(std::vector<std::unique_ptr<GameObject>>& out) {
    for (auto& item : m_Items)
        if (item) out.push_back(std::move(item));
    m_Items.clear();
    m_Begin = m_Holes = 0;
}

void ChildList::move(size_t from, size_t to) {
    compact();
    if (from >= m_Items.size() || to >= m_Items.size() || from == to) return;
    auto first = m_Items.begin();
    // Moving 1 to 3 turns A B C D into A C D B; only slots 1 to 3 need renumbering.
    if (from < to) {
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    } else {
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    }
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i) m_Items[i]->m_SiblingSlot = i;
}

}  // namespace bv
