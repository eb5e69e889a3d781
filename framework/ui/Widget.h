#pragma once
// A view inside a panel, driven by scripts (lists, tabs and the other widgets derive from it).
// Closing deactivates its object; after Destroy it can be initialised again.
#include "framework/ui/View.h"

namespace bv::fw {

class Widget : public View {
public:
    std::string_view typeName() const override { return "Widget"; }

    void Init() { InitView({}); }
    void Open() { OpenView({}); }
    void Close() { CloseView(); }
    void Destroy() { DestroyView(); }

    void InitView(const ViewArgs& args) override;
    void OpenView(const ViewArgs& args) override;
    void CloseView() override;
    void DestroyView() override;
    virtual void ReopenView();
    virtual void OnCloseViewEnd();
    virtual void OnDestroyViewEnd();
    virtual void OnInitViewStart(const ViewArgs& args);
    virtual void OnInitViewEnd(const ViewArgs& args);
    virtual void OnWaitInitOpenViewEnd(const ViewArgs& args);
};

}  // namespace bv::fw
