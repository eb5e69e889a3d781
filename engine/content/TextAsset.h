#pragma once
// Bytes of a text or binary file in a package ("Name.lua.bytes", configuration, localisation).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

class TextAsset : public Object {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes) : Object(std::move(name)), m_Bytes(std::move(bytes)) {}

    std::string_view typeName() const override { return "TextAsset"; }
    const std::vector<uint8_t>& bytes() const { return m_Bytes; }
    std::string text() const { return {m_Bytes.begin(), m_Bytes.end()}; }

private:
    std::vector<uint8_t> m_Bytes;
};

}  // namespace bv
