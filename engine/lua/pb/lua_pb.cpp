// The "pb" module: schema loading, encode/decode, defaults, hooks, options, type queries.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/lua/pb/Decoder.h"
#include "engine/lua/pb/Encoder.h"
#include "engine/lua/pb/LuaHelpers.h"
#include "engine/lua/pb/pb.h"

using namespace bv::pb;

namespace {

// Pushes the current state; returns it with its stack index.
State* Current(lua_State* L, int* si) {
    // The state stays on the stack at *si, because type lookups and environment reads take that
    // index. Functions with fixed arguments call lua_settop first so that the state lands above
    // them.
    State* s = PushCurrentState(L);
    *si = lua_gettop(L);
    return s;
}

// Resolves the type name at stack index idx. luaL_error does not return, so callers can use the
// result without a null check.
Type* CheckType(lua_State* L, State* s, int si, int idx) {
    luaL_checkstring(L, idx);
    Type* t = s->lookup(L, si, idx);
    if (!t) luaL_error(L, "type '%s' does not exists", lua_tostring(L, idx));
    return t;
}

// Same lookup as CheckType with a shorter message; defaults and the hook setters use it.
Type* CheckKnownType(lua_State* L, State* s, int si, int idx) {
    luaL_checkstring(L, idx);
    Type* t = s->lookup(L, si, idx);
    if (!t) luaL_error(L, "type not found");
    return t;
}

// Hooks are Lua functions that run in the middle of an encode or decode and can call back into
// this module. Loading or clearing then would change Type and Field objects that the outer call is
// still walking.
void CheckIdle(lua_State* L, State* s) {
    if (s->busy) luaL_error(L, "pb state is in use by an encode or decode in progress");
}

// Shared end of load and loadfile. A failed load is not raised: the script gets false and the
// position that load stored in pos.
int PushLoadResult(lua_State* L, State* s, int si, std::string_view data) {
    CheckIdle(L, s);
    size_t pos = 0;
    bool ok = s->load(L, si, data, &pos);
    lua_pushboolean(L, ok);
    lua_pushinteger(L, (lua_Integer)pos);
    return 2;
}

int Lpb_load(lua_State* L) {
    lua_settop(L, 1);
    std::string_view data = CheckData(L, 1);
    int si;
    State* s = Current(L, &si);
    return PushLoadResult(L, s, si, data);
}

int Lpb_loadfile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    std::FILE* fp = std::fopen(path, "rb");
    if (!fp) {
        int err = errno;
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", path, std::strerror(err));
        lua_pushinteger(L, err);
        return 3;
    }
    std::string bytes;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, n);
    bool failed = std::ferror(fp);
    // Taken before fclose, which may change errno. I/O failures return nil, message and errno,
    // unlike the pair that PushLoadResult gives for bad schema data.
    int err = errno;
    std::fclose(fp);
    if (failed) {
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", path, std::strerror(err));
        lua_pushinteger(L, err);
        return 3;
    }
    int si;
    State* s = Current(L, &si);
    return PushLoadResult(L, s, si, bytes);
}

