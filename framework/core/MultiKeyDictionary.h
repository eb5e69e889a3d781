#pragma once
// A two-level map from K1 to a map from K2 to V; it is itself the outer map, so operator[](k1)
// gives the inner map, creating an empty one when absent.
#include <unordered_map>

namespace bv::fw {

template <class K1, class K2, class V>
class MultiKeyDictionary : public std::unordered_map<K1, std::unordered_map<K2, V>> {
public:
    using Inner = std::unordered_map<K2, V>;

    bool ContainsKey(const K1& k1) const { return this->find(k1) != this->end(); }
    bool ContainsKey(const K1& k1, const K2& k2) const {
        auto outer = this->find(k1);
        return outer != this->end() && outer->second.find(k2) != outer->second.end();
    }
    // The value under both keys, or null; never creates an entry.
    V* TryGetValue(const K1& k1, const K2& k2) {
        auto outer = this->find(k1);
        if (outer == this->end()) return nullptr;
        auto inner = outer->second.find(k2);
        return inner == outer->second.end() ? nullptr : &inner->second;
    }
    // Removes the value under both keys; an inner map left empty is removed too.
    bool Remove(const K1& k1, const K2& k2) {
        auto outer = this->find(k1);
        if (outer == this->end() || outer->second.erase(k2) == 0) return false;
        if (outer->second.empty()) this->erase(outer);
        return true;
    }
};

}  // namespace bv::fw
