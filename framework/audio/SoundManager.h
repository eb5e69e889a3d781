#pragma once
// Registered at boot under its name; its behaviour arrives with its own subsystem. Until then it is
// ready at creation and does nothing else.
#include "framework/core/Manager.h"

namespace bv::fw {

class SoundManager : public Manager {
public:
    std::string_view typeName() const override { return "SoundManager"; }
};

}  // namespace bv::fw
