#pragma once
// Tweens the fill of a filled image and the value of a slider, each when set.
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class UITweenProgressBar : public ValueTween<float> {
public:
    std::string_view typeName() const override { return "UITweenProgressBar"; }
    ChildReference<Image> image;
    ChildReference<Slider> slider;

protected:
    void Apply() override {
        if (Image* i = image.get(this)) i->setFillAmount(curPos);
        if (Slider* s = slider.get(this)) s->setValue(curPos);
    }
};

}  // namespace bv::fw
