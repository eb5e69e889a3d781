#pragma once
// One content file of the asset file index. UpdateManager aliases it as UpdateManager::AssetInfo.
#include <cstdint>
#include <string>

namespace bv::fw {

class AssetInfo {
public:
    // State values of UpdateManager (AssetState_Local, AssetState_Donwload, AssetState_Unpack);
    // -1 marks an entry whose file the pipeline deleted.
    static constexpr int AssetState_Removed = -1;
    static constexpr int AssetState_Local = 0;
    static constexpr int AssetState_Donwload = 1;
    static constexpr int AssetState_Unpack = 2;

    std::string name;  // relative file name, also the index key
    std::string hash;  // MD5, 32 lower-case hex digits
    int version = 0;
    int size = 0;
    int state = AssetState_Local;

    bool operator==(const AssetInfo&) const = default;
};

}  // namespace bv::fw
