#pragma once
// The view at the root of a full-screen panel that the UI manager opens and closes: scales its
// canvas to the screen, shows and hides itself through a canvas group (a closed panel stays active
// at alpha 0; only the UI manager deactivates panel objects), and plays its "Container" animation
// once the script opened it.
#include "engine/core/Math.h"
#include "engine/task/Task.h"
#include "framework/ui/View.h"

namespace bv {
class Behaviour;
class CanvasGroup;
}  // namespace bv

namespace bv::fw {

class Panel : public View {
public:
    std::string_view typeName() const override { return "Panel"; }

    void InitView(const ViewArgs& args) override;
    void OpenView(const ViewArgs& args) override;
    void CloseView() override;
    void DestroyView() override;
    virtual void OnInitViewStart(const ViewArgs& args);
    virtual void OnInitViewEnd(const ViewArgs& args);
    virtual void ReopenView();
    virtual void OnCloseViewEnd();
    virtual void OnDestroyViewEnd();
    virtual void OnWaitInitOpenViewEnd(const ViewArgs& args);

    bool isVisible() const { return m_Visible == 1; }
    void Update() override;

    Handle<CanvasGroup> canvasGroup;
    Handle<GameObject> container;
    Handle<Behaviour> containerAnim;
    bool animState = false;
    int m_Visible = 0;
    int m_VisibleLast = 0;

    // (w / ref.x)^(1 - m) * (h / ref.y)^m
    static float GetScale(float width, float height, Vector2 reference, float match);

protected:
    void InitStart();
    Task WaitInitThenOpen(ViewArgs args);
};

}  // namespace bv::fw
