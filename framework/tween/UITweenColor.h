#pragma once
// Tweens the colour of an image and of a text, each when set.
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class UITweenColor : public ValueTween<Color> {
public:
    UITweenColor() { curPos = Color::black(); }
    std::string_view typeName() const override { return "UITweenColor"; }
    ChildReference<Image> m_Image;
    ChildReference<Text> m_Text;

protected:
    void Apply() override {
        if (Image* i = m_Image.get(this)) i->setColor(curPos);
        if (Text* t = m_Text.get(this)) t->setColor(curPos);
    }
};

}  // namespace bv::fw
