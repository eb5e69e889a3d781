/*
 * Drives one radius value, cur, and copies it into every hole stored in a material. Restart takes
 * a snapshot of the centres, the radius count and the number; on each playing frame WriteMaterial
 * puts that snapshot back with the new radius. The centre list doubles as a switch: while it is
 * empty nothing is written, so Restart has to come before playing shows any effect.
 */
#include "framework/tween/TweenGuideShader.h"

#include "engine/core/GameObject.h"
#include "engine/tweening/Tweens.h"
#include "engine/ui/Image.h"

namespace bv::fw {

void TweenGuideShader::Start() {
    if (Image* image = gameObject()->GetComponent<Image>())
        material = std::dynamic_pointer_cast<Material>(image->material());
    StartUp();
}

void TweenGuideShader::InitTween() {
    if (tweener.IsActive()) tweener.Kill();
    cur = from;
    tweener = Tweens::To(&cur, to, duration, this);
    ApplyTiming(tweener);
}

void TweenGuideShader::Restart() {
    if (material) {
        centerList.clear();
        if (auto centers = material->GetVectorArray("_CenterArray"))
            for (const auto& c : *centers) centerList.push_back({c[0], c[1], c[2], c[3]});
        radiusList = material->GetFloatArray("_RadiusArray").value_or(std::vector<float>{});
        number = material->GetFloat("_Number").value_or(0.0f);
    }
    TweenBase::Restart();
}

void TweenGuideShader::Update() {
    if (IsActiveAndPlaying()) WriteMaterial();
}

void TweenGuideShader::OnComplete() {
    if (loopType == 0) cur = to;
    WriteMaterial();
    // Cleared only after the last write, since WriteMaterial returns early on an empty list.
    centerList.clear();
    TweenBase::OnComplete();
}

void TweenGuideShader::WriteMaterial() {
    if (!material || centerList.empty()) return;
    std::vector<MaterialVector> centers;
    centers.reserve(centerList.size());
    for (const Vector4& c : centerList) centers.push_back({c.x, c.y, c.z, c.w});
    material->SetVectorArray("_CenterArray", std::move(centers));
    // Keeps the array length read in Restart: three radii with cur at 0.5 become 0.5, 0.5, 0.5.
    material->SetFloatArray("_RadiusArray", std::vector<float>(radiusList.size(), cur));
    material->SetFloat("_Number", number);
}

}  // namespace bv::fw
