#pragma once
// A byte buffer value for scripts: length, 1-based byte indexing, sub-ranges and conversion to a
// Lua string. Zero bytes are ordinary bytes.
#include <string>
#include <string_view>

namespace bv {

class LuaBindingSet;

class LuaByteArray {
public:
    LuaByteArray() = default;
    explicit LuaByteArray(std::string bytes) : m_Bytes(std::move(bytes)) {}

    int length() const { return static_cast<int>(m_Bytes.size()); }
    const std::string& bytes() const { return m_Bytes; }
    std::string& bytes() { return m_Bytes; }
    // Lua-style range: 1-based, negative counts from the end, clamped like string.sub.
    LuaByteArray sub(int i, int j) const;

private:
    std::string m_Bytes;
};

void AddByteArrayBindings(LuaBindingSet& set);

}  // namespace bv
