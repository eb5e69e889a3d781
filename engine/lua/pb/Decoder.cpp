/*
 * Decodes protobuf wire data into Lua tables, guided by Type and Field descriptions. pushMessage
 * creates a table and decodeMessage walks the tags, handing each known field to decodeField, which
 * stores it as a map entry, array element or single value; pushValue leads back to pushMessage for
 * nested messages. fillDefaults then supplies what was absent, directly or through a cached
 * metatable from PushDefaultsTable. Results travel on the Lua stack, so each helper must leave it
 * exactly as its callers expect. Malformed values raise Lua errors with a byte offset.
 */
#include "engine/lua/pb/Decoder.h"

#include <cstring>

#include "engine/lua/pb/LuaHelpers.h"

namespace bv::pb {

namespace {

// A tag has three bits for the wire type, so 6 and 7 can occur in bad input and must not index the
// table.
const char* WireName(uint32_t wt) {
    static const char* const names[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit"};
    return wt < 6 ? names[wt] : "unknown";
}

bool IsSignedField(FieldType t) {
    return t == FieldType::Int64 || t == FieldType::SInt64 || t == FieldType::SFixed64;
}

}  // namespace

void Decoder::mismatch(Field* f, uint32_t wt, const Reader& r) {
    luaL_error(m_L, "type mismatch for %s%sfield '%s' at offset %d, %s expected for type %s, got %s",
               f->packed ? "packed " : "", f->repeated ? "repeated " : "", f->name.c_str(), offset(r.p),
               WireName(WireTypeOf(f->type)), FieldTypeName(f->type), WireName(wt));
    // luaL_error does not return; this tells the compiler so.
    __builtin_unreachable();
}

// Returns a view into the same buffer, without copying. A zero result means the length itself
// could not be read, a negative one that the data ends before that length is reached.
Reader Decoder::readBytes(Reader& r) {
    const char* at = r.p;
    Reader sub;
    uint64_t len;
    int rc = r.readBytes(&sub, &len);
    if (rc == 0) luaL_error(m_L, "invalid bytes length: %d (at offset %d)", (int)len, offset(at));
    if (rc < 0) luaL_error(m_L, "unfinished bytes (len %d at offset %d)", (int)len, offset(r.p));
    return sub;
}

// A number with no matching name is pushed as a number even when names were asked for, so unknown
// enum values are kept.
void Decoder::pushEnum(Type* e, int32_t v) {
    lua_State* L = m_L;
    Field* name = m_Opt.enumAsName ? e->enumByValue(v) : nullptr;
    if (name)
        lua_pushlstring(L, name->name.data(), name->name.size());
    else
        lua_pushnumber(L, v);
    if (m_Opt.enableHooks && e->hasHook) runHook(e);
}

void Decoder::pushValue(Field* f, Reader& r) {
    lua_State* L = m_L;
    const char* at = r.p;
    uint64_t u = 0;
    uint32_t u32 = 0;
    // Scalars are read by wire type first and interpreted by field type afterwards.
    // Length-delimited types read nothing here and fetch their bytes in the second switch.
    switch (f->wire) {
    case kVarint:
        if (!r.readVarint(&u)) luaL_error(L, "invalid varint value at offset %d", offset(at));
        break;
    case k32Bit:
        if (!r.readFixed32(&u32)) luaL_error(L, "invalid fixed32 value at offset %d", offset(at));
        break;
    case k64Bit:
        if (!r.readFixed64(&u)) luaL_error(L, "invalid fixed64 value at offset %d", offset(at));
        break;
    default: break;
    }
    switch (f->type) {
    // Negative int32 values are sent sign-extended to 64 bits; keeping the low 32 bits turns
    // 0xFFFFFFFFFFFFFFFF back into -1.
    case FieldType::Int32: lua_pushnumber(L, (int32_t)u); return;
    case FieldType::UInt32: lua_pushnumber(L, (uint32_t)u); return;
    // Zigzag maps small negative numbers to small codes: 1 decodes to -1, 2 to 1 and 3 to -2.
    case FieldType::SInt32: lua_pushnumber(L, (int32_t)DecodeZigZag32((uint32_t)u)); return;
    // A Lua 5.1 number is a double and exact only up to 2^53, so 64-bit values go through
    // PushInteger and the chosen int64Mode.
    case FieldType::Int64: PushInteger(L, u, true, m_Opt.int64Mode); return;
    case FieldType::UInt64: PushInteger(L, u, false, m_Opt.int64Mode); return;
    case FieldType::SInt64: PushInteger(L, DecodeZigZag64(u), true, m_Opt.int64Mode); return;
    case FieldType::Bool: lua_pushboolean(L, u != 0); return;
    case FieldType::Enum: pushEnum(f->subtype, (int32_t)u); return;
    case FieldType::Fixed32: lua_pushnumber(L, u32); return;
    case FieldType::SFixed32: lua_pushnumber(L, (int32_t)u32); return;
    case FieldType::Fixed64: PushInteger(L, u, false, m_Opt.int64Mode); return;
    case FieldType::SFixed64: PushInteger(L, u, true, m_Opt.int64Mode); return;
    case FieldType::Float: {
        float v;
        // Copying the bits reinterprets them without breaking aliasing rules: 0x3F800000 becomes
        // 1.0.
        std::memcpy(&v, &u32, 4);
        lua_pushnumber(L, v);
        return;
    }
    case FieldType::Double: {
        double v;
        std::memcpy(&v, &u, 8);
        lua_pushnumber(L, v);
        return;
    }
    case FieldType::String: case FieldType::Bytes: {
        Reader s = readBytes(r);
        lua_pushlstring(L, s.p, s.left());
        return;
    }
    case FieldType::Message: pushMessage(f->subtype, readBytes(r)); return;
    default: luaL_error(L, "unknown type '%s' at field '%s'", FieldTypeName(f->type), f->name.c_str());
    }
}

// Expects the decoded value on top of the stack and leaves one value there: the hook's result, or
// the original when the hook returns nil or none is registered.
void Decoder::runHook(Type* t) {
    lua_State* L = m_L;
    PushEnv(L, m_StateIdx, kEnvHooks);
    lua_pushlightuserdata(L, t);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
        lua_replace(L, -2);
}

void Decoder::pushMessage(Type* t, Reader r) {
    lua_State* L = m_L;
    // The limit stops hostile or damaged nesting before it exhausts the C stack, since each level
    // is a recursive call.
    if (++m_Depth > kMaxDepth) luaL_error(L, "message nesting too deep at offset %d", offset(r.p));
    luaL_checkstack(L, 12, "message nesting too deep");
    lua_createtable(L, 0, (int)t->fields.size());
    int tbl = lua_gettop(L);
    // The type is listed while its table is built so that fillDefaults can recognize a message
    // type that contains itself.
    m_Expanding.push_back(t);
    if (t->fields.size() <= kTrackedFields) {
        // Defaults go in after decoding, only where nothing was read.
        uint64_t seen[kTrackedFields / 64] = {};
        decodeMessage(t, r, tbl, seen);
        fillDefaults(t, tbl, seen);
    } else {
        // Types too large for the bitmap get their defaults first, and decoded values then
        // overwrite them; arrays and maps are found by pushContainer and appended to.
        fillDefaults(t, tbl, nullptr);
        decodeMessage(t, r, tbl);
    }
    m_Expanding.pop_back();
    // The hook runs after defaults are in place, so it sees the finished table.
    if (m_Opt.enableHooks && t->hasHook) runHook(t);
    --m_Depth;
}

void Decoder::decodeMessage(Type* t, Reader r, int tblIdx, uint64_t* seen) {
    while (!r.empty()) {
        uint64_t tag;
        // NOTE: an incomplete trailing tag or a broken unknown field ends the message quietly,
        // as the scripts' original library does.
        if (!r.readVarint(&tag)) break;
        // The low three bits are the wire type and the rest the field number: tag 18 is field 2
        // with wire type 2.
        uint32_t wt = (uint32_t)(tag & 7);
        uint64_t num = tag >> 3;
        Field* f = num <= 0x7FFFFFFF ? t->fieldByNumber((int32_t)num) : nullptr;
        // Fields that are unknown, or whose type is dead, are skipped by wire type so that the
        // fields after them can still be read.
        if (!f || (f->subtype && f->subtype->dead)) {
            if (!r.skip(wt, (uint32_t)num)) break;
            continue;
        }
        decodeField(f, wt, r, tblIdx);
        // One bit per field index: index 70 sets bit 6 of word 1.
        if (seen) seen[f->index >> 6] |= 1ull << (f->index & 63);
    }
}

// Leaves the field's table on the stack, reusing the existing one so that elements scattered
// through a message gather in one place. The raw lookup keeps a defaults metatable from answering.
void Decoder::pushContainer(Field* f, int tblIdx, bool isMap) {
    lua_State* L = m_L;
    pushName(f);
    lua_rawget(L, tblIdx);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    if (isMap ? m_S->hasMapMt : m_S->hasArrayMt) {
        PushEnv(L, m_StateIdx, isMap ? kEnvMapMt : kEnvArrayMt);
        lua_setmetatable(L, -2);
    }
    pushName(f);
    lua_pushvalue(L, -2);
    lua_rawset(L, tblIdx);
}

// An entry is a small message with the key as field 1 and the value as field 2, in either order.
// Two stack slots above top hold them, and a repeated part replaces the earlier one.
void Decoder::decodeMapEntry(Field* f, Reader r, int mapIdx) {
    lua_State* L = m_L;
    Type* entry = f->subtype;
    Field* kf = entry->fieldByNumber(1);
    Field* vf = entry->fieldByNumber(2);
    int top = lua_gettop(L);
    lua_pushnil(L);  // key
    lua_pushnil(L);  // value
    while (!r.empty()) {
        uint64_t tag;
        if (!r.readVarint(&tag)) break;
        uint32_t wt = (uint32_t)(tag & 7);
        uint64_t num = tag >> 3;
        Field* which = num == 1 ? kf : num == 2 ? vf : nullptr;
        if (!which || (which->subtype && which->subtype->dead)) {
            if (!r.skip(wt, (uint32_t)num)) break;
            continue;
        }
        if (wt != WireTypeOf(which->type)) mismatch(which, wt, r);
        pushValue(which, r);
        lua_replace(L, top + (num == 1 ? 1 : 2));
    }
    for (int i = 0; i < 2; ++i) {
        Field* which = i == 0 ? kf : vf;
        if (!lua_isnil(L, top + 1 + i) || !which) continue;
        if (which->type == FieldType::Message) {
            pushNewTable(which->subtype);
        } else {
            // A key or value left out of the entry is the zero value of its type.
            if (!pushDefault(which, true)) continue;
        }
        lua_replace(L, top + 1 + i);
    }
    // Lua refuses nil as a table key, so an incomplete pair is dropped; the settop below clears
    // the slots in both cases.
    if (!lua_isnil(L, top + 1) && !lua_isnil(L, top + 2)) lua_rawset(L, mapIdx);
    lua_settop(L, top);
}

void Decoder::decodeField(Field* f, uint32_t wt, Reader& r, int tblIdx) {
    lua_State* L = m_L;
    if (f->isMap()) {
        if (wt != kBytes) mismatch(f, wt, r);
        Reader entry = readBytes(r);
        pushContainer(f, tblIdx, true);
        decodeMapEntry(f, entry, lua_gettop(L));
        lua_pop(L, 1);
        return;
    }
    if (f->repeated) {
        uint32_t expect = WireTypeOf(f->type);
        // Packed data is accepted for any packable repeated field, whether or not it was declared
        // packed; single elements are handled further down.
        if (wt == kBytes && IsPackable(f->type)) {
            Reader packed = readBytes(r);
            pushContainer(f, tblIdx, false);
            int arr = lua_gettop(L);
            // Counting starts at the current length, so a second packed run continues the array:
            // after three elements the next goes to index 4.
            int n = (int)lua_objlen(L, arr);
            while (!packed.empty()) {
                pushValue(f, packed);
                lua_rawseti(L, arr, ++n);
            }
            lua_pop(L, 1);
            return;
        }
        if (wt != expect) mismatch(f, wt, r);
        pushContainer(f, tblIdx, false);
        int arr = lua_gettop(L);
        pushValue(f, r);
        lua_rawseti(L, arr, (int)lua_objlen(L, arr) + 1);
        lua_pop(L, 1);
        return;
    }
    if (wt != f->wire) mismatch(f, wt, r);
    pushName(f);
    pushValue(f, r);
    lua_rawset(L, tblIdx);
    Type* owner = f->owner;
    // A oneof also records which member was read: with text set in a oneof named body, the table
    // gets body = "text" next to the text field.
    if (f->oneofIndex >= 0 && (size_t)f->oneofIndex < owner->oneofs.size()) {
        const Oneof& o = owner->oneofs[(size_t)f->oneofIndex];
        if (m_Names && o.nameRef)
            lua_rawgeti(L, m_Names, o.nameRef);
        else
            lua_pushlstring(L, o.name.data(), o.name.size());
        pushName(f);
        lua_rawset(L, tblIdx);
    }
}

// Returns true with one value pushed, or false with the stack untouched. With zero set, a declared
// default is ignored and the type's zero value is used, as map entries need.
bool Decoder::pushDefault(Field* f, bool zero) {
    lua_State* L = m_L;
    if (f->repeated || f->type == FieldType::Message || f->type == FieldType::Group || f->oneofIndex >= 0)
        return false;
    if (f->hasDefault && !zero) {
        switch (f->defaultKind) {
        case DefaultKind::Integer:
            if (f->type == FieldType::Int32 || f->type == FieldType::SInt32 || f->type == FieldType::SFixed32)
                lua_pushnumber(L, (int32_t)f->defaultInteger);
            else if (f->type == FieldType::UInt32 || f->type == FieldType::Fixed32)
                lua_pushnumber(L, (uint32_t)f->defaultInteger);
            else
                PushInteger(L, f->defaultInteger, IsSignedField(f->type), m_Opt.int64Mode);
            return true;
        case DefaultKind::Number: lua_pushnumber(L, f->defaultNumber); return true;
        case DefaultKind::Bool: lua_pushboolean(L, f->defaultInteger != 0); return true;
        case DefaultKind::String: lua_pushlstring(L, f->defaultValue.data(), f->defaultValue.size()); return true;
        case DefaultKind::EnumName: {
            Field* v = f->subtype ? f->subtype->fieldByName(f->defaultValue) : nullptr;
            if (!v) return false;
            if (m_Opt.enumAsName)
                lua_pushlstring(L, v->name.data(), v->name.size());
            else
                lua_pushnumber(L, v->number);
            return true;
        }
        case DefaultKind::None: return false;
        }
        return false;
    }
    // Without a declared default, a proto2 field has none to push unless the zero value was asked
    // for.
    if (!f->owner->proto3 && !zero) return false;
    switch (f->type) {
    case FieldType::Bool: lua_pushboolean(L, 0); return true;
    case FieldType::String: case FieldType::Bytes: lua_pushliteral(L, ""); return true;
    case FieldType::Enum: {
        Field* v = m_Opt.enumAsName && f->subtype ? f->subtype->enumByValue(0) : nullptr;
        if (v)
            lua_pushlstring(L, v->name.data(), v->name.size());
        else
            lua_pushnumber(L, 0);
        return true;
    }
    default: lua_pushnumber(L, 0); return true;
    }
}

void Decoder::fillDefaults(Type* t, int tblIdx, const uint64_t* seen) {
    lua_State* L = m_L;
    DefaultMode mode = m_Opt.defaultMode;
    // Auto writes defaults into the table for proto3 types and leaves proto2 fields absent.
    if (mode == DefaultMode::Auto) mode = t->proto3 ? DefaultMode::Use : DefaultMode::None;
    bool arrays = m_Opt.decodeDefaultArray || (mode != DefaultMode::None && t->proto3);
    for (auto& fp : t->fields) {
        Field* f = fp.get();
        if (f->subtype && f->subtype->dead) continue;
        if (seen && (seen[f->index >> 6] >> (f->index & 63) & 1)) continue;
        if (f->repeated) {
            if (arrays) {
                pushContainer(f, tblIdx, f->isMap());
                lua_pop(L, 1);
            }
            continue;
        }
        if (f->type == FieldType::Message) {
            if (!m_Opt.decodeDefaultMessage || f->oneofIndex >= 0) continue;
            bool recursive = false;
            // A type already being built is not nested again: a Node with a child of type Node
            // would otherwise expand until the depth limit.
            for (Type* e : m_Expanding) recursive = recursive || e == f->subtype;
            if (recursive || m_Expanding.size() >= (size_t)kMaxDepth) continue;
            pushName(f);
            pushNewTable(f->subtype);
            lua_rawset(L, tblIdx);
            continue;
        }
        if (mode != DefaultMode::Use) continue;
        pushName(f);
        if (pushDefault(f))
            lua_rawset(L, tblIdx);
        else
            lua_pop(L, 1);
    }
    if (mode == DefaultMode::Metatable) {
        // In this mode absent fields are read through the shared metatable, so rawget and pairs do
        // not show them.
        PushDefaultsTable(L, m_S, m_StateIdx, t);
        lua_setmetatable(L, tblIdx);
    }
}

// Makes a table for a message that was not in the data, filled with defaults only; no hook is run.
void Decoder::pushNewTable(Type* t) {
    lua_State* L = m_L;
    luaL_checkstack(L, 8, "message nesting too deep");
    lua_createtable(L, 0, (int)t->fields.size());
    m_Expanding.push_back(t);
    fillDefaults(t, lua_gettop(L), nullptr);
    m_Expanding.pop_back();
}

// The table is built once per type and cached under the type's address, so all messages of that
// type share it and a change to it would show in each of them.
void PushDefaultsTable(lua_State* L, State* s, int stateIdx, Type* t) {
    PushEnv(L, stateIdx, kEnvDefaults);
    lua_pushlightuserdata(L, t);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_createtable(L, 0, (int)t->fields.size() + 1);
    int tbl = lua_gettop(L);
    Decoder d(L, s, stateIdx, nullptr);
    if (!t->isEnum()) {
        for (auto& f : t->fields) {
            if (f->subtype && f->subtype->dead) continue;
            lua_pushlstring(L, f->name.data(), f->name.size());
            if (d.pushDefault(f.get()))
                lua_rawset(L, tbl);
            else
                lua_pop(L, 1);
        }
    }
    lua_pushvalue(L, tbl);
    // Pointing __index at itself lets one table act as both the metatable and the source of the
    // defaults.
    lua_setfield(L, tbl, "__index");
    lua_pushlightuserdata(L, t);
    lua_pushvalue(L, tbl);
    lua_rawset(L, tbl - 1);
    // The environment table sits just below the result; removing it leaves only the defaults table
    // for the caller.
    lua_remove(L, tbl - 1);
}

}  // namespace bv::pb
