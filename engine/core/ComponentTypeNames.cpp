/*
 * Keeps a process-wide map from a type's name to its direct base's name and answers derivation
 * questions by following it link by link. Registration takes the lock exclusively while lookups
 * share it, so lookups can run side by side.
 */
#include "engine/core/ComponentTypeNames.h"

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

namespace bv {

namespace {

// is_transparent, together with std::equal_to<>, lets find take a string_view without building a
// std::string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Table {
    std::shared_mutex lock;
    std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> bases;
    // Every name some type derives from directly; kept when a later call changes a type's base.
    std::unordered_set<std::string, NameHash, std::equal_to<>> baseNames;
};

Table& table() {
    static Table t;
    return t;
}

// Deeper chains than this mean a cycle from a bad registration; stop rather than spin.
constexpr int kMaxDepth = 64;

}  // namespace

void ComponentTypeNames::RegisterBase(std::string_view type, std::string_view base) {
    // Empty names are refused, so an empty result from BaseOf can only mean that no base is known.
    if (type.empty() || base.empty() || type == base) return;
    Table& t = table();
    std::unique_lock guard(t.lock);
    t.bases.insert_or_assign(std::string(type), std::string(base));
    t.baseNames.emplace(base);
}

bool ComponentTypeNames::IsBase(std::string_view name) {
    Table& t = table();
    std::shared_lock guard(t.lock);
    return t.baseNames.find(name) != t.baseNames.end();
}

std::string ComponentTypeNames::BaseOf(std::string_view type) {
    Table& t = table();
    std::shared_lock guard(t.lock);
    auto it = t.bases.find(type);
    return it == t.bases.end() ? std::string() : it->second;
}

bool ComponentTypeNames::IsA(std::string_view type, std::string_view name) {
    if (type == name) return true;
    Table& t = table();
    std::shared_lock guard(t.lock);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        auto it = t.bases.find(type);
        if (it == t.bases.end()) return false;
        if (it->second == name) return true;
        // With MeshRenderer under Renderer under Component, asking for Component misses on
        // Renderer, steps to it and matches in the second round. The view now points into the map,
        // which the shared lock keeps unchanged.
        type = it->second;
    }
    return false;
}

}  // namespace bv
