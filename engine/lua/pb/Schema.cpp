/*
 * Turns a serialized FileDescriptorSet into linked Type and Field objects in stages. DescReader
 * parses the bytes into Raw structs, the Valid functions check those, and only then does
 * SchemaLoader merge them into the schema. Types refer to each other by pointer, and obtain
 * creates an empty placeholder when a name is used before its definition is applied. After fields
 * change, reindex must run, because the number and key indexes, wire tags and parsed defaults are
 * computed there and not on use.
 */
#include "engine/lua/pb/Schema.h"

#include <algorithm>
#include <cstdlib>

#include "engine/lua/pb/Wire.h"

namespace bv::pb {

namespace {

// The string_views in the Raw structs point into the buffer passed to Schema::load, so the structs
// must not outlive that call; SchemaLoader copies what it keeps into std::string.
struct RawField {
    std::string_view name, extendee, typeName, defaultValue;
    int32_t number = 0;
    int label = 1;
    int type = 0;
    bool hasName = false, hasDefault = false, hasPacked = false, packed = false;
    int oneofIndex = -1;
};
struct RawEnum {
    std::string_view name;
    std::vector<std::pair<std::string_view, int32_t>> values;
};
struct RawMessage {
    std::string_view name;
    std::vector<RawField> fields, extensions;
    std::vector<RawMessage> nested;
    std::vector<RawEnum> enums;
    std::vector<std::string_view> oneofs;
    bool mapEntry = false;
};
struct RawFile {
    std::string_view package, syntax;
    std::vector<RawMessage> messages;
    std::vector<RawEnum> enums;
    std::vector<RawField> extensions;
};

// Reads descriptor messages field by field. `fail` keeps the position of the first error.
struct DescReader {
    const char* base;
    const char* failAt = nullptr;
    int depth = 0;

    bool fail(const Reader& r) {
        if (!failAt) failAt = r.p;
        return false;
    }
    bool str(Reader& r, uint32_t wt, std::string_view* out) {
        if (wt != kBytes) return fail(r);
        Reader sub;
        uint64_t len;
        // Copies the reader before the read, so a bad length is reported where the length starts
        // and not wherever the failed read may have left the cursor.
        Reader at = r;
        if (r.readBytes(&sub, &len) != 1) return fail(at);
        *out = std::string_view(sub.p, sub.left());
        return true;
    }
    bool sub(Reader& r, uint32_t wt, Reader* out) {
        if (wt != kBytes) return fail(r);
        uint64_t len;
        Reader at = r;
        if (r.readBytes(out, &len) != 1) return fail(at);
        return true;
    }
    bool varint(Reader& r, uint32_t wt, uint64_t* v) {
        if (wt != kVarint) return fail(r);
        if (!r.readVarint(v)) return fail(r);
        return true;
    }
    bool skip(Reader& r, uint32_t wt, uint32_t num) {
        if (!r.skip(wt, num)) return fail(r);
        return true;
    }
    // Iterates fields of `r`; fn(number, wiretype) returns false on error.
    template <class F> bool each(Reader r, F&& fn) {
        // The reader is taken by value, so this loop does not move the caller's cursor. fn gets it
        // by reference and must consume the field's value, since the next turn reads a tag from
        // where fn stopped. A tag of 18 gives field number 18 >> 3 = 2 and wire type 18 & 7 = 2.
        while (!r.empty()) {
            uint64_t tag;
            if (!r.readVarint(&tag)) return fail(r);
            if (!fn(r, (uint32_t)(tag >> 3), (uint32_t)(tag & 7))) return false;
        }
        return true;
    }

