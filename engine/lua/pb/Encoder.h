#pragma once
// Encodes Lua tables to protobuf bytes, driven by the schema of the current state. Failures
// are Lua errors; nesting is bounded so a table that contains itself cannot recurse forever.
#include <cstdint>
#include <vector>

#include "engine/lua/pb/State.h"

extern "C" {
#include <lua.h>
}

namespace bv::pb {

class Encoder {
public:
    Encoder(lua_State* L, State* s, int stateIdx) : m_L(L), m_StateIdx(stateIdx), m_Opt(s->options) {}

    // Writes the fields of the table at idx (absolute index).
    void encodeMessage(Type* t, int idx, Writer& w);
    // Writes field f with the Lua value at idx (a table for repeated and map fields).
    void encodeField(Field* f, int idx, Writer& w);
    // Runs t's encode hook on the value at idx when enabled; returns the index of the value
    // to use and sets *pushed to the number of slots to pop afterwards.
    int applyHook(Type* t, int idx, int* pushed);

private:
    void encodeRepeated(Field* f, int idx, Writer& w);
    void encodeMap(Field* f, int idx, Writer& w);
    void writeValue(Field* f, int idx, Writer& w, bool withTag, bool skipZero);
    void writeMessage(Field* f, int idx, Writer& w, bool withTag, bool skipZero);
    uint64_t enumValue(Field* f, int idx);
    uint64_t integer(Field* f, int idx);
    double number(Field* f, int idx);

    lua_State* m_L;
    int m_StateIdx;
    const Options& m_Opt;
    int m_Depth = 0;
};

}  // namespace bv::pb
