#pragma once
// The holes of the tutorial guide mask: every hole's radius follows `cur` from `from` to `to`.
// Restart reads the holes ("_CenterArray", "_RadiusArray", "_Number") from the material; the
// tween writes them back while it plays and once at completion, then leaves the material alone
// until the next Restart.
#include <memory>
#include <vector>

#include "engine/content/Material.h"
#include "framework/tween/TweenBase.h"

namespace bv::fw {

class TweenGuideShader : public TweenBase {
public:
    std::string_view typeName() const override { return "TweenGuideShader"; }

    float from = 0;
    float to = 0;
    float cur = 0;
    std::shared_ptr<Material> material;
    std::vector<Vector4> centerList;
    std::vector<float> radiusList;
    float number = 0;

    void InitTween() override;
    void Restart() override;
    void OnComplete() override;
    void Update() override;
    void Start() override;

private:
    void WriteMaterial();
};

}  // namespace bv::fw
