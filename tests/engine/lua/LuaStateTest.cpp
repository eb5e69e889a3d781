// The VM wrapper from the C++ side: references, delegates, calls by dotted name, chunks.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/lua/LuaDelegate.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "tests/engine/lua/LuaScriptFixture.h"
#include "tests/engine/lua/LuaTestBindings.h"

namespace bv::test {

TEST(LuaRef, CopiesAndMovesHoldTheirOwnReference) {
    LuaState state;
    lua_State* L = state.L();
    lua_newtable(L);
    // Pop takes the table off the stack into the reference, which is why the stack is expected to
    // be empty at the end.
    LuaRef a = LuaRef::Pop(L);
    LuaRef b = a;
    EXPECT_TRUE(b.isTable());
    EXPECT_TRUE(a == b);
    // Equal references still use separate registry slots. With a shared slot, releasing one copy
    // would pull the value from under the other.
    EXPECT_NE(a.registryIndex(), b.registryIndex());
    LuaRef c = std::move(a);
    // Reading a after the move is intended: a moved-from reference must be empty, or both a and c
    // would release the same slot.
    EXPECT_FALSE(a.isValid());
    EXPECT_TRUE(c == b);
    // This releases only b's slot; c took over the one that a had and must still find its table
    // there.
    b.reset();
    EXPECT_TRUE(c.isTable());
    c = c;  // self-assignment keeps the value
    EXPECT_TRUE(c.isTable());
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaRef, IsEmptyAndHarmlessAfterTheVmCloses) {
    // Both are declared outside the block, so they are still alive when the LuaState is destroyed
    // and have to cope with its end.
    LuaRef kept;
    LuaDelegate<int(int)> twice;
    {
        LuaState state;
        state.openStandardLibraries();
        ASSERT_TRUE(state.doString("function twice(x) return x * 2 end", "=t"));
        state.pushGlobal("twice");
        kept = LuaRef::Pop(state.L());
        // The delegate gets a copy, so kept and twice each hold a reference when the VM closes.
        twice = LuaDelegate<int(int)>(kept);
        EXPECT_EQ(twice(4), 8);
    }
    EXPECT_FALSE(kept.isValid());
    // A null state shows that the reference learned of the closing; with the old pointer it would
    // later release its slot in a freed VM.
    EXPECT_EQ(kept.state(), nullptr);
    EXPECT_EQ(twice(4), 0);  // does nothing
    LuaRef copy = kept;       // copying and releasing a dead reference is fine too
    copy.reset();
}

TEST(LuaDelegate, CallsWithSelfAndConvertsTheResult) {
    LuaState state;
    state.openStandardLibraries();
    ASSERT_TRUE(state.doString("obj = { base = 10 }\nfunction obj.add(self, a, b) return self.base + a + b end", "=t"));
    state.pushGlobal("obj.add");
    LuaRef fn = LuaRef::Pop(state.L());
    state.pushGlobal("obj");
    LuaRef self = LuaRef::Pop(state.L());
    // The stored self goes in front of the arguments: add(1, 2) calls obj.add(obj, 1, 2), which is
    // 10 + 1 + 2 = 13.
    LuaDelegate<int(int, int)> add(fn, self);
    EXPECT_EQ(add(1, 2), 13);
    // The function is the same and again returns the number 13. Lua's own lua_isstring accepts
    // numbers, so the conversion has to be stricter than that to give the empty default.
    LuaDelegate<std::string(int, int)> wrongType(fn, self);
    EXPECT_EQ(wrongType(1, 2), "");  // a number is not a string: default, no crash
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST(LuaDelegate, ErrorsAreLoggedWithTraceback) {
    LuaState state;
    state.openStandardLibraries();
    ASSERT_TRUE(state.doString("function inner() error('bad thing') end\nfunction outer(x) inner() return x end", "@cb.lua"));
    state.pushGlobal("outer");
    LuaDelegate<int(int)> d(LuaRef::Pop(state.L()));
    auto capture = LogCapture::Start();
    EXPECT_EQ(d(5), 0);
    EXPECT_TRUE(capture->contains(LogType::Error, "cb.lua:1: bad thing"));
    EXPECT_TRUE(capture->contains(LogType::Error, "stack traceback"));
    // The frame of inner exists only until the stack unwinds, so the traceback must be taken by a
    // message handler while the error is being raised.
    EXPECT_TRUE(capture->contains(LogType::Error, "in function 'inner'"));
    capture->stop();
    EXPECT_EQ(lua_gettop(state.L()), 0);
    LuaDelegate<void()> empty;
    empty();  // nothing happens
}

TEST(LuaState, CallsGlobalsByDottedName) {
    LuaState state;
    state.openStandardLibraries();
    ASSERT_TRUE(state.doString("Network = { Sub = {} }\n"
                               "function Network.Sub.Sum(a, b) return a + b end\n"
                               "function Network.Echo(s) last = s end",
                               "=t"));
    EXPECT_EQ(state.callResult<int>("Network.Sub.Sum", 2, 3), 5);
    // The length is given because a plain C string would end at the zero. The 2 + 1 + 5 = 8 bytes
    // must arrive whole, which the length check on last confirms.
    EXPECT_TRUE(state.call("Network.Echo", std::string("hi\0there", 8)));
    EXPECT_EQ(state.callResult<std::string>("tostring", 12), "12");
    state.pushGlobal("last");
    EXPECT_EQ(lua_objlen(state.L(), -1), 8u);
    lua_pop(state.L(), 1);

    auto capture = LogCapture::Start();
    EXPECT_FALSE(state.call("Network.Missing"));
    // Already the first name is nil here, so the lookup has to stop there instead of indexing nil
    // for the rest of the path.
    EXPECT_FALSE(state.call("Nothing.At.All", 1));
    EXPECT_EQ(state.callResult<int>("Network.Sub", 1), 0);  // a table, not a function
    EXPECT_TRUE(capture->contains(LogType::Error, "Lua function Network.Missing does not exist"));
    capture->stop();
    // The failed lookups end at different depths of the path, and each must take its intermediate
    // tables off the stack again.
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST(LuaState, LookupsThroughRaisingMetatablesDoNotEscape) {
    LuaState state;
    state.openStandardLibraries();
    // The error comes from the lookup itself, before there is a function to call. The lookup
    // therefore has to run protected too: an error outside a protected call goes to Lua's panic
    // function and ends the process.
    ASSERT_TRUE(state.doString("Strict = setmetatable({}, { __index = function(_, k) error('no ' .. k) end })", "=t"));
    auto capture = LogCapture::Start();
    EXPECT_FALSE(state.call("Strict.Thing"));
    EXPECT_TRUE(capture->contains(LogType::Error, "no Thing"));
    capture->stop();
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST(LuaState, ChunkErrorsAreReportedNotThrown) {
    LuaState state;
    state.openStandardLibraries();
    std::string error;
    // This chunk fails to compile, so none of it runs. The next one compiles and fails while
    // running, which is why only that one is checked for a traceback.
    EXPECT_FALSE(state.doString("this is not lua", "@broken.lua", &error));
    EXPECT_NE(error.find("broken.lua:1:"), std::string::npos);
    EXPECT_FALSE(state.doString("local t = nil; return t.x", "@nil.lua", &error));
    EXPECT_NE(error.find("attempt to index"), std::string::npos);
    EXPECT_NE(error.find("stack traceback"), std::string::npos);
    // An error value need not be a string. One with __tostring is reported through it, and a bare
    // table, as in the next case, by naming its type.
    EXPECT_FALSE(state.doString("error(setmetatable({}, { __tostring = function() return 'custom' end }))", "=t", &error));
    EXPECT_NE(error.find("custom"), std::string::npos);
    EXPECT_FALSE(state.doString("error({})", "=t", &error));
    EXPECT_NE(error.find("error object is a table value"), std::string::npos);
    EXPECT_FALSE(state.doFile("Main.lua", &error));  // no loader
    EXPECT_NE(error.find("no script loader"), std::string::npos);
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST(LuaState, StackGuardRestoresTheTop) {
    LuaState state;
    lua_State* L = state.L();
    lua_pushinteger(L, 1);
    {
        // The guard notes a top of 1, so leaving the block drops 2 and 3 but keeps the 1 pushed
        // before it.
        LuaStackGuard guard(L);
        lua_pushinteger(L, 2);
        lua_pushinteger(L, 3);
    }
    EXPECT_EQ(lua_gettop(L), 1);
}

using LuaDelegates = LuaScriptFixture;

// A callback stored by C++ from a script: called with arguments, errors logged, replaced freely.
TEST_F(LuaDelegates, StoredScriptCallbacks) {
    ASSERT_EQ(Run("Creature.SetCallback(function(x, s) seen = s; return x + 1 end)"), "");
    // The call goes straight from C++ with no script running: 41 + 1 gives 42, and the string is
    // checked through the global the callback sets.
    EXPECT_EQ(CreatureCallback()(41, "hello"), 42);
    EXPECT_EQ(Run("assert(seen == 'hello')"), "");
    EXPECT_EQ(Run("assert(Creature.Fire(1, 'x') == 2)"), "");  // C++ -> Lua from inside a Lua call
    // Setting a new callback replaces the old one. Its failure stays in the log, and the caller
    // gets 0, the default for int.
    ASSERT_EQ(Run("Creature.SetCallback(function(x) error('callback broke') end)"), "");
    auto capture = LogCapture::Start();
    EXPECT_EQ(CreatureCallback()(1, "x"), 0);
    EXPECT_TRUE(capture->contains(LogType::Error, "callback broke"));
    capture->stop();
    // A wrong argument is raised to the calling script, unlike an error inside the callback, which
    // is only logged.
    EXPECT_NE(Run("Creature.SetCallback(5)").find("expected function, got number 5"), std::string::npos);
    // nil is a valid argument and empties the delegate, which also leaves the shared static clear
    // for later tests.
    ASSERT_EQ(Run("Creature.SetCallback(nil)"), "");
    EXPECT_FALSE(CreatureCallback().isValid());
    EXPECT_EQ(lua_gettop(m_State->L()), 0);
}

}  // namespace bv::test
