/*
 * Turns a Lua table into protobuf wire bytes by walking it against a schema type. encodeMessage
 * picks the fields, encodeField routes each one to the repeated, map or single-value path, and
 * these paths meet in writeValue, which writes tag and payload. Nested messages go through
 * writeMessage back into encodeMessage, so one depth counter covers the whole walk. The Lua stack
 * is shared too: what a method pushes it pops before returning, except a hook result, and indexes
 * passed down must be absolute. A value its field cannot accept ends the walk with a Lua error.
 */
#include "engine/lua/pb/Encoder.h"

#include <cstring>

#include "engine/lua/pb/LuaHelpers.h"

namespace bv::pb {

// Finds the hook under the type's address in the table PushEnv supplies. The result is either idx
// with *pushed at 0 or the new top slot with *pushed at 1, so callers pop by that count without
// knowing whether a hook ran.
int Encoder::applyHook(Type* t, int idx, int* pushed) {
    *pushed = 0;
    if (!m_Opt.enableEncodeHooks || !t->hasEncodeHook) return idx;
    lua_State* L = m_L;
    PushEnv(L, m_StateIdx, kEnvEncHooks);
    lua_pushlightuserdata(L, t);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return idx;
    }
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    // One result is requested, so a hook that returns nothing yields nil. The original value is
    // then used, which lets a hook edit its table in place.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return idx;
    }
    *pushed = 1;
    return lua_gettop(L);
}

// Both loops read the table raw, so defaults supplied through a metatable's __index are not
// written.
void Encoder::encodeMessage(Type* t, int idx, Writer& w) {
    lua_State* L = m_L;
    if (++m_Depth > kMaxDepth) luaL_error(L, "message nesting too deep (more than %d levels)", kMaxDepth);
    // Each level keeps its values on the Lua stack while inner levels run, so room is requested at
    // every level.
    luaL_checkstack(L, 12, "message nesting too deep");
    // With encodeOrder the output follows byNumber. Otherwise it follows lua_next, whose order Lua
    // leaves unspecified, so equal tables may give different bytes.
    if (m_Opt.encodeOrder) {
        for (Field* f : t->byNumber) {
            lua_pushlstring(L, f->name.data(), f->name.size());
            lua_rawget(L, idx);
            if (!lua_isnil(L, -1)) encodeField(f, lua_gettop(L), w);
            lua_pop(L, 1);
        }
    } else {
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            // lua_tostring converts a number key in place, which would confuse the next lua_next,
            // so only real string keys get there. Keys that match no field are skipped silently.
            if (lua_type(L, -2) == LUA_TSTRING) {
                if (Field* f = t->byKey.find(lua_tostring(L, -2))) encodeField(f, lua_gettop(L), w);
            }
            lua_pop(L, 1);
        }
    }
    --m_Depth;
}

void Encoder::encodeField(Field* f, int idx, Writer& w) {
    if (f->subtype && f->subtype->dead) return;
    if (f->isMap()) return encodeMap(f, idx, w);
    if (f->repeated) return encodeRepeated(f, idx, w);
    // A proto3 reader assumes zero for an absent field, so zeros can be left out. In a oneof the
    // presence of a member tells which one is set, so its zero is written.
    bool skipZero = f->owner->proto3 && f->oneofIndex < 0 && !m_Opt.encodeDefaultValues;
    // An empty submessage differs from an absent one: {} is written as a tag with an empty body.
    if (f->type == FieldType::Message) skipZero = false;
    writeValue(f, idx, w, true, skipZero);
}

