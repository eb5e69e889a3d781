#pragma once
// Errors raised while checking Lua arguments. Thrown inside a binding's C++ scope and turned into
// a Lua error only after every C++ object of the call has been destroyed.
#include <lua.hpp>

#include <stdexcept>
#include <string>

namespace bv {

// A value of the wrong kind at a stack index (argument index 0 = self).
class LuaArgError : public std::runtime_error {
public:
    LuaArgError(int index, std::string expected, std::string got)
        : std::runtime_error("expected " + expected + ", got " + got),
          m_Index(index), m_Expected(std::move(expected)), m_Got(std::move(got)) {}
    int index() const { return m_Index; }
    const std::string& expected() const { return m_Expected; }
    const std::string& got() const { return m_Got; }
    void setIndex(int index) { m_Index = index; }

private:
    int m_Index;
    std::string m_Expected;
    std::string m_Got;
};

// Any other failure that should read as a plain message ("... has been destroyed").
class LuaScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the value at idx is, for messages: "nil", "number 1.5", "string", "Vector3", "Transform (destroyed)".
std::string LuaDescribe(lua_State* L, int idx);

}  // namespace bv
