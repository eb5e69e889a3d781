#pragma once
// Base of the long-lived services on the persistent "Global" object. A manager reports start-up
// completion through Ready; the boot polls App::IsAllManagerReady() once per frame.
#include "engine/core/Behaviour.h"

namespace bv::fw {

class Manager : public Behaviour {
public:
    std::string_view typeName() const override { return "Manager"; }
    bool Ready() const { return _ready; }

    // Slot order as in the original: destroy hook first, then ready hook.
    virtual void OnManagerDestroy() {}
    // The base marks the manager ready. Subclasses that need time call it when done.
    virtual void OnManagerReady() { _ready = true; }

    void Awake() override { OnManagerReady(); }
    void OnDestroy() override { OnManagerDestroy(); }

protected:
    explicit Manager(uint8_t updateFlags = kNoUpdates) : Behaviour(updateFlags) {}

private:
    bool _ready = false;
};

}  // namespace bv::fw
