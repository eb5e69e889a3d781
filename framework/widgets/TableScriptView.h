#pragma once
// What the card table's rows and cells share: a script object made by class name alone (no
// module to require), an init that ends with "InitView"(object), and an open that waits for it.
#include <string_view>

#include "engine/task/Task.h"
#include "framework/ui/View.h"

namespace bv::fw {

class TableScriptView : public View {
public:
    std::string_view typeName() const override { return "TableScriptView"; }

    void OpenView(const ViewArgs& args) override;
    void CloseView() override { CallScript("CloseView"); }
    void DestroyView() override;
    virtual void ReopenView() {}

protected:
    TableScriptView() = default;
    void MakeScriptObject();
    void FinishInit();

private:
    Task OpenWhenInited();
};

}  // namespace bv::fw
