// Calls from the framework into scripts through the Lua host, each beside the same call written
// with the plain Lua C API (traceback handler included, as the host logs errors with one) in the
// same run. Pairs are Ours_<op> / Plain_<op>; the summary prints ours / plain.
#include <benchmark/benchmark.h>

#include "bench/support/OursVsPlainReporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/core/App.h"
#include "framework/scripting/LuaCallback.h"
#include "framework/scripting/LuaManager.h"

namespace bv::bench {

namespace {

using fw::App;
using fw::LuaCallback;
using fw::LuaManager;

// An engine with "Global" and the Lua host, and the script functions the benchmarks drive.
struct Fixture {
    // Owns the engine that the other members depend on; lua and L are plain pointers into objects
    // that live elsewhere.
    std::unique_ptr<Engine> engine;
    LuaManager* lua = nullptr;
    lua_State* L = nullptr;
    // Registry key of the traceback handler, so plainCall can fetch it by integer without a name
    // lookup.
    int tracebackRef = LUA_NOREF;
    int handle = 0;

    Fixture() {
        Log::SetConsoleEnabled(false);
        engine = std::make_unique<Engine>();
        GameObject::Create("Global");
        App::Instance().AddManager<LuaManager>("LuaManager");
        lua = App::luaManager();
        L = lua->lua()->L();
        // The script functions do no more than add to a counter, so the time measured is mostly
        // that of the call itself. `objects` is local to the chunk, which leaves
        // CallHandleFunction as the way to reach its entry from C.
        lua->lua()->doString(R"lua(
            Network = { received = 0 }
            function Network.OnMessage(id) Network.received = Network.received + id end
            local objects = { { received = 0, Poke = function(self, n) self.received = self.received + n end } }
            function CallHandleFunction(handle, name, ...)
                local obj = objects[handle]
                return obj[name](obj, ...)
            end
            Owner = { received = 0 }
            function Owner.OnDone(self, a, b) self.received = self.received + a + b end
        )lua", "=bench");
        // Lua tables written as lists count from 1, so this handle selects the one entry of
        // `objects`.
        handle = 1;
        lua_pushcfunction(L, &LuaTraceback);
        // luaL_ref pops the function it stores, which leaves the stack as it was before the push.
        tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // Expects the function and then its nargs arguments on top of the stack, and leaves neither
    // behind. Results are dropped, because lua_pcall is asked for 0.
    void plainCall(int nargs) {
        // Stack index of the function: with 3 arguments above a function at index 1, the top is 4
        // and 4 - 3 = 1.
        int fn = lua_gettop(L) - nargs;
        lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef);
        // Slides the handler under the function, which moves up to fn + 1. lua_pcall needs the
        // handler at a fixed index below what it consumes.
        lua_insert(L, fn);
        // A failed call leaves one error message above the handler. It has to go first, so that
        // lua_remove leaves the stack at its old height.
        if (lua_pcall(L, nargs, 0, fn) != 0) lua_pop(L, 1);
        lua_remove(L, fn);
    }
};

Fixture& fixture() {
    // Built on the first call, when a benchmark runs, and shared by every benchmark here. The
    // script counters therefore carry on from one benchmark to the next.
    static Fixture f;
    return f;
}

void perCall(benchmark::State& st) {
    // The rate is iterations per second and kInvert turns it into seconds per iteration. 2,000,000
    // iterations in 0.1 s give 5e-8, which the reporter multiplies by 1e9 to show 50 ns.
    st.counters["ns/op"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Ours_CallFunctionDotted(benchmark::State& st) {
    auto& f = fixture();
    for (auto _ : st) f.lua->CallFunction("Network.OnMessage", 1);
    perCall(st);
}

void Plain_CallFunctionDotted(benchmark::State& st) {
    auto& f = fixture();
    lua_State* L = f.L;
    for (auto _ : st) {
        lua_getglobal(L, "Network");
        lua_getfield(L, -1, "OnMessage");
        // Drops the Network table from under the function, or plainCall would leave it on the
        // stack in each iteration.
        lua_remove(L, -2);
        lua_pushinteger(L, 1);
        f.plainCall(1);
    }
    perCall(st);
}

void Ours_CallObjectFunction(benchmark::State& st) {
    auto& f = fixture();
    for (auto _ : st) f.lua->CallObjectFunction(f.handle, "Poke", 1);
    perCall(st);
}

void Plain_CallObjectFunction(benchmark::State& st) {
    auto& f = fixture();
    lua_State* L = f.L;
    for (auto _ : st) {
        lua_getglobal(L, "CallHandleFunction");
        lua_pushinteger(L, f.handle);
        lua_pushlstring(L, "Poke", 4);
        lua_pushinteger(L, 1);
        f.plainCall(3);
    }
    perCall(st);
}

void Ours_LuaCallbackCall2(benchmark::State& st) {
    auto& f = fixture();
    // Both references are taken before the loop, so the lookups by name stay out of the measured
    // time.
    f.lua->lua()->pushGlobal("Owner");
    LuaRef self = LuaRef::Pop(f.L);
    f.lua->lua()->pushGlobal("Owner.OnDone");
    LuaCallback cb(self, LuaRef::Pop(f.L));
    for (auto _ : st) cb.Call(1, 2.0);
    perCall(st);
}

void Plain_LuaCallbackCall2(benchmark::State& st) {
    auto& f = fixture();
    lua_State* L = f.L;
    lua_getglobal(L, "Owner");
    int self = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "Owner");
    lua_getfield(L, -1, "OnDone");
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    // luaL_ref took the function; this pops the Owner table that was below it.
    lua_pop(L, 1);
    for (auto _ : st) {
        // The function goes first, then self as its first argument. That is why plainCall is told
        // 3 although the script is given two values.
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_rawgeti(L, LUA_REGISTRYINDEX, self);
        lua_pushinteger(L, 1);
        lua_pushnumber(L, 2.0);
        f.plainCall(3);
    }
    // The Lua state outlives this function, and the library may call it several times while it
    // settles the iteration count, so both registry slots are given back.
    luaL_unref(L, LUA_REGISTRYINDEX, fn);
    luaL_unref(L, LUA_REGISTRYINDEX, self);
    perCall(st);
}

}  // namespace

// The reporter pairs results by the text after the prefix, so both names of a pair must keep the
// same ending or their row drops out of the table.
BENCHMARK(Ours_CallFunctionDotted);
BENCHMARK(Plain_CallFunctionDotted);
BENCHMARK(Ours_CallObjectFunction);
BENCHMARK(Plain_CallObjectFunction);
BENCHMARK(Ours_LuaCallbackCall2);
BENCHMARK(Plain_LuaCallbackCall2);

}  // namespace bv::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bv::bench::OursVsPlainReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
