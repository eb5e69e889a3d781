#pragma once
// Registered at boot under its name; it has no behaviour of its own and is ready at creation.
#include "framework/core/Manager.h"

namespace bv::fw {

class JPushManager : public Manager {
public:
    std::string_view typeName() const override { return "JPushManager"; }
};

}  // namespace bv::fw
