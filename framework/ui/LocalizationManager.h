#pragma once
// The two language-switch events: fonts first, then texts.
#include <functional>
#include <utility>
#include <vector>

namespace bv::fw {

// A multicast event without arguments; handlers are removed by the id they got.
class LocalizationEvent {
public:
    int add(std::function<void()> fn) {
        m_Handlers.emplace_back(m_Next, std::move(fn));
        return m_Next++;
    }
    void remove(int id) { std::erase_if(m_Handlers, [&](auto& h) { return h.first == id; }); }
    void raise() {
        auto handlers = m_Handlers;  // a handler may unsubscribe itself
        for (auto& [id, fn] : handlers) fn();
    }
    size_t count() const { return m_Handlers.size(); }
    void clear() { m_Handlers.clear(); }

private:
    std::vector<std::pair<int, std::function<void()>>> m_Handlers;
    int m_Next = 1;
};

struct LocalizationManager {
    static inline LocalizationEvent OnLocalizeFont;
    static inline LocalizationEvent OnLocalize;
};

}  // namespace bv::fw