// Reads elements 1, 2, 3 and so on up to the first nil, so {5, nil, 7} writes only the 5. Elements
// are written with skipZero false, because dropping a zero would change the count and shift the
// later ones.
void Encoder::encodeRepeated(Field* f, int idx, Writer& w) {
    lua_State* L = m_L;
    if (!lua_istable(L, idx))
        luaL_error(L, "table expected at field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
    if (f->packed) {
        size_t mark = w.size();
        w.addVarint(f->packedTag);
        size_t start = w.beginLength();
        for (int i = 1;; ++i) {
            lua_rawgeti(L, idx, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            writeValue(f, lua_gettop(L), w, false, false);
            lua_pop(L, 1);
        }
        // Nothing was added since the length was opened, so the list is empty. Cutting back to
        // mark, taken before the tag, removes the tag as well.
        if (w.size() == start && f->owner->proto3 && !m_Opt.encodeDefaultValues) {
            w.truncate(mark);
            return;
        }
        w.endLength(start);
        return;
    }
    for (int i = 1;; ++i) {
        lua_rawgeti(L, idx, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        writeValue(f, lua_gettop(L), w, true, false);
        lua_pop(L, 1);
    }
}

// Writes each pair as an entry message with the key as field 1 and the value as field 2.
void Encoder::encodeMap(Field* f, int idx, Writer& w) {
    lua_State* L = m_L;
    if (!lua_istable(L, idx))
        luaL_error(L, "table expected at field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
    Field* kf = f->subtype->fieldByNumber(1);
    Field* vf = f->subtype->fieldByNumber(2);
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        int top = lua_gettop(L);
        w.addVarint(f->packedTag);
        size_t start = w.beginLength();
        // A zero key or value may be left out, since readers fill in the default. For integers,
        // {[0]=0} still produces an entry, just with an empty body.
        if (kf) writeValue(kf, top - 1, w, true, true);
        if (vf) writeValue(vf, top, w, true, true);
        w.endLength(start);
        lua_pop(L, 1);
    }
}

uint64_t Encoder::integer(Field* f, int idx) {
    uint64_t v = 0;
    if (!ToInteger(m_L, idx, &v))
        luaL_error(m_L, "number/'#number' expected for field '%s', got %s", f->name.c_str(), luaL_typename(m_L, idx));
    return v;
}

double Encoder::number(Field* f, int idx) {
    if (!lua_isnumber(m_L, idx))
        luaL_error(m_L, "number expected for field '%s', got %s", f->name.c_str(), luaL_typename(m_L, idx));
    return lua_tonumber(m_L, idx);
}

// A string is tried as a value name first, then as a number such as "5" or "#5".
uint64_t Encoder::enumValue(Field* f, int idx) {
    lua_State* L = m_L;
    int t = lua_type(L, idx);
    if (t == LUA_TSTRING) {
        size_t len;
        const char* s = lua_tolstring(L, idx, &len);
        if (Field* v = f->subtype->byKey.find(s)) return (uint64_t)(int64_t)v->number;
        uint64_t n;
        if (lua_isnumber(L, idx) || ParseIntegerString(std::string_view(s, len), &n)) {
            ToInteger(L, idx, &n);
            // Cut to 32 bits and sign-extended, so -1 becomes a varint of ten bytes, the protobuf
            // form of negative enums.
            return (uint64_t)(int64_t)(int32_t)n;
        }
        luaL_error(L, "can not encode unknown enum '%s' at field '%s'", s, f->name.c_str());
    }
    if (t != LUA_TNUMBER)
        luaL_error(L, "number/string expected at field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
    uint64_t n;
    ToInteger(L, idx, &n);
    return (uint64_t)(int64_t)(int32_t)n;
}

void Encoder::writeMessage(Field* f, int idx, Writer& w, bool withTag, bool skipZero) {
    lua_State* L = m_L;
    int pushed;
    int vidx = applyHook(f->subtype, idx, &pushed);
    // Checked after the hook, so the original value need not be a table if the hook turns it into
    // one.
    if (!lua_istable(L, vidx))
        luaL_error(L, "table expected at field '%s', got %s", f->name.c_str(), luaL_typename(L, vidx));
    size_t mark = w.size();
    if (withTag) w.addVarint(f->tag);
    size_t start = w.beginLength();
    encodeMessage(f->subtype, vidx, w);
    // Only map values arrive here with skipZero set; encodeField and encodeRepeated pass false for
    // messages.
    if (skipZero && w.size() == start)
        w.truncate(mark);
    else
        w.endLength(start);
    if (pushed) lua_pop(L, pushed);
}

// Varint types leave their payload in u and share the tail below the switch; the other types write
// and return in their own case. The zero test comes before the tag, so a skipped scalar leaves no
// bytes behind.
void Encoder::writeValue(Field* f, int idx, Writer& w, bool withTag, bool skipZero) {
    lua_State* L = m_L;
    uint64_t u = 0;
    switch (f->type) {
    // Lua truth applies: 0 and "" count as true, only nil and false as false.
    case FieldType::Bool: u = lua_toboolean(L, idx) ? 1 : 0; break;
    case FieldType::Int32: u = (uint64_t)(int64_t)(int32_t)integer(f, idx); break;
    // Keeps the low 32 bits, so -1 is written as 4294967295.
    case FieldType::UInt32: u = (uint32_t)integer(f, idx); break;
    case FieldType::SInt32: u = EncodeZigZag32((uint32_t)integer(f, idx)); break;
    case FieldType::Int64: case FieldType::UInt64: u = integer(f, idx); break;
    case FieldType::SInt64: u = EncodeZigZag64(integer(f, idx)); break;
    case FieldType::Enum: {
        int pushed;
        int vidx = applyHook(f->subtype, idx, &pushed);
        u = enumValue(f, vidx);
        if (pushed) lua_pop(L, pushed);
        break;
    }
    case FieldType::Fixed32: case FieldType::SFixed32: {
        uint32_t v = (uint32_t)integer(f, idx);
        if (skipZero && v == 0) return;
        if (withTag) w.addVarint(f->tag);
        w.addFixed32(v);
        return;
    }
    case FieldType::Fixed64: case FieldType::SFixed64: {
        uint64_t v = integer(f, idx);
        if (skipZero && v == 0) return;
        if (withTag) w.addVarint(f->tag);
        w.addFixed64(v);
        return;
    }
    case FieldType::Float: {
        float v = (float)number(f, idx);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        // Comparing bits rather than values keeps -0.0, whose sign bit is set.
        if (skipZero && bits == 0) return;
        if (withTag) w.addVarint(f->tag);
        w.addFixed32(bits);
        return;
    }
    case FieldType::Double: {
        double v = number(f, idx);
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        if (skipZero && bits == 0) return;
        if (withTag) w.addVarint(f->tag);
        w.addFixed64(bits);
        return;
    }
    case FieldType::String: case FieldType::Bytes: {
        std::string_view s;
        if (!ToData(L, idx, &s))
            luaL_error(L, "string expected for field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
        if (skipZero && s.empty()) return;
        if (withTag) w.addVarint(f->tag);
        w.addLengthPrefixed(s.data(), s.size());
        return;
    }
    case FieldType::Message: return writeMessage(f, idx, w, withTag, skipZero);
    default: luaL_error(L, "unknown type '%s' at field '%s'", FieldTypeName(f->type), f->name.c_str());
    }
    if (skipZero && u == 0) return;
    if (withTag) w.addVarint(f->tag);
    w.addVarint(u);
}

}  // namespace bv::pb
