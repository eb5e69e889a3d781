#pragma once
// Registered at boot under its name; its behaviour arrives with its own subsystem. Until then it is
// ready at creation and does nothing else.
#include "framework/core/Manager.h"

namespace bv::fw {

class AnalyticsManager : public Manager {
public:
    std::string_view typeName() const override { return "AnalyticsManager"; }
    // Shuts the vendor SDKs down at quit; nothing to shut down yet.
    void Uninitialize() { m_Uninitialized = true; }
    bool isUninitialized() const { return m_Uninitialized; }

private:
    bool m_Uninitialized = false;
};

}  // namespace bv::fw
