#pragma once
// Encoding Lua tables to protobuf bytes and decoding bytes to Lua tables, driven by the
// schema of the current state. All failures are Lua errors with a message; nesting is
// bounded so hostile input or self-referencing tables cannot exhaust the C stack.
#include <string_view>
#include <vector>

#include "engine/lua/pb/PbState.h"

extern "C" {
#include <lua.h>
}

namespace bv::pb {

constexpr int kMaxDepth = 100;
constexpr size_t kTrackedFields = 256;  // messages up to this many fields decode before defaults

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

class Decoder {
public:
    Decoder(lua_State* L, State* s, int stateIdx, const char* base)
        : m_L(L), m_S(s), m_StateIdx(stateIdx), m_Opt(s->options), m_Base(base) {}

    // Decoding pushes field names from the state's name array at this index (0 = none).
    void setNames(int namesIdx) { m_Names = namesIdx; }
    // Decodes the message bytes in r into the table at tblIdx (absolute); `seen`, when
    // given, gets a bit per field index that was present.
    void decodeMessage(Type* t, Reader r, int tblIdx, uint64_t* seen = nullptr);
    // Pushes a new table for t, filled with defaults per the options.
    void pushNewTable(Type* t);
    // Pushes the decoded message: a new table, its fields, then t's decode hook.
    void pushMessage(Type* t, Reader r);
    // Runs t's decode hook on the value at the top, replacing it with a non-nil result.
    void runHook(Type* t);
    // Pushes the default value of a scalar field; false (nothing pushed) if it has none.
    // With `zero`, pushes the type's zero value whatever the syntax and explicit default.
    bool pushDefault(Field* f, bool zero = false);
    void pushEnum(Type* e, int32_t v);

private:
    void decodeField(Field* f, uint32_t wt, Reader& r, int tblIdx);
    void decodeMapEntry(Field* f, Reader r, int mapIdx);
    void pushValue(Field* f, Reader& r);
    void pushContainer(Field* f, int tblIdx, bool isMap);
    void fillDefaults(Type* t, int tblIdx, const uint64_t* seen);
    void pushName(const Field* f) {
        if (m_Names && f->nameRef)
            lua_rawgeti(m_L, m_Names, f->nameRef);
        else
            lua_pushlstring(m_L, f->name.data(), f->name.size());
    }
    Reader readBytes(Reader& r);
    [[noreturn]] void mismatch(Field* f, uint32_t wt, const Reader& r);
    int offset(const char* p) const { return (int)(p - m_Base) + 1; }

    lua_State* m_L;
    State* m_S;
    int m_StateIdx;
    const Options& m_Opt;
    const char* m_Base;
    int m_Depth = 0;
    int m_Names = 0;
    std::vector<Type*> m_Expanding;  // default messages being built, to stop on recursive types
};

// Pushes the state's cached default table of t (built on first use, `__index` = itself).
void PushDefaultsTable(lua_State* L, State* s, int stateIdx, Type* t);

}  // namespace bv::pb
