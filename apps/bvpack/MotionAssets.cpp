#include "apps/bvpack/MotionAssets.h"

#include "apps/bvpack/ToolError.h"
#include "framework/tween/TweenPack.h"

namespace bv::pack {

bool IsMotionAssetExtension(const std::string& ext) { return ext == ".asset"; }

void CheckMotionAsset(const std::string& type, const nlohmann::json& doc, const std::string& file) {
    if (type != "TweenPack") return;
    try {
        fw::TweenPack::FromJson(doc, file);
    } catch (const fw::TweenPackError& e) {
        throw ToolError(e.what());
    }
}

}  // namespace bv::pack
