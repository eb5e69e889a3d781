#pragma once
// A UIGray that follows the button on its object: grey while the button is not interactable,
// checked every frame.
#include "engine/ui/Selectable.h"
#include "framework/widgets/UIGray.h"

namespace bv::fw {

class ButtonDisableGray : public UIGray {
public:
    ButtonDisableGray() : UIGray(kUpdate) {}
    std::string_view typeName() const override { return "ButtonDisableGray"; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bool disabled() const;
    Handle<Selectable> _button;
};

}  // namespace bv::fw
