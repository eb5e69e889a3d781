#pragma once
// A banded vertical gradient for text: every glyph quad is cut into VertexEqualParts bands whose
// boundaries take colours from TopColor through an optional CenterColor to BottomColor along
// eased curves, optionally multiplied with the text's own colour.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/tweening/Ease.h"
#include "engine/ui/BaseMeshEffect.h"

namespace bv::fw {

class TextGradient : public BaseMeshEffect {
public:
    std::string_view typeName() const override { return "TextGradient"; }
    void ModifyMesh(VertexHelper& vh) override;

    Color TopColor = Color::white();
    Color BottomColor = Color::black();
    Color CenterColor{0.5f, 0.5f, 0.5f, 1};
    bool EnableCenterColor = false;
    bool MultiplyTextColor = false;
    int32_t VertexEqualParts = 1;
    Ease EaseType1 = Ease::Linear;
    Ease EaseType2 = Ease::Linear;
    float EaseOvershootOrAmplitude = kDefaultOvershoot;
    float EasePeriod = 0;

private:
    UIVertex step(const UIVertex& top, const UIVertex& bottom, int p, int n, float h) const;
};

// Channel by channel, floor(a * b / 256) on 8-bit values.
Color32 Multiply32(Color32 a, Color32 b);

}  // namespace bv::fw
