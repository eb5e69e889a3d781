#pragma once
// Registered at boot under its name; it has no behaviour of its own and is ready at creation.
#include "framework/core/Manager.h"

namespace bv::fw {

class HelpshiftManager : public Manager {
public:
    std::string_view typeName() const override { return "HelpshiftManager"; }
};

}  // namespace bv::fw
