#pragma once
// Sizes its own UI rectangle to the min or preferred size its object asks for (a text's laid-out
// size, a layout group's totals), per axis, keeping the anchors. The usual scroll-view content.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class ContentSizeFitter : public Behaviour, public ILayoutController {
public:
    uint32_t typeBits() const override { return ui_bits::kLayoutControllerInterface; }
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;
    std::string_view typeName() const override { return "ContentSizeFitter"; }

    FitMode horizontalFit() const { return m_HorizontalFit; }
    void setHorizontalFit(FitMode m);
    FitMode verticalFit() const { return m_VerticalFit; }
    void setVerticalFit(FitMode m);

    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }
    bool isSelfController() const override { return true; }

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

private:
    void HandleSelfFittingAlongAxis(int axis);
    void SetDirty();

    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};

}  // namespace bv
