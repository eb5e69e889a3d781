// LuaCallback: with and without its table, up to two arguments, empty and released callbacks,
// script errors, and a callback that outlives its VM.
#include <gtest/gtest.h>

#include "framework/scripting/LuaCallback.h"
#include "framework/scripting/TweenLuaCallback.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// The scripts append to the global got on each call, so one string comparison checks order, self
// and both arguments together.
class LuaCallbackTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", R"lua(
            got = ""
            Owner = { name = "owner" }
            function Owner.OnDone(self, a, b) got = got .. "[" .. tostring(self and self.name) .. "," .. tostring(a) .. "," .. tostring(b) .. "]" end
            function Plain(a, b) got = got .. "<" .. tostring(a) .. "," .. tostring(b) .. ">" end
            function Fails() error("callback failed") end
        )lua"}});
        ASSERT_TRUE(StartLua());
        ASSERT_TRUE(lua().DoFile("Main.lua"));
    }
    // Pushes the global onto the VM stack and pops it into the LuaRef, which leaves the stack as
    // it was. Dotted names such as Owner.OnDone work too.
    LuaRef Ref(const std::string& name) {
        lua_State* L = lua().lua()->L();
        lua().lua()->pushGlobal(name);
        return LuaRef::Pop(L);
    }
};

TEST_F(LuaCallbackTest, CallsWithTheTableFirstWhenThereIsOne) {
    LuaCallback withTable(Ref("Owner"), Ref("Owner.OnDone"));
    withTable.Call();
    withTable.Call(1);
    withTable.Call("a", 2.5);
    LuaCallback plain({}, Ref("Plain"));
    plain.Call(true, "b");
    // In the bracketed entries self.name is owner, so the table went in as self. Plain has no
    // table and gets true as its first argument.
    EXPECT_EQ(Global("got"), "[owner,nil,nil][owner,1,nil][owner,a,2.5]<true,b>");
}

TEST_F(LuaCallbackTest, EmptyAndReleasedCallbacksIgnoreCall) {
    LuaCallback empty;
    empty.Call(1, 2);
    // A table without a function has nothing to call.
    LuaCallback tableOnly(Ref("Owner"), {});
    tableOnly.Call();
    TweenLuaCallback tween(Ref("Owner"), Ref("Owner.OnDone"));
    LuaCallback& base = tween;
    // Releasing through the base reference must also clear super, the derived type's own
    // reference.
    base.Release();
    EXPECT_FALSE(tween.IsValid());
    EXPECT_FALSE(tween.super.isValid());
    tween.Call(1);
    EXPECT_EQ(Global("got"), "");
    EXPECT_EQ(log().count(LogType::Error), 0u);
}

TEST_F(LuaCallbackTest, AScriptErrorIsLoggedWithItsTraceback) {
    LuaCallback failing({}, Ref("Fails"));
    failing.Call(1);
    EXPECT_TRUE(log().contains(LogType::Error, "callback failed"));
    EXPECT_TRUE(log().contains(LogType::Error, "stack traceback"));
    // The error path must leave the stack empty too, or failed callbacks would pile up values.
    EXPECT_EQ(lua_gettop(lua().lua()->L()), 0);
}

TEST_F(LuaCallbackTest, ACallbackKeptPastCloseDoesNothing) {
    LuaCallback kept(Ref("Owner"), Ref("Owner.OnDone"));
    // The VM goes first while kept still holds two references into it, so IsValid, Call, Release
    // and the destructor all run without a VM.
    lua().Close();
    EXPECT_FALSE(kept.IsValid());
    kept.Call(1, 2);
    kept.Release();
}

}  // namespace
}  // namespace bv::fw::test
