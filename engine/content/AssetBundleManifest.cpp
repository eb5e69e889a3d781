/*
 * Converts the package dependency table between JSON and memory and answers queries on it.
 * Packages sit in a vector in listing order, with a name-to-position index beside it for lookups;
 * Add fills both together, also for FromJson, so the two stay in step. Entries are not removed or
 * reordered, which keeps the stored positions valid. The transitive query walks the direct lists
 * with its own stack instead of recursion.
 */
#include "engine/content/AssetBundleManifest.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

namespace bv {

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text) {
    // The false argument turns parse exceptions off: malformed text gives a discarded value, which
    // is then reported like any non-object.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("manifest: not a JSON object");
    auto bundles = j.find("bundles");
    if (bundles == j.end() || !bundles->is_array()) throw std::runtime_error("manifest: no 'bundles' array");
    auto m = std::make_shared<AssetBundleManifest>();
    for (const auto& b : *bundles) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
            throw std::runtime_error("manifest: a bundle without a name");
        }
        std::vector<std::string> deps;
        if (auto d = b.find("dependencies"); d != b.end()) {
            if (!d->is_array()) throw std::runtime_error("manifest: dependencies must be an array");
            for (const auto& x : *d) {
                if (!x.is_string()) throw std::runtime_error("manifest: a dependency is not a name");
                deps.push_back(x.get<std::string>());
            }
        }
        std::string name = b["name"].get<std::string>();
        if (!m->Add(name, std::move(deps))) throw std::runtime_error("manifest: '" + name + "' is listed twice");
    }
    return m;
}

std::string AssetBundleManifest::ToJson() const {
    nlohmann::json bundles = nlohmann::json::array();
    for (const auto& b : m_Bundles) bundles.push_back({{"name", b.name}, {"dependencies", b.dependencies}});
    return nlohmann::json{{"bundles", bundles}}.dump(1);
}

bool AssetBundleManifest::Add(std::string name, std::vector<std::string> deps) {
    if (m_Index.count(name)) return false;
    // The size before the push is the new entry's position, so the first package gets 0. The index
    // copies the name here because the next statement moves it away.
    m_Index.emplace(name, m_Bundles.size());
    m_Bundles.push_back({std::move(name), std::move(deps)});
    return true;
}

// The pointer refers into m_Bundles, so a later Add may invalidate it.
const AssetBundleManifest::Bundle* AssetBundleManifest::find(std::string_view name) const {
    auto it = m_Index.find(std::string(name));
    return it == m_Index.end() ? nullptr : &m_Bundles[it->second];
}

bool AssetBundleManifest::Contains(std::string_view name) const { return find(name) != nullptr; }

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(m_Bundles.size());
    for (const auto& b : m_Bundles) out.push_back(b.name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view name) const {
    const Bundle* b = find(name);
    return b ? b->dependencies : std::vector<std::string>{};
}

// With A needing B and C, and both of those needing D, the result for A is D, B, C: D is emitted
// once its own list is used up, and C then finds it already seen.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view name) const {
    std::vector<std::string> out;
    const Bundle* root = find(name);
    if (!root) return out;
    // Iterative post-order walk; `seen` cuts cycles and repeats, the root is marked first.
    std::unordered_set<std::string> seen{std::string(name)};
    struct Frame {
        const std::vector<std::string>* deps;
        size_t next;
        const std::string* self;
    };
    std::vector<Frame> stack{{&root->dependencies, 0, nullptr}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.deps->size()) {
            if (f.self) out.push_back(*f.self);
            stack.pop_back();
            continue;
        }
        // This reference points into the manifest's own list, not into the stack, so it survives
        // the push_back below; f may not, and is not used after it.
        const std::string& dep = (*f.deps)[f.next++];
        if (!seen.insert(dep).second) continue;
        const Bundle* b = find(dep);
        static const std::vector<std::string> kNone;
        // A dependency the manifest does not list gets an empty list, so it is still reported by
        // name but leads no further.
        stack.push_back({b ? &b->dependencies : &kNone, 0, &dep});
    }
    return out;
}

}  // namespace bv
