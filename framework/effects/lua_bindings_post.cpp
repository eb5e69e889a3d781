// Exports of the camera post effects and the snapshot image.
#include <memory>

#include "engine/content/Material.h"
#include "engine/lua/LuaClass.h"
#include "engine/render/RenderTexture.h"
#include "framework/effects/CameraPostEffectController.h"
#include "framework/effects/CameraPostEffectRenderer.h"
#include "framework/effects/SnapshotBlurImage.h"

namespace bv::fw {

// Registers three Behaviour classes in the given set, which is how scripts come to reach them. The
// renderer's two methods go through lambdas because scripts hand over a Texture2D, which must be
// narrowed or checked for null before the C++ method gets it.
void AddPostEffectBindings(LuaBindingSet& set) {
    // Read through a getter that returns the texture as its Texture2D base, the type
    // SetRenderTexture below accepts, so a script can pass this value straight on.
    set.addClass<CameraPostEffectController>("CameraPostEffectController")
        .base<Behaviour>()
        .doc("Gives the cameras under its object one screen-sized texture on their way to the screen.")
        .property<[](const CameraPostEffectController& c) { return std::shared_ptr<Texture2D>(c.mRenderTexture); }>("mRenderTexture");
    set.addClass<CameraPostEffectRenderer>("CameraPostEffectRenderer")
        .base<Behaviour>()
        .doc("A camera's picture through the controller's texture to the screen, with bloom when applyBloom is set.")
        .method<[](CameraPostEffectRenderer& r, std::shared_ptr<Texture2D> t) {
            auto target = std::dynamic_pointer_cast<RenderTexture>(t);
            // The cast gives null both for a null t and for a texture of another kind. Only the
            // second is an error; null goes on to SetRenderTexture.
            if (t && !target) throw LuaScriptError("SetRenderTexture needs a render texture");
            r.SetRenderTexture(std::move(target));
        }>("SetRenderTexture", {"renderTexture"})
        .method<[](CameraPostEffectRenderer& r, std::shared_ptr<Texture2D> source) {
            // ApplyBloom takes a reference, so null has to become a script error before the
            // dereference.
            if (!source) throw LuaScriptError("ApplyBloom needs a source texture");
            r.ApplyBloom(*source);
        }>("ApplyBloom", {"source"})
        .memberDoc("Draws source with bloom to the screen.")
        .field<&CameraPostEffectRenderer::threshold>("threshold")
        .field<&CameraPostEffectRenderer::intensity>("intensity")
        .field<&CameraPostEffectRenderer::blurSize>("blurSize")
        .field<&CameraPostEffectRenderer::blurIterations>("blurIterations")
        .field<&CameraPostEffectRenderer::applyBloom>("applyBloom");
    set.addClass<SnapshotBlurImage>("SnapshotBlurImage")
        .base<Behaviour>()
        .doc("Draws one frame with its image's material, then a still of that frame's screen.");
}

}  // namespace bv::fw