// The arguments choose the scope: none clears the whole state, a type name clears that type, and a
// type plus a field name or number removes one field. Names that are not found are ignored.
int Lpb_clear(lua_State* L) {
    lua_settop(L, 2);
    int si;
    State* s = Current(L, &si);
    CheckIdle(L, s);
    if (lua_isnoneornil(L, 1)) {
        s->clearAll(L, si);
        return 0;
    }
    luaL_checkstring(L, 1);
    Type* t = s->lookup(L, si, 1);
    if (!t) return 0;
    if (lua_isnoneornil(L, 2)) {
        s->clearType(L, si, t);
        return 0;
    }
    Field* f = nullptr;
    // lua_type is used because lua_isnumber would also accept the string "1", which has to be
    // treated as a name here. For an enum the number is a value, otherwise a field number.
    if (lua_type(L, 2) == LUA_TNUMBER)
        f = t->isEnum() ? t->enumByValue((int32_t)lua_tointeger(L, 2)) : t->fieldByNumber((int32_t)lua_tointeger(L, 2));
    else
        f = t->fieldByName(luaL_checkstring(L, 2));
    if (f) {
        s->schema.removeField(t, f);
        // The defaults table stored for this type may still contain the removed field, so its
        // entry is dropped. Entries are keyed by the Type pointer; a table set through pb.defaults
        // goes as well.
        lua_getfenv(L, si);
        lua_rawgeti(L, -1, kEnvDefaults);
        lua_pushlightuserdata(L, t);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    return 0;
}

// Without arguments this returns the current state. With a state or nil it installs that argument
// and returns the one it replaced.
int Lpb_state(lua_State* L) {
    if (lua_gettop(L) == 0) {
        PushCurrentState(L);
        return 1;
    }
    if (!lua_isnil(L, 1)) CheckState(L, 1);
    // Pushed before the switch, as the old state could not be fetched afterwards.
    PushCurrentOrNil(L);
    SetCurrentState(L, 1);
    return 1;
}

int Lpb_encode(lua_State* L) {
    lua_settop(L, 3);
    int si;
    State* s = Current(L, &si);
    Type* t = CheckType(L, s, si, 1);
    LuaBuffer* buf = lua_isnoneornil(L, 3) ? nullptr : TestBuffer(L, 3);
    if (!lua_isnoneornil(L, 3) && !buf) luaL_argerror(L, 3, "pb.Buffer expected");
    // Marks the state busy before the hook runs, so a load or clear from inside the hook is
    // refused by CheckIdle.
    BusyGuard guard(s);
    Encoder enc(L, s, si);
    int pushed;
    // The hook can change which stack slot holds the value to encode, so the table check and the
    // encoding below use vidx, not 2.
    int vidx = enc.applyHook(t, 2, &pushed);
    if (!lua_istable(L, vidx))
        luaL_argerror(L, 2, lua_pushfstring(L, "table expected, got %s", luaL_typename(L, vidx)));
    if (buf) {
        enc.encodeMessage(t, vidx, buf->w);
        lua_pushvalue(L, 3);
        return 1;
    }
    auto w = s->takeWriter();
    enc.encodeMessage(t, vidx, *w);
    // Lua copies the bytes here, so the writer can go back to the state for reuse on the next
    // line.
    lua_pushlstring(L, w->data(), w->size());
    s->giveWriter(std::move(w));
    return 1;
}

// Decodes into the table given as argument 3, or into a new one. The data is optional and goes
// through OptData, unlike in unpack, which requires it.
int Lpb_decode(lua_State* L) {
    lua_settop(L, 3);
    int si;
    State* s = Current(L, &si);
    Type* t = CheckType(L, s, si, 1);
    std::string_view data = OptData(L, 2);
    BusyGuard guard(s);
    PushEnv(L, si, kEnvNames);
    Decoder dec(L, s, si, data.data());
    dec.setNames(lua_gettop(L));
    int tbl;
    if (lua_istable(L, 3)) {
        tbl = 3;
    } else {
        if (!lua_isnoneornil(L, 3)) luaL_argerror(L, 3, "table expected");
        dec.pushNewTable(t);
        tbl = lua_gettop(L);
    }
    dec.decodeMessage(t, Reader(data), tbl);
    // The table is put on top for the hook, and whatever is on top after the hook becomes the
    // return value. Both the state's option and the type's own flag must be on for it to run.
    lua_pushvalue(L, tbl);
    if (s->options.enableHooks && t->hasHook) dec.runHook(t);
    return 1;
}

// Encodes positional values instead of a table: the n-th value goes with the n-th entry of
// byNumber. For fields numbered 1 and 5, pack(name, 10, 20) has first = 2, so index 2 writes field
// 1 and index 3 writes field 5. Nil values are skipped and surplus ones ignored.
int Lpb_pack(lua_State* L) {
    // Read before Current pushes the state, which would otherwise count as one more value.
    int top = lua_gettop(L);
    int si;
    State* s = Current(L, &si);
    Type* t = CheckType(L, s, si, 1);
    LuaBuffer* buf = TestBuffer(L, 2);
    int first = buf ? 3 : 2;
    BusyGuard guard(s);
    Encoder enc(L, s, si);
    auto w = s->takeWriter();
    Writer& out = buf ? buf->w : *w;
    for (size_t i = 0; i < t->byNumber.size() && first + (int)i <= top; ++i) {
        int idx = first + (int)i;
        if (!lua_isnil(L, idx)) enc.encodeField(t->byNumber[i], idx, out);
    }
    if (buf)
        lua_pushvalue(L, 2);
    else
        lua_pushlstring(L, w->data(), w->size());
    s->giveWriter(std::move(w));
    return 1;
}

// Counterpart of pack: decodes into a temporary table, then returns one result per byNumber entry
// in the same order, so a missing field still takes up its position.
int Lpb_unpack(lua_State* L) {
    lua_settop(L, 2);
    int si;
    State* s = Current(L, &si);
    Type* t = CheckType(L, s, si, 1);
    std::string_view data = CheckData(L, 2);
    BusyGuard guard(s);
    PushEnv(L, si, kEnvNames);
    Decoder dec(L, s, si, data.data());
    dec.setNames(lua_gettop(L));
    lua_newtable(L);
    int tbl = lua_gettop(L);
    dec.decodeMessage(t, Reader(data), tbl);
    DefaultMode mode = s->options.defaultMode;
    // Auto depends on the syntax of the type: proto3 fills in defaults, other types leave nil.
    // Past this line any mode but None fills in.
    if (mode == DefaultMode::Auto) mode = t->proto3 ? DefaultMode::Use : DefaultMode::None;
    int n = (int)t->byNumber.size();
    // Lua guarantees a C function only a small number of free slots, and here n results pile up,
    // with room added for temporaries.
    luaL_checkstack(L, n + 8, "too many fields to unpack");
    for (Field* f : t->byNumber) {
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_rawget(L, tbl);
        // On continue the fetched value, or nil, stays on the stack as this field's result. Each
        // path through the loop must leave exactly one value, or later results would shift.
        if (!lua_isnil(L, -1) || mode == DefaultMode::None) continue;
        lua_pop(L, 1);
        if (f->type == FieldType::Message && f->subtype && !f->subtype->dead) {
            dec.pushNewTable(f->subtype);  // also for repeated and map fields, as scripts expect
        } else if (f->repeated) {
            if (t->proto3 || s->options.decodeDefaultArray)
                lua_newtable(L);
            else
                lua_pushnil(L);
        } else if (!dec.pushDefault(f)) {
            lua_pushnil(L);
        }
    }
    return n;
}

int Lpb_defaults(lua_State* L) {
    // Counted before lua_settop pads with nil, since defaults(name) is a query while
    // defaults(name, nil) removes the entry.
    int nargs = lua_gettop(L);
    lua_settop(L, 2);
    size_t len;
    const char* name = luaL_checklstring(L, 1, &len);
    int si;
    State* s = Current(L, &si);
    lua_getfenv(L, si);
    int env = lua_gettop(L);
    // Only the first two characters matter, so "*a" and "*Array" both select the array metatable,
    // and "*m" or "*Map" the map one.
    if (len >= 2 && name[0] == '*' && (name[1] == 'a' || name[1] == 'A' || name[1] == 'm' || name[1] == 'M')) {
        bool isMap = name[1] == 'm' || name[1] == 'M';
        int slot = isMap ? kEnvMapMt : kEnvArrayMt;
        bool& flag = isMap ? s->hasMapMt : s->hasArrayMt;
        lua_rawgeti(L, env, slot);
        // A query creates and stores the metatable when there is none and switches its flag on, so
        // the script can fill in the returned table.
        if (nargs == 1) {
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                lua_newtable(L);
                lua_pushvalue(L, -1);
                lua_rawseti(L, env, slot);
            }
            flag = true;
            return 1;
        }
        if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
        // The push and the store cancel out, leaving the previous metatable on top as the return
        // value.
        lua_pushvalue(L, 2);
        lua_rawseti(L, env, slot);
        flag = !lua_isnil(L, 2);
        return 1;
    }
    Type* t = CheckKnownType(L, s, si, 1);
    if (nargs == 1) {
        PushDefaultsTable(L, s, si, t);
        return 1;
    }
    if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
    lua_rawgeti(L, env, kEnvDefaults);
    int defs = lua_gettop(L);
    // The same pointer key serves twice: first to fetch the previous table, which stays on the
    // stack as the result, then to store the new one or clear the entry with nil.
    lua_pushlightuserdata(L, t);
    lua_rawget(L, defs);  // previous
    lua_pushlightuserdata(L, t);
    lua_pushvalue(L, 2);
    lua_rawset(L, defs);
    return 1;
}

