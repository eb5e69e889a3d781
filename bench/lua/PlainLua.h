#pragma once
// The same operations written directly with the plain Lua C API, as a careful hand-written layer
// would: the baseline each binding benchmark is compared with in the same run.
#include <lua.hpp>

namespace bv::bench {

struct PlainCounter {
    double value = 0;
};
struct PlainVec {
    float x, y, z;
};

// Registers PlainCounter (methods in a table __index, properties through a C __index),
// PlainVec (userdata) and table vectors.
void OpenPlainLibrary(lua_State* L);
// tableIndex: methods only, through a plain table __index (no properties).
void PushPlainCounter(lua_State* L, PlainCounter* c, bool tableIndex);

}  // namespace bv::bench
