#pragma once
// Shows a tweened number in a text through a composite format ("{0:0}" by default: the value
// rounded to a whole number, halves away from zero).
#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class UITweenTextNumber : public ValueTween<float> {
public:
    std::string_view typeName() const override { return "UITweenTextNumber"; }
    ChildReference<Text> m_Text;
    std::string format = "{0:0}";

    // Placeholders {0} and {0:pattern}: pattern "0", "0.00", "#,0.0" (digits after the point, a comma
    // for thousands), "F2"/"N2" (fixed, N with thousands); {{ and }} are braces. An unreadable
    // format is shown as the plain value.
    static std::string Format(const std::string& format, double value);

protected:
    void Apply() override {
        if (Text* t = m_Text.get(this)) t->setText(Format(format, curPos));
    }
};

}  // namespace bv::fw
