#pragma once
// A text that shows the localized text of its key and follows language switches while enabled.
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/Text.h"
#include "framework/ui/UIFont.h"

namespace bv::fw {

class LocalizationText : public Text {
public:
    std::string_view typeName() const override { return "LocalizationText"; }

    std::string KeyString;
    // A UIFont in this text's own tree (a template names it by child path) or anywhere (set()).
    ChildReference<UIFont> CustomFont;
    bool IsOpenLocalize = true;

    UIFont* customFont() const { return CustomFont.get(this); }
    void setCustomFont(UIFont* font) { CustomFont.set(font); }

    void OnLocalize();
    void OnLocalizeFont();

    const std::string& text() const { return Text::text(); }
    // Always stores and marks geometry and layout, even for an unchanged value.
    void setText(std::string value);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_FontSubscription = 0;
    int m_TextSubscription = 0;
};

}  // namespace bv::fw