    bool fieldOptions(Reader r, RawField& f) {
        return each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            uint64_t v;
            if (n == 2) {
                if (!varint(in, wt, &v)) return false;
                f.hasPacked = true;
                f.packed = v != 0;
                return true;
            }
            return skip(in, wt, n);
        });
    }
    bool field(Reader r, RawField& f) {
        return each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            uint64_t v;
            Reader s;
            switch (n) {
            case 1: f.hasName = true; return str(in, wt, &f.name);
            case 2: return str(in, wt, &f.extendee);
            case 3: if (!varint(in, wt, &v)) return false; f.number = (int32_t)v; return true;
            case 4: if (!varint(in, wt, &v)) return false; f.label = (int)v; return true;
            case 5: if (!varint(in, wt, &v)) return false; f.type = (int)v; return true;
            case 6: return str(in, wt, &f.typeName);
            case 7: f.hasDefault = true; return str(in, wt, &f.defaultValue);
            case 8: return sub(in, wt, &s) && fieldOptions(s, f);
            case 9: if (!varint(in, wt, &v)) return false; f.oneofIndex = (int)(int32_t)v; return true;
            default: return skip(in, wt, n);
            }
        });
    }
    bool enumValue(Reader r, RawEnum& e) {
        std::string_view name;
        int32_t number = 0;
        bool ok = each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            uint64_t v;
            if (n == 1) return str(in, wt, &name);
            // Negative numbers arrive sign-extended to 64 bits; the cast keeps the low 32 bits, so
            // 0xFFFFFFFFFFFFFFFF becomes -1.
            if (n == 2) { if (!varint(in, wt, &v)) return false; number = (int32_t)v; return true; }
            return skip(in, wt, n);
        });
        if (ok) e.values.emplace_back(name, number);
        return ok;
    }
    bool enumType(Reader r, RawEnum& e) {
        return each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            Reader s;
            if (n == 1) return str(in, wt, &e.name);
            if (n == 2) return sub(in, wt, &s) && enumValue(s, e);
            return skip(in, wt, n);
        });
    }
    bool oneof(Reader r, RawMessage& m) {
        std::string_view name;
        bool ok = each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            if (n == 1) return str(in, wt, &name);
            return skip(in, wt, n);
        });
        if (ok) m.oneofs.push_back(name);
        return ok;
    }
    bool messageOptions(Reader r, RawMessage& m) {
        return each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            uint64_t v;
            if (n == 7) { if (!varint(in, wt, &v)) return false; m.mapEntry = v != 0; return true; }
            return skip(in, wt, n);
        });
    }
    bool message(Reader r, RawMessage& m) {
        // Messages nest by recursion, so the depth cap keeps deeply nested input from exhausting
        // the stack.
        if (++depth > 100) return fail(r);
        bool ok = each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            Reader s;
            switch (n) {
            case 1: return str(in, wt, &m.name);
            // The element is appended first and filled in place. Parsing it only grows vectors
            // inside the new element, so the reference from back() stays valid meanwhile.
            case 2: m.fields.emplace_back(); return sub(in, wt, &s) && field(s, m.fields.back());
            case 3: m.nested.emplace_back(); return sub(in, wt, &s) && message(s, m.nested.back());
            case 4: m.enums.emplace_back(); return sub(in, wt, &s) && enumType(s, m.enums.back());
            case 6: m.extensions.emplace_back(); return sub(in, wt, &s) && field(s, m.extensions.back());
            case 7: return sub(in, wt, &s) && messageOptions(s, m);
            case 8: return sub(in, wt, &s) && oneof(s, m);
            default: return skip(in, wt, n);
            }
        });
        --depth;
        return ok;
    }
    bool file(Reader r, RawFile& f) {
        return each(r, [&](Reader& in, uint32_t n, uint32_t wt) {
            Reader s;
            switch (n) {
            case 2: return str(in, wt, &f.package);
            case 4: f.messages.emplace_back(); return sub(in, wt, &s) && message(s, f.messages.back());
            case 5: f.enums.emplace_back(); return sub(in, wt, &s) && enumType(s, f.enums.back());
            case 7: f.extensions.emplace_back(); return sub(in, wt, &s) && field(s, f.extensions.back());
            case 12: return str(in, wt, &f.syntax);
            default: return skip(in, wt, n);
            }
        });
    }
};

bool IsTypeRef(int type) { return type == 10 || type == 11 || type == 14; }

bool ValidField(const RawField& f, bool extension) {
    if (!f.hasName || f.name.empty()) return false;
    if (IsTypeRef(f.type) && f.typeName.empty()) return false;
    // Type 0 means the descriptor gave no type. It is accepted only with a typeName, from which
    // applyField then picks enum or message.
    if (f.type == 0 && f.typeName.empty()) return false;
    if (f.type < 0 || f.type > 18) return false;
    if (extension && f.extendee.empty()) return false;
    return true;
}

bool ValidMessage(const RawMessage& m) {
    for (auto& f : m.fields)
        if (!ValidField(f, false)) return false;
    for (auto& f : m.extensions)
        if (!ValidField(f, true)) return false;
    for (auto& n : m.nested)
        if (!ValidMessage(n)) return false;
    return true;
}

// Gives names the leading dot that the keys of m_Types have: "pkg.Msg" becomes ".pkg.Msg", while
// ".pkg.Msg" is unchanged.
std::string Qualify(std::string_view name) {
    if (!name.empty() && name[0] == '.') return std::string(name);
    std::string s = ".";
    s.append(name);
    return s;
}

}  // namespace

