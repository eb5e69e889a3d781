#pragma once
// Decodes protobuf bytes to Lua tables with the defaults, hooks and int64 form the state's
// options ask for. Broken known fields are Lua errors with offsets; nesting is bounded.
#include <cstdint>
#include <vector>

#include "engine/lua/pb/State.h"

extern "C" {
#include <lua.h>
}

namespace bv::pb {

// Messages with up to this many fields get their defaults after decoding (tracked per field).
constexpr size_t kTrackedFields = 256;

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
