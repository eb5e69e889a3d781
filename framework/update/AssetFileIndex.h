#pragma once
// The asset file index ("files.txt"): the content version and every content file with its
// version, hash, size and state, in the order the entries were added. UpdateManager aliases it
// as UpdateManager::AssetFileIndex.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/update/AssetInfo.h"

namespace bv::fw {

class AssetFileIndex {
public:
    AssetFileIndex() = default;
    explicit AssetFileIndex(int bundleVersion) : _bundleVersion(bundleVersion) {}

    // Parses the line format; null on any fault (bad number, fewer than five fields, an empty
    // line, a repeated name), after logging "Parse AssetFileIndex Exception" and the reason.
    static std::unique_ptr<AssetFileIndex> Parse(std::string_view text);

    // Replaces the file at output atomically (temp file, fsync, rename). False, with the error
    // logged, when it could not; the old file is then left as it was.
    bool Dump(const std::string& output) const;
    std::string ToText() const;

    std::unique_ptr<AssetFileIndex> Clone() const;

    int BundleVersion() const { return _bundleVersion; }

    // Entries in insertion order, with lookup by name.
    class Entries {
    public:
        const AssetInfo* find(std::string_view name) const;
        AssetInfo* find(std::string_view name);
        bool contains(std::string_view name) const { return find(name) != nullptr; }
        size_t size() const { return m_Order.size(); }
        bool empty() const { return m_Order.empty(); }
        auto begin() const { return m_Order.begin(); }
        auto end() const { return m_Order.end(); }
        // False (and nothing changed) when the name is already present.
        bool add(AssetInfo info);

    private:
        // A deque keeps references stable while entries are added.
        std::deque<AssetInfo> m_Order;
        std::unordered_map<std::string, AssetInfo*> m_ByName;
    };

    const Entries& AssetInfos() const { return _assetInfos; }
    // The update pipeline adds entries and changes states through this.
    Entries& MutableAssetInfos() { return _assetInfos; }

private:
    int _bundleVersion = 0;
    Entries _assetInfos;
};

}  // namespace bv::fw
