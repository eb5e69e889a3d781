/*
 * Lets a test see which script callbacks a tween made, in what order and with which arguments.
 * Callback wraps a Lua function for the tween, the function adds its mark to one string, and Calls
 * returns that string. SetUp must have run first, since it defines the functions and the table
 * that Ref looks up by name.
 */
#pragma once
// An engine on a 0.05 s simulated frame with a bare Lua state for the scripts' callbacks: Lua
// functions append to the global `calls`, which the tests read back.
#include <string>

#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "framework/scripting/TweenLuaCallback.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw::test {

class TweenTest : public bv::test::EngineTest {
protected:
    EngineOptions options() override {
        EngineOptions o;
        o.simulatedFrameSeconds = 0.05;
        return o;
    }
    void SetUp() override {
        EngineTest::SetUp();
        m_Lua.openStandardLibraries();
        // Record adds one bracket group per call: "[]" without arguments, "[owner]" when it gets
        // the Owner table. Two calls without arguments read "[][]".
        ASSERT_TRUE(m_Lua.doString(R"lua(
            calls = ""
            Owner = { name = "owner" }
            function Record(...)
                local parts = {}
                for i = 1, select("#", ...) do
                    local v = select(i, ...)
                    parts[#parts + 1] = type(v) == "table" and (v.name or "table") or tostring(v)
                end
                calls = calls .. "[" .. table.concat(parts, ",") .. "]"
            end
            function Second() calls = calls .. "<second>" end
        )lua", "fixture"));
    }
    LuaRef Ref(const std::string& name) {
        m_Lua.pushGlobal(name);
        return LuaRef::Pop(m_Lua.L());
    }
    TweenLuaCallback Callback(const std::string& fn = "Record", bool withTable = false) {
        return TweenLuaCallback(withTable ? Ref("Owner") : LuaRef{}, Ref(fn));
    }
    std::string Calls() {
        m_Lua.pushGlobal("calls");
        // Copied into a std::string before the pop, because Lua may free the characters once the
        // value leaves the stack.
        std::string s = lua_tostring(m_Lua.L(), -1);
        lua_pop(m_Lua.L(), 1);
        return s;
    }
    void Frames(int n) { engine().runFrames(n); }

    LuaState m_Lua;
};

}  // namespace bv::fw::test