// Serves both hook tables, chosen by slot. One argument queries the hook, a function sets it and
// an explicit nil removes it; in each case the hook that was there before is returned.
int HookCommon(lua_State* L, int slot) {
    int nargs = lua_gettop(L);
    lua_settop(L, 2);
    int si;
    State* s = Current(L, &si);
    Type* t = CheckKnownType(L, s, si, 1);
    if (nargs >= 2 && !lua_isnil(L, 2) && !lua_isfunction(L, 2))
        luaL_error(L, "function expected, got %s", luaL_typename(L, 2));
    PushEnv(L, si, slot);
    int hooks = lua_gettop(L);
    lua_pushlightuserdata(L, t);
    lua_rawget(L, hooks);
    if (nargs >= 2) {
        lua_pushlightuserdata(L, t);
        lua_pushvalue(L, 2);
        lua_rawset(L, hooks);
        // The flag on the type mirrors the table entry, which lets Lpb_decode skip types without a
        // hook without a table lookup. Both have to change together.
        bool on = !lua_isnil(L, 2);
        if (slot == kEnvHooks)
            t->hasHook = on;
        else
            t->hasEncodeHook = on;
    }
    return 1;
}

int Lpb_hook(lua_State* L) { return HookCommon(L, kEnvHooks); }
int Lpb_encode_hook(lua_State* L) { return HookCommon(L, kEnvEncHooks); }

