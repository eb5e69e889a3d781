#pragma once
// A list of listeners called in the order they were added. Listeners may add or remove
// listeners (themselves included) while being called; such changes apply from the next Invoke.
#include <functional>
#include <utility>
#include <vector>

namespace bv {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener; empty functions are not added (id 0).
    int AddListener(Listener fn) {
        if (!fn) return 0;
        m_Listeners.push_back({m_NextId, std::move(fn)});
        return m_NextId++;
    }
    bool RemoveListener(int id) {
        return std::erase_if(m_Listeners, [id](const Entry& e) { return e.id == id; }) > 0;
    }
    void RemoveAllListeners() { m_Listeners.clear(); }
    size_t listenerCount() const { return m_Listeners.size(); }

    void Invoke(Args... args) const {
        auto snapshot = m_Listeners;
        for (auto& e : snapshot) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> m_Listeners;
    int m_NextId = 1;
};

}  // namespace bv
