#pragma once
// The tutorial panel: forwards the taps on one object (the guide's highlight) to a control
// elsewhere, and while listening tells the scripts of every released tap on the screen through
// the global "SendListenScreenClickName".
#include <cstdint>
#include <string_view>

#include "engine/task/Task.h"
#include "framework/ui/Panel.h"

namespace bv {
class GameObject;
}

namespace bv::fw {

class UIGuidePanel : public Panel {
public:
    std::string_view typeName() const override { return "UIGuidePanel"; }

    bool isListen = false;
    TaskHandle listenCor;

    // Touches on disObj reach recObj's event trigger (or, without one, its button); the
    // dispatcher forwards to exactly that receiver from then on.
    void AddDispatcherAndReciever(GameObject* disObj, GameObject* recObj);
    void StartListenScreenClick();
    void StopListenScreenClick();

    void OnDisable() override;

private:
    Task ListenScreenClick();
};

}  // namespace bv::fw