int Lpb_option(lua_State* L) {
    lua_settop(L, 1);
    const char* name = luaL_checkstring(L, 1);
    int si;
    // A reference into the state, so an option affects the current state and is not shared with
    // others.
    Options& o = Current(L, &si)->options;
    struct Entry {
        const char* name;
        void (*apply)(Options&);
    };
    // Entries that write the same member override each other and the last call wins:
    // int64_as_string after int64_as_number leaves String.
    static const Entry entries[] = {
        {"enum_as_name", [](Options& o) { o.enumAsName = true; }},
        {"enum_as_value", [](Options& o) { o.enumAsName = false; }},
        {"int64_as_number", [](Options& o) { o.int64Mode = Int64Mode::Number; }},
        {"int64_as_string", [](Options& o) { o.int64Mode = Int64Mode::String; }},
        {"int64_as_hexstring", [](Options& o) { o.int64Mode = Int64Mode::HexString; }},
        {"auto_default_values", [](Options& o) { o.defaultMode = DefaultMode::Auto; }},
        {"no_default_values", [](Options& o) { o.defaultMode = DefaultMode::None; }},
        {"use_default_values", [](Options& o) { o.defaultMode = DefaultMode::Use; }},
        {"use_default_metatable", [](Options& o) { o.defaultMode = DefaultMode::Metatable; }},
        {"encode_default_values", [](Options& o) { o.encodeDefaultValues = true; }},
        {"no_encode_default_values", [](Options& o) { o.encodeDefaultValues = false; }},
        {"decode_default_array", [](Options& o) { o.decodeDefaultArray = true; }},
        {"no_decode_default_array", [](Options& o) { o.decodeDefaultArray = false; }},
        {"decode_default_message", [](Options& o) { o.decodeDefaultMessage = true; }},
        {"no_decode_default_message", [](Options& o) { o.decodeDefaultMessage = false; }},
        {"encode_order", [](Options& o) { o.encodeOrder = true; }},
        {"no_encode_order", [](Options& o) { o.encodeOrder = false; }},
        {"enable_hooks", [](Options& o) { o.enableHooks = true; }},
        {"disable_hooks", [](Options& o) { o.enableHooks = false; }},
        {"enable_enchooks", [](Options& o) { o.enableEncodeHooks = true; }},
        {"disable_enchooks", [](Options& o) { o.enableEncodeHooks = false; }},
    };
    for (const Entry& e : entries) {
        if (std::strcmp(e.name, name) == 0) {
            e.apply(o);
            return 0;
        }
    }
    return luaL_error(L, "invalid option '%s'", name);
}

