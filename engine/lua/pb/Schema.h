#pragma once
// The type database of one pb state: messages, enums and map entries loaded from binary
// FileDescriptorSets. Types are never freed while the schema lives (fields of other types
// point at them); clearing one type only empties and hides it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lua/pb/PtrMap.h"

namespace bv::pb {

enum class FieldType : uint8_t {
    None = 0, Double = 1, Float = 2, Int64 = 3, UInt64 = 4, Int32 = 5, Fixed64 = 6, Fixed32 = 7,
    Bool = 8, String = 9, Group = 10, Message = 11, Bytes = 12, UInt32 = 13, Enum = 14,
    SFixed32 = 15, SFixed64 = 16, SInt32 = 17, SInt64 = 18,
};

enum class TypeKind : uint8_t { Message, Enum, Map };

const char* FieldTypeName(FieldType t);
uint32_t WireTypeOf(FieldType t);
// Numeric field types that may be packed (everything but strings, bytes, messages, groups).
bool IsPackable(FieldType t);

struct Type;

enum class DefaultKind : uint8_t { None, Integer, Number, Bool, String, EnumName };

// A message field, or (in an enum type) an enum value with `number` as its value.
struct Field {
    std::string name;
    const char* key = nullptr;  // interned Lua string of `name`, set by the owning state
    int nameRef = 0;            // slot of `name` in the state's name array (0 = none)
    int32_t number = 0;
    FieldType type = FieldType::None;
    Type* subtype = nullptr;  // message/enum/map entry type
    Type* owner = nullptr;
    bool repeated = false;
    bool packed = false;
    bool hasDefault = false;
    int oneofIndex = -1;
    std::string defaultValue;
    DefaultKind defaultKind = DefaultKind::None;  // how defaultValue parsed for this type
    uint64_t defaultInteger = 0;
    double defaultNumber = 0;
    uint32_t tag = 0;        // number << 3 | wire type of one value
    uint32_t packedTag = 0;  // number << 3 | LEN
    uint32_t wire = 0;       // wire type of one value
    uint32_t index = 0;      // position in the owner's declaration order

    bool isMap() const;
};

struct Oneof {
    std::string name;
    const char* key = nullptr;
    int nameRef = 0;
};

struct Type {
    std::string name;      // ".pkg.Outer.Inner"
    std::string basename;  // "Inner"
    const char* key = nullptr;
    TypeKind kind = TypeKind::Message;
    bool proto3 = false;
    bool defined = false;  // false: a placeholder named by a field but not loaded yet
    bool dead = false;     // cleared with pb.clear(type)
    bool hasHook = false;
    bool hasEncodeHook = false;
    uint32_t version = 0;  // bumped when fields change, to refresh caches

    std::vector<std::unique_ptr<Field>> fields;  // declaration order
    std::vector<Oneof> oneofs;

    // Indexes, rebuilt by Schema::reindex.
    std::vector<Field*> byNumber;    // ascending field number / enum value
    std::vector<Field*> direct;      // dense number -> field (message types)
    PtrMap<Field> byKey;             // interned name -> field or enum value
    std::unordered_map<int32_t, Field*> enumNames;  // value -> last declared name

    bool isLive() const { return !dead; }
    bool isEnum() const { return kind == TypeKind::Enum; }
    Field* fieldByNumber(int32_t number) const;
    Field* fieldByName(std::string_view name) const;
    Field* enumByValue(int32_t value) const;
};

class Schema {
public:
    // Names are interned through this (the owning state anchors them as Lua strings).
    // Returns the string's stable address and sets *ref to its slot in the state's name array.
    using Interner = std::function<const char*(std::string_view, int* ref)>;
    void setInterner(Interner fn) { m_Intern = std::move(fn); }

    // Loads a serialized FileDescriptorSet. On success returns true and *pos = size + 1.
    // On malformed bytes or an invalid definition returns false, *pos = the 1-based offset
    // where reading stopped, and leaves the schema as it was.
    bool load(std::string_view data, size_t* pos);

    Type* find(std::string_view name) const;  // with or without the leading '.'
    Type* findLive(std::string_view name) const;
    void clear();
    void clearType(Type* t);
    void removeField(Type* t, Field* f);

    template <class F> void forEachType(F&& fn) const {
        for (auto& kv : m_Types) fn(kv.second.get());
    }
private:
    friend struct SchemaLoader;
    Type* obtain(std::string_view fullName, TypeKind kind);
    void reindex(Type* t);

    std::unordered_map<std::string, std::unique_ptr<Type>> m_Types;
    Interner m_Intern;
};

}  // namespace bv::pb
