// Costs of the binding layer beside the same operation written with the plain Lua C API, in the
// same run. Each pair is named Ours_<op> and Plain*_<op>; the summary prints ours / plain.
// MethodCall uses a class with properties (a C __index, like Plain_); MethodCallNoProperties a
// class without, which the binder gives a table __index (like PlainTableIndex_).
#include <benchmark/benchmark.h>

#include "bench/support/OursVsPlainReporter.h"

#include <cstdio>
#include <map>
#include <string>

#include "bench/lua/PlainLua.h"
#include "engine/core/Math.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaDelegate.h"
#include "engine/lua/LuaRunner.h"
#include "engine/lua/LuaState.h"

namespace bv::bench {

namespace {

// Differs from Adder for the benchmarks only in that value is bound as a field, which puts
// property lookup in the path of its method calls.
struct Counter {
    double value = 0;
    void Add(double d) { value += d; }
};

// Methods only: bound with a plain method-table __index.
struct Adder {
    // Not bound, so scripts can reach Add but not this total; binding it would turn Adder into a
    // class with properties and end the comparison with the table __index.
    double value = 0;
    void Add(double d) { value += d; }
};

// Built once by the lambda on the first call; later calls return the same static set.
const LuaBindingSet& benchBindings() {
    static const LuaBindingSet set = [] {
        LuaBindingSet s;
        s.addClass<Counter>("Counter").method<&Counter::Add>("Add").field<&Counter::value>("value");
        s.addClass<Adder>("Adder").method<&Adder::Add>("Add");
        // Only Twice is added here. vectorLoop makes its start value with Vector3.New, so that
        // global must come from somewhere other than this set.
        s.addClass<Vector3>("BenchVec").function<[](const Vector3& v) { return v * 2.0f; }>("Twice");
        return s;
    }();
    return set;
}

// Spreads the cost of entering a loop (two or three pushes and one protected call) over 1000
// operations. Loop benchmarks must pass the same number to perCall, or their ns/op is wrong by
// that factor.
constexpr int kLoop = 1000;  // Lua-side loops run this many operations per iteration

// One VM with both layers and the script functions the benchmarks drive.
struct Fixture {
    LuaState state;
    Counter counter;
    // PushPlainCounter is given the address of this member and of plainTable, so the Fixture has
    // to stay where it was built; fixture() keeps it in a static.
    PlainCounter plain;
    PlainCounter plainTable;
    // Registry slot of the message handler that plainCall fetches; LUA_NOREF until the constructor
    // fills it.
    int tracebackRef = LUA_NOREF;

    Fixture() {
        LuaSetUpVm(state);
        state.bind(benchBindings());
        lua_State* L = state.L();
        // Registers the plain types, so it comes before the PushPlainCounter calls below.
        OpenPlainLibrary(L);
        LuaStack<Counter>::push(L, counter);  // a value copy is fine: the loop reads it back
        lua_setglobal(L, "counter");
        LuaStack<Adder>::push(L, Adder{});
        lua_setglobal(L, "adder");
        PushPlainCounter(L, &plain, false);
        lua_setglobal(L, "plainCounter");
        PushPlainCounter(L, &plainTable, true);
        lua_setglobal(L, "plainTableCounter");
        // The loops take the object as a parameter, so one methodLoop body drives every counter
        // and the global is looked up once per loop, not once per operation. Each vector loop
        // feeds its result into the next pass, so no pass can reuse an earlier result. The leading
        // = in the chunk name makes Lua print it as plain "bench" in messages.
        state.doString(R"(
            Network = { received = 0 }
            function Network.OnMessage(id) Network.received = Network.received + id end
            function OnTwo(a, b) Network.received = Network.received + a + b end
            function methodLoop(o, n) for i = 1, n do o:Add(1) end end
            function propertyLoop(o, n) for i = 1, n do o.value = o.value + 1 end end
            function vectorLoop(n) local v = Vector3.New(1, 2, 3) for i = 1, n do v = BenchVec.Twice(v) end return v end
            function plainVectorLoop(n) local v = Plain.NewVec(1, 2, 3) for i = 1, n do v = Plain.Twice(v) end return v end
            function tableVectorLoop(n) local v = { x = 1, y = 2, z = 3 } for i = 1, n do v = Plain.TableTwice(v) end return v end
        )", "=bench");
        // luaL_ref pops the function it stores, so the constructor adds nothing to the stack here.
        lua_pushcfunction(L, &LuaTraceback);
        tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // Plain protected call with a cached handler, the function and args already pushed.
    void plainCall(int nargs) {
        lua_State* L = state.L();
        // Index of the function, which the handler then takes over. With an empty stack below, a
        // function and 2 arguments give top 3 and fn 1; after the insert the handler is at 1, the
        // function at 2 and the arguments at 3 and 4.
        int fn = lua_gettop(L) - nargs;
        lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef);
        lua_insert(L, fn);
        // A failed call leaves one message in place of the function and arguments. Popping it puts
        // the handler back on top, so both outcomes end with the stack as it was before the
        // function was pushed.
        if (lua_pcall(L, nargs, 0, fn) != 0) lua_pop(L, 1);
        lua_remove(L, fn);
    }