const char* KindName(const Type* t) {
    switch (t->kind) {
    case TypeKind::Enum: return "enum";
    case TypeKind::Map: return "map";
    default: return "message";
    }
}

// Returns the number of values pushed. Zero covers null, dead and undefined types, and TypesIter
// relies on it to skip such names.
int PushTypeInfo(lua_State* L, const Type* t) {
    if (!t || t->dead || !t->defined) return 0;
    lua_pushlstring(L, t->name.data(), t->name.size());
    lua_pushlstring(L, t->basename.data(), t->basename.size());
    lua_pushstring(L, KindName(t));
    return 3;
}

int Lpb_type(lua_State* L) {
    lua_settop(L, 1);
    luaL_checkstring(L, 1);
    int si;
    State* s = Current(L, &si);
    return PushTypeInfo(L, s->lookup(L, si, 1));
}

// Upvalue 1 is the sorted name list and upvalue 2 the index returned last. Names are resolved
// again on each step, so a type cleared during the loop is skipped instead of being reached
// through an old pointer.
int TypesIter(lua_State* L) {
    int i = (int)lua_tointeger(L, lua_upvalueindex(2)) + 1;
    for (;; ++i) {
        lua_rawgeti(L, lua_upvalueindex(1), i);
        if (lua_isnil(L, -1)) return 0;
        int si;
        State* s = Current(L, &si);
        // The state lies on top of the stack, so the name is at -2.
        int n = PushTypeInfo(L, s->schema.findLive(lua_tostring(L, -2)));
        if (n) {
            lua_pushinteger(L, i);
            lua_replace(L, lua_upvalueindex(2));
            return n;
        }
        // Drops the skipped name and the state so the stack does not grow over a run of skipped
        // types.
        lua_settop(L, 0);
    }
}

int Lpb_types(lua_State* L) {
    lua_settop(L, 0);
    int si;
    State* s = Current(L, &si);
    std::vector<std::string> names;
    s->schema.forEachType([&](Type* t) {
        if (!t->dead && t->defined) names.push_back(t->name);
    });
    // Sorting gives scripts a stable order that does not depend on how the schema stores its
    // types.
    std::sort(names.begin(), names.end());
    lua_createtable(L, (int)names.size(), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        lua_pushlstring(L, names[i].data(), names[i].size());
        lua_rawseti(L, -2, (int)i + 1);
    }
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, TypesIter, 2);
    return 1;
}