const char* FieldTypeName(FieldType t) {
    // The entries follow the FieldType values 0 to 18, so a new type needs its name at the
    // matching index.
    static const char* const names[] = {
        "nil", "double", "float", "int64", "uint64", "int32", "fixed64", "fixed32", "bool", "string",
        "group", "message", "bytes", "uint32", "enum", "sfixed32", "sfixed64", "sint32", "sint64"};
    unsigned i = (unsigned)t;
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "unknown";
}

uint32_t WireTypeOf(FieldType t) {
    switch (t) {
    case FieldType::Double: case FieldType::Fixed64: case FieldType::SFixed64: return k64Bit;
    case FieldType::Float: case FieldType::Fixed32: case FieldType::SFixed32: return k32Bit;
    case FieldType::String: case FieldType::Bytes: case FieldType::Message: return kBytes;
    case FieldType::Group: return kGStart;
    default: return kVarint;
    }
}

bool IsPackable(FieldType t) {
    return t != FieldType::String && t != FieldType::Bytes && t != FieldType::Message &&
           t != FieldType::Group && t != FieldType::None;
}

namespace {

bool IsSignedType(FieldType t) {
    return t == FieldType::Int32 || t == FieldType::Int64 || t == FieldType::SInt32 || t == FieldType::SInt64 ||
           t == FieldType::SFixed32 || t == FieldType::SFixed64;
}

// Explicit defaults parse like C: strtol/strtoul for integers, strtod for floats,
// only "true"/"false" for bools, enum values by name (resolved when used).
void ParseDefault(Field& f) {
    // Reset first, because reindex calls this again after a reload and the default may be gone by
    // then. While the kind is None, defaultInteger and defaultNumber may hold old values and must
    // not be read.
    f.defaultKind = DefaultKind::None;
    if (!f.hasDefault || f.repeated) return;
    const char* s = f.defaultValue.c_str();
    switch (f.type) {
    case FieldType::Double: case FieldType::Float:
        f.defaultNumber = std::strtod(s, nullptr);
        f.defaultKind = DefaultKind::Number;
        break;
    case FieldType::Bool:
        if (f.defaultValue == "true" || f.defaultValue == "false") {
            f.defaultInteger = f.defaultValue == "true";
            f.defaultKind = DefaultKind::Bool;
        }
        break;
    case FieldType::String: case FieldType::Bytes: f.defaultKind = DefaultKind::String; break;
    case FieldType::Enum: f.defaultKind = DefaultKind::EnumName; break;
    case FieldType::Message: case FieldType::Group: case FieldType::None: break;
    default:
        // Parsing in base 10 stops at the first character that does not fit, so "12abc" gives 12
        // and "0x10" gives 0. Signed values are stored as their 64-bit pattern: "-1" becomes
        // 0xFFFFFFFFFFFFFFFF and must be cast back when read.
        f.defaultInteger = IsSignedType(f.type) ? (uint64_t)std::strtoll(s, nullptr, 10)
                                                : (uint64_t)std::strtoull(s, nullptr, 10);
        f.defaultKind = DefaultKind::Integer;
        break;
    }
}

}  // namespace

// Worked out on each call and not stored, because subtype may be a placeholder that turns into a
// Map once its definition is applied.
bool Field::isMap() const { return subtype && subtype->kind == TypeKind::Map && repeated; }

Field* Type::fieldByNumber(int32_t number) const {
    if (number >= 0 && (size_t)number < direct.size()) return direct[(size_t)number];
    // A filled direct table reaches up to the highest field number, so a larger number is known to
    // be missing without a search. Enums and types with sparse numbers have no such table and use
    // the binary search, which needs byNumber sorted.
    if (!direct.empty() || byNumber.empty()) return nullptr;
    auto it = std::lower_bound(byNumber.begin(), byNumber.end(), number,
                               [](const Field* f, int32_t n) { return f->number < n; });
    return it != byNumber.end() && (*it)->number == number ? *it : nullptr;
}

Field* Type::fieldByName(std::string_view n) const {
    for (auto& f : fields)
        if (f->name == n) return f.get();
    return nullptr;
}

Field* Type::enumByValue(int32_t value) const {
    auto it = enumNames.find(value);
    return it == enumNames.end() ? nullptr : it->second;
}

struct SchemaLoader {
    Schema& schema;

