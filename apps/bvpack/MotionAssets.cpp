/*
 * Reads motion content once at build time just to find out whether it parses: the parsed results
 * are dropped, and either reader's error is rethrown as ToolError with its message unchanged.
 */
#include "apps/bvpack/MotionAssets.h"

#include "apps/bvpack/ToolError.h"
#include "engine/anim/AnimationClip.h"
#include "framework/tween/TweenPack.h"

namespace bv::pack {

bool IsMotionAssetExtension(const std::string& ext) { return ext == ".asset" || ext == ".anim"; }

void CheckMotionAsset(SourceAsset& asset, const std::string& ext, const nlohmann::json& doc) {
    // Must come before the type tests below, or the clip reader might be skipped.
    if (ext == ".anim") asset.type = AnimationClip::kType;
    try {
        if (asset.type == "TweenPack") fw::TweenPack::FromJson(doc, asset.sourceFile);
        if (asset.type == AnimationClip::kType) AnimationClip::FromJson(asset.sourceFile, doc);
    } catch (const fw::TweenPackError& e) {
        throw ToolError(e.what());
    } catch (const AnimationClipError& e) {
        throw ToolError(e.what());
    }
}

}  // namespace bv::pack