// The result count varies: 0 without a field, 2 for an enum entry (name and value), 5 for a normal
// field (name, number, type, default, label) and 7 when a oneof name and index follow.
int PushFieldInfo(lua_State* L, const Type* t, const Field* f) {
    if (!f) return 0;
    lua_pushlstring(L, f->name.data(), f->name.size());
    lua_pushinteger(L, f->number);
    if (t->isEnum()) return 2;
    if (f->subtype)
        lua_pushlstring(L, f->subtype->name.data(), f->subtype->name.size());
    else
        lua_pushstring(L, FieldTypeName(f->type));
    if (f->hasDefault)
        lua_pushlstring(L, f->defaultValue.data(), f->defaultValue.size());
    else
        lua_pushnil(L);
    // packed is tested first; otherwise a packed field that is also marked repeated would be
    // reported as "repeated".
    lua_pushstring(L, f->packed ? "packed" : f->repeated ? "repeated" : "optional");
    if (f->oneofIndex >= 0 && (size_t)f->oneofIndex < t->oneofs.size()) {
        const std::string& o = t->oneofs[(size_t)f->oneofIndex].name;
        lua_pushlstring(L, o.data(), o.size());
        lua_pushinteger(L, f->oneofIndex);
        return 7;
    }
    return 5;
}

// Finds a field by number or name, or an enum entry by value or name. A key that is neither a
// number nor a string raises an error.
const Field* FindField(lua_State* L, const Type* t, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER) {
        int32_t n = (int32_t)lua_tointeger(L, idx);
        return t->isEnum() ? t->enumByValue(n) : t->fieldByNumber(n);
    }
    size_t len;
    const char* s = luaL_checklstring(L, idx, &len);
    return t->fieldByName(std::string_view(s, len));
}

int Lpb_field(lua_State* L) {
    lua_settop(L, 2);
    int si;
    State* s = Current(L, &si);
    luaL_checkstring(L, 1);
    Type* t = s->lookup(L, si, 1);
    if (!t) return 0;
    return PushFieldInfo(L, t, FindField(L, t, 2));
}

// Upvalue 2 is the zero-based index of the next field. The type is looked up by name on each call,
// so the loop simply ends if the type has been cleared meanwhile.
int FieldsIter(lua_State* L) {
    int i = (int)lua_tointeger(L, lua_upvalueindex(2));
    int si;
    State* s = Current(L, &si);
    Type* t = s->lookup(L, si, lua_upvalueindex(1));
    if (!t || (size_t)i >= t->byNumber.size()) return 0;
    lua_pushinteger(L, i + 1);
    lua_replace(L, lua_upvalueindex(2));
    return PushFieldInfo(L, t, t->byNumber[(size_t)i]);
}

int Lpb_fields(lua_State* L) {
    luaL_checkstring(L, 1);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, FieldsIter, 2);
    return 1;
}

// Maps both ways: a number gives the entry's name and a name gives its number. An unknown type, a
// type that is no enum or a missing entry returns nothing.
int Lpb_enum(lua_State* L) {
    lua_settop(L, 2);
    int si;
    State* s = Current(L, &si);
    luaL_checkstring(L, 1);
    Type* t = s->lookup(L, si, 1);
    if (!t || !t->isEnum()) return 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        Field* f = t->enumByValue((int32_t)lua_tointeger(L, 2));
        if (!f) return 0;
        lua_pushlstring(L, f->name.data(), f->name.size());
        return 1;
    }
    size_t len;
    const char* name = luaL_checklstring(L, 2, &len);
    Field* f = t->fieldByName(std::string_view(name, len));
    if (!f) return 0;
    lua_pushinteger(L, f->number);
    return 1;
}

struct FormatName {
    char fmt;
    const char* name;
    int code;
};
const FormatName kTypeFormats[] = {
    {'F', "double", 1}, {'f', "float", 2},    {'I', "int64", 3},     {'U', "uint64", 4},   {'i', "int32", 5},
    {'X', "fixed64", 6}, {'x', "fixed32", 7}, {'b', "bool", 8},      {'t', "string", 9},   {'g', "group", 10},
    {'S', "message", 11}, {'s', "bytes", 12}, {'u', "uint32", 13},   {'v', "enum", 14},    {'y', "sfixed32", 15},
    {'Y', "sfixed64", 16}, {'j', "sint32", 17}, {'J', "sint64", 18},
};
// The codes equal the WireType values. gstart and gend share '!', so that letter cannot identify
// either of them.
const FormatName kWireFormats[] = {
    {'v', "varint", 0}, {'q', "64bit", 1}, {'s', "bytes", 2}, {'!', "gstart", 3}, {'!', "gend", 4}, {'d', "32bit", 5},
};

