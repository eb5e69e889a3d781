#pragma once
// One page of a FragmentScroll: the widget on a fragment's object, with the page container the
// pager put it in. Its script hears "HiddenView" when the page is faded out far from the current
// one and "PreReopenView" when a swipe heads for it.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/ui/Widget.h"

namespace bv::fw {

class FragmentScroll;

class Fragment : public Widget {
public:
    Fragment() = default;
    std::string_view typeName() const override { return "Fragment"; }

    void OnInitViewStart(const ViewArgs& args) override;

    void HiddenView();
    void PreReopenView();
    void Hide() { setAlpha(0); }
    void Show() { setAlpha(1); }
    void OpenSlider();
    void CloseSlider();

    // The pager among the ancestors, looked up on first use.
    FragmentScroll* fatherScroll();
    float alpha() const;
    void setAlpha(float a);

    Handle<FragmentScroll> fragmentScroll;
    Handle<GameObject> continer;
    Handle<RectTransform> contextContainer;
    Handle<CanvasGroup> canvasGroup;
    // The viewport the pager gives the page at init ("InitView"(object, height, width)).
    float m_InitHeight = 0;
    float m_InitWidth = 0;
};

}  // namespace bv::fw
