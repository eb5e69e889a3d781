/*
 * Stores layout wishes as plain fields and asks for a new layout when they change. The setters go
 * through change, which ends in SetDirty; enabling and disabling the component call SetDirty as
 * well, since its wishes may start or stop counting.
 */
#pragma once
// Overrides the sizes a UI object asks of its layout group: min, preferred and flexible per axis
// (negative = no say), or takes the object out of the group's layout altogether.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class LayoutElement : public Behaviour, public ILayoutElement {
public:
    uint32_t typeBits() const override { return ui_bits::kLayoutElementInterface | ui_bits::kLayoutElement; }
    LayoutElement() = default;
    std::string_view typeName() const override { return "LayoutElement"; }

    bool ignoreLayout() const { return m_IgnoreLayout; }
    void setIgnoreLayout(bool v) { change(m_IgnoreLayout, v); }
    float minWidth() const override { return m_MinWidth; }
    void setMinWidth(float v) { change(m_MinWidth, v); }
    float minHeight() const override { return m_MinHeight; }
    void setMinHeight(float v) { change(m_MinHeight, v); }
    float preferredWidth() const override { return m_PreferredWidth; }
    void setPreferredWidth(float v) { change(m_PreferredWidth, v); }
    float preferredHeight() const override { return m_PreferredHeight; }
    void setPreferredHeight(float v) { change(m_PreferredHeight, v); }
    float flexibleWidth() const override { return m_FlexibleWidth; }
    void setFlexibleWidth(float v) { change(m_FlexibleWidth, v); }
    float flexibleHeight() const override { return m_FlexibleHeight; }
    void setFlexibleHeight(float v) { change(m_FlexibleHeight, v); }
    int layoutPriority() const override { return m_LayoutPriority; }
    void setLayoutPriority(int v) { change(m_LayoutPriority, v); }

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

private:
    // Marks the layout only when the value really differs, so code may set the same size every
    // frame without causing rebuilds. The field is written before SetDirty, so whatever reads it
    // from then on sees the new value. A new property should get its setter through here too.
    template <class T>
    void change(T& field, T v) {
        if (field == v) return;
        field = v;
        SetDirty();
    }
    void SetDirty();

    bool m_IgnoreLayout = false;
    // All sizes start at -1, the "no say" value, so a freshly added element changes no size until
    // a setter is called. 0 is a real request.
    float m_MinWidth = -1, m_MinHeight = -1;
    float m_PreferredWidth = -1, m_PreferredHeight = -1;
    float m_FlexibleWidth = -1, m_FlexibleHeight = -1;
    int m_LayoutPriority = 1;
};

}  // namespace bv
