#pragma once
// A shader is only its name here: the headless engine draws nothing, materials refer to it.
#include <string>

#include "engine/core/Object.h"

namespace bv {

class Shader : public Object {
public:
    explicit Shader(std::string name) : Object(std::move(name)) {}
    std::string_view typeName() const override { return "Shader"; }
};

}  // namespace bv