// Accepts a format letter, a type or wire name, or a schema type name, tried in that order. The
// type table goes first, so 's' gives bytes with 12, not the wire code 2; of the wire letters only
// 'q' and 'd' get past it.
int Lpb_typefmt(lua_State* L) {
    lua_settop(L, 1);
    size_t len;
    const char* s = luaL_checklstring(L, 1, &len);
    if (len == 1) {
        for (const FormatName& f : kTypeFormats)
            if (f.fmt == s[0]) {
                lua_pushstring(L, f.name);
                lua_pushinteger(L, f.code);
                return 2;
            }
        for (const FormatName& f : kWireFormats)
            if (f.fmt == s[0] && f.fmt != '!') {
                lua_pushstring(L, f.name);
                lua_pushinteger(L, f.code);
                return 2;
            }
    }
    for (const FormatName& f : kTypeFormats)
        if (std::strcmp(f.name, s) == 0) {
            // fmt is a single char without a terminator, hence the explicit length.
            lua_pushlstring(L, &f.fmt, 1);
            lua_pushinteger(L, f.code);
            return 2;
        }
    for (const FormatName& f : kWireFormats)
        if (std::strcmp(f.name, s) == 0) {
            lua_pushlstring(L, &f.fmt, 1);
            lua_pushinteger(L, f.code);
            return 2;
        }
    int si;
    State* st = Current(L, &si);
    if (Type* t = st->lookup(L, si, 1); t && t->defined) {
        lua_pushstring(L, t->isEnum() ? "enum" : "message");
        // 14 and 11 are the codes of enum and message in kTypeFormats.
        lua_pushinteger(L, t->isEnum() ? 14 : 11);
        return 2;
    }
    lua_pushliteral(L, "!");
    lua_pushinteger(L, -1);
    return 2;
}

// The view points into argument 1, which stays on the stack while the caller converts or copies
// the range.
std::string_view Ranged(lua_State* L, std::string_view data) {
    size_t from, to;
    CheckRange(L, 2, 3, data.size(), &from, &to);
    return data.substr(from, to - from);
}

int Lpb_tohex(lua_State* L) {
    PushHex(L, Ranged(L, CheckData(L, 1)));
    return 1;
}
int Lpb_fromhex(lua_State* L) {
    PushFromHex(L, Ranged(L, CheckData(L, 1)));
    return 1;
}
int Lpb_result(lua_State* L) {
    std::string_view v = Ranged(L, CheckData(L, 1));
    lua_pushlstring(L, v.data(), v.size());
    return 1;
}

const luaL_Reg kPbFuncs[] = {
    {"load", Lpb_load},       {"loadfile", Lpb_loadfile}, {"clear", Lpb_clear},     {"state", Lpb_state},
    {"encode", Lpb_encode},   {"decode", Lpb_decode},     {"pack", Lpb_pack},       {"unpack", Lpb_unpack},
    {"defaults", Lpb_defaults}, {"hook", Lpb_hook},       {"encode_hook", Lpb_encode_hook},
    {"option", Lpb_option},   {"types", Lpb_types},       {"type", Lpb_type},       {"fields", Lpb_fields},
    {"field", Lpb_field},     {"enum", Lpb_enum},         {"typefmt", Lpb_typefmt}, {"tohex", Lpb_tohex},
    {"fromhex", Lpb_fromhex}, {"result", Lpb_result},     {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_pb(lua_State* L) {
    lua_newtable(L);
    luaL_register(L, nullptr, kPbFuncs);
    return 1;
}