    // Reuses the Field of the same name, so loading a definition again updates the object in place
    // and its address, key and nameRef stay good. Fields that the new definition lacks are not
    // removed.
    Field* upsert(Type* t, std::string_view name) {
        if (Field* f = t->fieldByName(name)) return f;
        auto f = std::make_unique<Field>();
        f->name = std::string(name);
        f->owner = t;
        t->fields.push_back(std::move(f));
        return t->fields.back().get();
    }
    void applyField(Type* t, const RawField& rf, bool proto3) {
        Field* f = upsert(t, rf.name);
        f->number = rf.number;
        int type = rf.type;
        // A field without a type is settled by what the schema knows at this moment: 14 if the
        // name is already an enum, otherwise 11. The result therefore depends on the order in
        // which types are applied.
        if (type == 0) {
            Type* known = schema.find(rf.typeName);
            type = known && known->isEnum() ? 14 : 11;
        }
        f->type = (FieldType)type;
        f->subtype = IsTypeRef(type)
                         ? schema.obtain(rf.typeName, type == 14 ? TypeKind::Enum : TypeKind::Message)
                         : nullptr;
        f->repeated = rf.label == 3;
        f->hasDefault = rf.hasDefault;
        f->defaultValue = std::string(rf.defaultValue);
        f->oneofIndex = rf.oneofIndex;
        bool packable = IsPackable(f->type);
        // An explicit packed option wins. Without one, a packable repeated field is packed in
        // proto3 and unpacked otherwise, so a repeated int32 in a proto3 file is packed unless it
        // says packed=false.
        f->packed = f->repeated && packable && (rf.hasPacked ? rf.packed : proto3);
    }
    void applyEnum(std::string_view prefix, const RawEnum& re, bool proto3) {
        std::string full = std::string(prefix) + "." + std::string(re.name);
        Type* t = schema.obtain(full, TypeKind::Enum);
        // obtain ignores the kind when the name already exists, and a placeholder may have been
        // made as a message, so the kind is set again here.
        t->kind = TypeKind::Enum;
        t->basename = std::string(re.name);
        t->defined = true;
        t->dead = false;
        t->proto3 = proto3;
        for (auto& [name, number] : re.values) {
            Field* f = upsert(t, name);
            f->number = number;
            f->type = FieldType::Enum;
            f->subtype = t;
        }
        schema.reindex(t);
    }
    void applyMessage(std::string_view prefix, const RawMessage& rm, bool proto3,
                      std::vector<std::pair<const RawField*, bool>>& exts) {
        std::string full = std::string(prefix) + "." + std::string(rm.name);
        Type* t = schema.obtain(full, TypeKind::Message);
        t->kind = rm.mapEntry ? TypeKind::Map : TypeKind::Message;
        t->basename = std::string(rm.name);
        t->defined = true;
        t->dead = false;
        t->proto3 = proto3;
        // Unlike fields, oneofs are replaced on a reload, so that each oneofIndex counts into the
        // new list.
        t->oneofs.clear();
        for (auto o : rm.oneofs) t->oneofs.push_back(Oneof{std::string(o), nullptr});
        for (auto& e : rm.enums) applyEnum(full, e, proto3);
        for (auto& n : rm.nested) applyMessage(full, n, proto3, exts);
        for (auto& f : rm.fields) applyField(t, f, proto3);
        // Extensions are held back until the file's messages are in place. The pointers lead into
        // the RawFile, which apply does not modify, so they stay valid until its last loop.
        for (auto& f : rm.extensions) exts.emplace_back(&f, proto3);
        schema.reindex(t);
    }
    void apply(const RawFile& file) {
        bool proto3 = file.syntax == "proto3";
        std::string prefix = file.package.empty() ? "" : "." + std::string(file.package);
        std::vector<std::pair<const RawField*, bool>> exts;
        for (auto& e : file.enums) applyEnum(prefix, e, proto3);
        for (auto& m : file.messages) applyMessage(prefix, m, proto3, exts);
        for (auto& f : file.extensions) exts.emplace_back(&f, proto3);
        for (auto& [rf, p3] : exts) {
            Type* target = schema.obtain(rf->extendee, TypeKind::Message);
            RawField copy = *rf;
            // The index counts the oneofs of the message that declared the extension and would
            // pick an unrelated one in the target.
            copy.oneofIndex = -1;
            applyField(target, copy, p3);
            schema.reindex(target);
        }
    }
};

bool Schema::load(std::string_view data, size_t* pos) {
    DescReader dr{data.data()};
    std::vector<RawFile> files;
    bool ok = dr.each(Reader(data), [&](Reader& in, uint32_t n, uint32_t wt) {
        Reader s;
        if (n == 1) {
            files.emplace_back();
            return dr.sub(in, wt, &s) && dr.file(s, files.back());
        }
        return dr.skip(in, wt, n);
    });
    if (!ok) {
        *pos = (size_t)((dr.failAt ? dr.failAt : data.data()) - data.data()) + 1;
        return false;
    }
    // All files are parsed and checked before the first is applied, so an error in the last one
    // leaves no types from the earlier ones behind.
    for (auto& f : files) {
        bool valid = true;
        for (auto& m : f.messages) valid = valid && ValidMessage(m);
        for (auto& e : f.extensions) valid = valid && ValidField(e, true);
        if (!valid) {
            *pos = data.size() + 1;
            return false;
        }
    }
    SchemaLoader loader{*this};
    for (auto& f : files) loader.apply(f);
    *pos = data.size() + 1;
    return true;
}