    // Runs one script loop of kLoop passes. With a null global the loop gets only the count, as
    // the vector loops expect; otherwise the object goes first and the count second.
    void runLoop(const char* fn, const char* global) {
        lua_State* L = state.L();
        lua_getglobal(L, fn);
        if (global) lua_getglobal(L, global);
        lua_pushinteger(L, kLoop);
        plainCall(global ? 2 : 1);
    }
};

// One VM serves all benchmarks here, so Network.received and the counters keep growing from one to
// the next.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The rate is operations per second and kInvert turns it into seconds per operation. For example,
// 10 iterations of 1000 operations in 1 ms give 10,000,000 per second, stored as 1e-7, which is
// 100 ns.
void perCall(benchmark::State& st, int perIteration) {
    st.counters["ns/op"] = benchmark::Counter(double(st.iterations()) * perIteration,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Ours_CallByDottedName(benchmark::State& st) {
    auto& f = fixture();
    for (auto _ : st) f.state.call("Network.OnMessage", 1);
    perCall(st, 1);
}

void Plain_CallByDottedName(benchmark::State& st) {
    auto& f = fixture();
    lua_State* L = f.state.L();
    for (auto _ : st) {
        lua_getglobal(L, "Network");
        lua_getfield(L, -1, "OnMessage");
        // Drops the Network table from under the function, because plainCall expects just the
        // function and its arguments on top.
        lua_remove(L, -2);
        lua_pushinteger(L, 1);
        f.plainCall(1);
    }
    perCall(st, 1);
}

void Ours_CallCachedRef(benchmark::State& st) {
    auto& f = fixture();
    // The name is resolved once, outside the timed loop, so only pushing the reference and calling
    // it are measured.
    f.state.pushGlobal("Network.OnMessage");
    LuaRef ref = LuaRef::Pop(f.state.L());
    lua_State* L = f.state.L();
    for (auto _ : st) {
        ref.push(L);
        lua_pushinteger(L, 1);
        f.state.pcall(1, 0);
    }
    perCall(st, 1);
}

void Plain_CallCachedRef(benchmark::State& st) {
    auto& f = fixture();
    lua_State* L = f.state.L();
    lua_getglobal(L, "Network");
    lua_getfield(L, -1, "OnMessage");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // luaL_ref has already popped the function; this removes the Network table left below it.
    lua_pop(L, 1);
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, 1);
        f.plainCall(1);
    }
    // The library may run this function several times while it looks for an iteration count, so
    // each run gives its registry slot back.
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    perCall(st, 1);
}

void Ours_Delegate2Args(benchmark::State& st) {
    auto& f = fixture();
    f.state.pushGlobal("OnTwo");
    // The int and double parameters match the lua_pushinteger and lua_pushnumber of the plain
    // version.
    LuaDelegate<void(int, double)> d(LuaRef::Pop(f.state.L()));
    for (auto _ : st) d(1, 2.0);
    perCall(st, 1);
}

void Plain_Delegate2Args(benchmark::State& st) {
    auto& f = fixture();
    lua_State* L = f.state.L();
    lua_getglobal(L, "OnTwo");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, 1);
        lua_pushnumber(L, 2.0);
        f.plainCall(2);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    perCall(st, 1);
}

void Ours_MethodCall(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("methodLoop", "counter");
    perCall(st, kLoop);
}
void Plain_MethodCall(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("methodLoop", "plainCounter");
    perCall(st, kLoop);
}
void Ours_MethodCallNoProperties(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("methodLoop", "adder");
    perCall(st, kLoop);
}
void PlainTableIndex_MethodCallNoProperties(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("methodLoop", "plainTableCounter");
    perCall(st, kLoop);
}
// Same work as PlainTableIndex_MethodCallNoProperties under a second name: pairs are matched by
// the text after the prefix, so this one gives Ours_MethodCall a table __index baseline as well.
void PlainTableIndex_MethodCall(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("methodLoop", "plainTableCounter");
    perCall(st, kLoop);
}

// One operation here is a read and a write of value together.
void Ours_PropertyGetSet(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("propertyLoop", "counter");
    perCall(st, kLoop);
}
void Plain_PropertyGetSet(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("propertyLoop", "plainCounter");
    perCall(st, kLoop);
}

void Ours_VectorRoundTrip(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("vectorLoop", nullptr);
    perCall(st, kLoop);
}
void Plain_VectorRoundTrip(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("plainVectorLoop", nullptr);
    perCall(st, kLoop);
}
void PlainTable_VectorRoundTrip(benchmark::State& st) {
    for (auto _ : st) fixture().runLoop("tableVectorLoop", nullptr);
    perCall(st, kLoop);
}

}  // namespace

BENCHMARK(Ours_CallByDottedName);
BENCHMARK(Plain_CallByDottedName);
BENCHMARK(Ours_CallCachedRef);
BENCHMARK(Plain_CallCachedRef);
BENCHMARK(Ours_Delegate2Args);
BENCHMARK(Plain_Delegate2Args);
BENCHMARK(Ours_MethodCall);
BENCHMARK(Plain_MethodCall);
BENCHMARK(PlainTableIndex_MethodCall);
BENCHMARK(Ours_MethodCallNoProperties);
BENCHMARK(PlainTableIndex_MethodCallNoProperties);
BENCHMARK(Ours_PropertyGetSet);
BENCHMARK(Plain_PropertyGetSet);
BENCHMARK(Ours_VectorRoundTrip);
BENCHMARK(Plain_VectorRoundTrip);
BENCHMARK(PlainTable_VectorRoundTrip);

}  // namespace bv::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // No prefix is the start of another, so a name matches one baseline at most, while one
    // operation can have several: MethodCall has Plain_ and PlainTableIndex_.
    bv::bench::OursVsPlainReporter reporter({"Plain_", "PlainTableIndex_", "PlainTable_"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
