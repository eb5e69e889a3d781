/*
 * Connects animation to the content system: one function turns the bytes of a clip entry into an
 * AnimationClip, the other tells the component registry how to fill an Animation from serialized
 * fields and how to copy one to another.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animation.h"
#include "engine/content/AssetLoaderRegistry.h"
#include "engine/content/ComponentRegistry.h"

namespace bv {

void RegisterAnimationAssetLoaders(AssetLoaderRegistry& registry) {
    registry.Register(AnimationClip::kType, [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return AnimationClip::FromBytes(name, bytes);
    });
}

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Register<Animation>(
        "Animation",
        [](Animation& a, FieldReader& f) {
            // The current value serves as the fallback, so an absent field keeps the component's
            // default.
            a.playAutomatically = f.getBool("playAutomatically", a.playAutomatically);
            int wrap = f.getInt("wrapMode", static_cast<int>(a.wrapMode));
            if (!IsWrapMode(wrap)) f.fail("wrapMode", "wrap mode is 0, 1, 2, 4 or 8");
            a.wrapMode = static_cast<WrapMode>(wrap);
            // Clips by asset path; each is known by its file name without the extension.
            for (auto& c : f.getAssets<AnimationClip>("clips")) {
                if (!c) continue;
                std::string name = c->name();
                // "Walk.json" is registered as "Walk"; a name without a dot is kept whole.
                a.AddClip(c, name.substr(0, name.rfind('.')));
            }
            if (auto c = f.getAsset<AnimationClip>("clip")) {
                a.clip = c;
                std::string name = c->name();
                // The default clip is often listed in "clips" too, so it is added only when its
                // name is still free.
                if (!a.GetClip(name.substr(0, name.rfind('.')))) a.AddClip(c, name.substr(0, name.rfind('.')));
            }
        },
        [](Animation& d, const Animation& s) {
            d.playAutomatically = s.playAutomatically;
            d.wrapMode = s.wrapMode;
            d.clip = s.clip;
            d.CopyClipsFrom(s);
        });
}

}  // namespace bv