// Returns an existing type even if its kind differs from the argument. A new one stays a
// placeholder, with defined false, until the loader applies its definition. The map holds it by
// unique_ptr, so its address does not change when the map rehashes.
Type* Schema::obtain(std::string_view fullName, TypeKind kind) {
    std::string name = Qualify(fullName);
    auto it = m_Types.find(name);
    if (it != m_Types.end()) return it->second.get();
    auto t = std::make_unique<Type>();
    t->name = name;
    size_t dot = name.rfind('.');
    t->basename = name.substr(dot + 1);
    t->kind = kind;
    Type* raw = t.get();
    m_Types.emplace(std::move(name), std::move(t));
    reindex(raw);
    return raw;
}

Type* Schema::find(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto it = name[0] == '.' ? m_Types.find(std::string(name)) : m_Types.find(Qualify(name));
    return it == m_Types.end() ? nullptr : it->second.get();
}

// Only clearing hides a type: a placeholder that was never defined is still returned.
Type* Schema::findLive(std::string_view name) const {
    Type* t = find(name);
    return t && !t->dead ? t : nullptr;
}

// Destroys the types, so Type and Field pointers held elsewhere dangle; State::clearAll drops its
// lookup cache right after.
void Schema::clear() { m_Types.clear(); }

// The emptied Type stays in m_Types, so obtain finds the same object when the name is loaded
// again, and the loader then resets dead.
void Schema::clearType(Type* t) {
    t->fields.clear();
    t->oneofs.clear();
    t->dead = true;
    t->defined = false;
    t->hasHook = t->hasEncodeHook = false;
    reindex(t);
}

void Schema::removeField(Type* t, Field* f) {
    auto it = std::find_if(t->fields.begin(), t->fields.end(), [&](auto& p) { return p.get() == f; });
    if (it != t->fields.end()) t->fields.erase(it);
    // The erase destroyed the Field, but the indexes hold its pointer until they are rebuilt here.
    reindex(t);
}

// Names are interned only while an interner is set, and once per object, because a key that is
// filled is kept. A field still without a key is left out of byKey, since PtrMap ignores null
// keys.
void Schema::reindex(Type* t) {
    t->version++;
    int ref = 0;
    if (m_Intern && !t->key) t->key = m_Intern(t->name, &ref);
    t->byNumber.clear();
    t->direct.clear();
    t->byKey.clear();
    t->enumNames.clear();
    int32_t maxNumber = 0;
    uint32_t index = 0;
    for (auto& f : t->fields) {
        if (m_Intern && !f->key) f->key = m_Intern(f->name, &f->nameRef);
        f->index = index++;
        t->byNumber.push_back(f.get());
        t->byKey.insert(f->key, f.get());
        maxNumber = std::max(maxNumber, f->number);
        ParseDefault(*f);
        uint32_t wt = WireTypeOf(f->type);
        f->wire = wt;
        // A string field with number 1 gets (1 << 3) | 2 = 10. packedTag differs at most in the
        // wire type bits.
        f->tag = ((uint32_t)f->number << 3) | wt;
        f->packedTag = ((uint32_t)f->number << 3) | kBytes;
    }
    for (auto& o : t->oneofs)
        if (m_Intern && !o.key) o.key = m_Intern(o.name, &o.nameRef);
    std::stable_sort(t->byNumber.begin(), t->byNumber.end(),
                     [](const Field* a, const Field* b) { return a->number < b->number; });
    if (t->isEnum()) {
        for (auto& f : t->fields) t->enumNames[f->number] = f.get();
        return;
    }
    // The dense table is built only while it stays small for the number of fields: with 3 fields
    // the highest number may be 3 * 2 + 32 = 38. Beyond that, fieldByNumber searches byNumber.
    if (maxNumber >= 0 && (size_t)maxNumber <= t->fields.size() * 2 + 32) {
        t->direct.assign((size_t)maxNumber + 1, nullptr);
        for (auto& f : t->fields)
            if (f->number >= 0) t->direct[(size_t)f->number] = f.get();
    }
}

}  // namespace bv::pb
