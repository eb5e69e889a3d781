#pragma once
// One pb state: a schema, the option flags and the Lua-side tables (interned names,
// cached default tables, hooks, array/map metatables). It lives in a "pb.State" userdata
// whose environment table holds those Lua tables.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/lua/pb/PtrMap.h"
#include "engine/lua/pb/Schema.h"
#include "engine/lua/pb/Wire.h"

struct lua_State;

namespace bv::pb {

enum class Int64Mode : uint8_t { Number, String, HexString };
enum class DefaultMode : uint8_t { Auto, None, Use, Metatable };

struct Options {
    bool enumAsName = true;
    Int64Mode int64Mode = Int64Mode::Number;
    DefaultMode defaultMode = DefaultMode::Auto;
    bool encodeDefaultValues = false;
    bool decodeDefaultArray = false;
    bool decodeDefaultMessage = false;
    bool encodeOrder = false;
    bool enableHooks = false;
    bool enableEncodeHooks = false;
};

// Slots of the state userdata's environment table.
enum EnvSlot : int {
    kEnvAnchors = 1,   // interned strings (names, looked-up type names) -> true
    kEnvDefaults = 2,  // lightuserdata Type* -> cached default table
    kEnvHooks = 3,     // lightuserdata Type* -> decode hook
    kEnvEncHooks = 4,  // lightuserdata Type* -> encode hook
    kEnvArrayMt = 5,
    kEnvMapMt = 6,
    kEnvNames = 7,     // array of interned names, so decoding pushes them without hashing
};

class State {
public:
    Schema schema;
    Options options;
    int busy = 0;  // encodes/decodes running; loading or clearing then would pull types away
    bool hasArrayMt = false;
    bool hasMapMt = false;

    // Returns the type named by the Lua string at `idx`, looked up by the string's
    // address once it has been seen. Dead types are not returned.
    Type* lookup(lua_State* L, int stateIdx, int idx);
    // Interns a name as an anchored Lua string and returns its stable address.
    const char* intern(lua_State* L, int stateIdx, std::string_view s, int* ref = nullptr);

    bool load(lua_State* L, int stateIdx, std::string_view data, size_t* pos);
    void clearAll(lua_State* L, int stateIdx);
    void clearType(lua_State* L, int stateIdx, Type* t);
    void forgetLookups() { m_Lookup.clear(); }

    // Scratch writers for encoding without a fresh allocation each time.
    std::unique_ptr<Writer> takeWriter();
    void giveWriter(std::unique_ptr<Writer> w);

private:
    PtrMap<Type> m_Lookup;
    std::vector<std::unique_ptr<Writer>> m_Spare;
};

// Pushes the current state's userdata (creating it on first use) and returns the state.
State* PushCurrentState(lua_State* L);
// Pushes the current state's userdata, or nil when there is none.
void PushCurrentOrNil(lua_State* L);
// Creates a new empty state userdata on the stack.
State* NewState(lua_State* L);
State* CheckState(lua_State* L, int idx);
// Replaces the current state with the value at idx (nil detaches).
void SetCurrentState(lua_State* L, int idx);
// Pushes env[slot] of the state userdata at stateIdx.
void PushEnv(lua_State* L, int stateIdx, int slot);

// Marks a state busy for one encode/decode; errors in Lua unwind through it.
class BusyGuard {
public:
    explicit BusyGuard(State* s) : m_State(s) { ++m_State->busy; }
    ~BusyGuard() { --m_State->busy; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    State* m_State;
};

}  // namespace bv::pb
