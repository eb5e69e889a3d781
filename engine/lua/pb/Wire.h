#pragma once
// Wire-format primitives shared by the codec, the buffer and the slice: a growable byte
// writer and a bounds-checked reader. Nothing here touches Lua.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace bv::pb {

enum WireType : uint32_t {
    kVarint = 0,
    k64Bit = 1,
    kBytes = 2,
    kGStart = 3,
    kGEnd = 4,
    k32Bit = 5,
};

// Message nesting bound of encode and decode: hostile input or a table that contains itself
// must not exhaust the C stack.
constexpr int kMaxDepth = 100;

inline uint64_t EncodeZigZag32(uint32_t v) { return (uint32_t)((v << 1) ^ (uint32_t)-(int32_t)(v >> 31)); }
inline uint64_t EncodeZigZag64(uint64_t v) { return (v << 1) ^ (uint64_t)-(int64_t)(v >> 63); }
inline uint32_t DecodeZigZag32(uint32_t v) { return (v >> 1) ^ (uint32_t)-(int32_t)(v & 1); }
inline uint64_t DecodeZigZag64(uint64_t v) { return (v >> 1) ^ (uint64_t)-(int64_t)(v & 1); }

// Growable byte string. Malloc-based so it can live inside Lua userdata and be moved by memcpy.
class Writer {
public:
    Writer() = default;
    ~Writer() { std::free(m_Data); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    size_t size() const { return m_Size; }
    const char* data() const { return m_Data ? m_Data : ""; }
    char* mutableData() { return m_Data; }
    std::string_view view() const { return {data(), m_Size}; }
    void clear() { m_Size = 0; }
    void release() { std::free(m_Data); m_Data = nullptr; m_Size = m_Cap = 0; }
    void truncate(size_t n) { if (n < m_Size) m_Size = n; }

    void reserve(size_t extra) {
        if (m_Cap - m_Size >= extra) return;
        size_t want = m_Size + extra;
        size_t cap = m_Cap ? m_Cap : 64;
        while (cap < want) cap *= 2;
        char* p = (char*)std::realloc(m_Data, cap);
        if (!p) throw std::bad_alloc();
        m_Data = p;
        m_Cap = cap;
    }
    void addByte(uint8_t b) { reserve(1); m_Data[m_Size++] = (char)b; }
    void addBytes(const void* p, size_t n) {
        if (n == 0) return;
        reserve(n);
        std::memcpy(m_Data + m_Size, p, n);
        m_Size += n;
    }
    void addVarint(uint64_t v) {
        reserve(10);
        char* p = m_Data + m_Size;
        while (v >= 0x80) { *p++ = (char)(v | 0x80); v >>= 7; }
        *p++ = (char)v;
        m_Size = (size_t)(p - m_Data);
    }
    void addFixed32(uint32_t v) {
        reserve(4);
        for (int i = 0; i < 4; ++i) m_Data[m_Size++] = (char)(v >> (8 * i));
    }
    void addFixed64(uint64_t v) {
        reserve(8);
        for (int i = 0; i < 8; ++i) m_Data[m_Size++] = (char)(v >> (8 * i));
    }
    void addLengthPrefixed(const void* p, size_t n) { addVarint(n); addBytes(p, n); }

    // Length prefix of everything written since `start`: one byte is reserved up front
    // (most nested values are short) and the body is moved only when that is not enough.
    size_t beginLength() { addByte(0); return m_Size; }
    void endLength(size_t start) {
        size_t len = m_Size - start;
        if (len < 0x80) { m_Data[start - 1] = (char)len; return; }
        int n = VarintSize(len);
        reserve((size_t)n - 1);
        std::memmove(m_Data + start - 1 + n, m_Data + start, len);
        char* p = m_Data + start - 1;
        uint64_t v = len;
        while (v >= 0x80) { *p++ = (char)(v | 0x80); v >>= 7; }
        *p = (char)v;
        m_Size = start - 1 + n + len;
    }
    // Turns bytes [from, size) into a length-prefixed value in place.
    void wrapFrom(size_t from) {
        size_t len = m_Size - from;
        int n = VarintSize(len);
        reserve((size_t)n);
        std::memmove(m_Data + from + n, m_Data + from, len);
        char* p = m_Data + from;
        uint64_t v = len;
        while (v >= 0x80) { *p++ = (char)(v | 0x80); v >>= 7; }
        *p = (char)v;
        m_Size += (size_t)n;
    }

    static int VarintSize(uint64_t v) {
        int n = 1;
        while (v >= 0x80) { v >>= 7; ++n; }
        return n;
    }

private:
    char* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Cap = 0;
};

// A view [p, end) over bytes that outlive it. Every read checks bounds and reports failure
// instead of reading past the end.
struct Reader {
    const char* p = nullptr;
    const char* end = nullptr;

    Reader() = default;
    Reader(const char* b, const char* e) : p(b), end(e) {}
    explicit Reader(std::string_view s) : p(s.data()), end(s.data() + s.size()) {}

    size_t left() const { return (size_t)(end - p); }
    bool empty() const { return p >= end; }

    bool readVarint(uint64_t* out) {
        const uint8_t* q = (const uint8_t*)p;
        const uint8_t* e = (const uint8_t*)end;
        if (q < e && *q < 0x80) { *out = *q; p++; return true; }
        uint64_t v = 0;
        for (int shift = 0; shift < 70 && q < e; shift += 7) {
            uint8_t b = *q++;
            v |= (uint64_t)(b & 0x7F) << (shift < 64 ? shift : 63);
            if (b < 0x80) {
                *out = v;
                p = (const char*)q;
                return true;
            }
        }
        return false;
    }
    bool readFixed32(uint32_t* out) {
        if (left() < 4) return false;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= (uint32_t)(uint8_t)p[i] << (8 * i);
        p += 4;
        *out = v;
        return true;
    }
    bool readFixed64(uint64_t* out) {
        if (left() < 8) return false;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= (uint64_t)(uint8_t)p[i] << (8 * i);
        p += 8;
        *out = v;
        return true;
    }
    // Reads a length-prefixed value; 1 = ok, 0 = bad length varint, -1 = length past the end.
    int readBytes(Reader* out, uint64_t* len) {
        *len = 0;
        if (!readVarint(len)) return 0;
        if (*len > left()) return -1;
        *out = Reader(p, p + *len);
        p += *len;
        return 1;
    }
    // Skips one value of wire type `wt` (groups iteratively, matched by field number).
    bool skip(uint32_t wt, uint32_t number) {
        uint64_t v;
        switch (wt) {
        case kVarint: return readVarint(&v);
        case k64Bit: if (left() < 8) return false; p += 8; return true;
        case k32Bit: if (left() < 4) return false; p += 4; return true;
        case kBytes: { Reader sub; return readBytes(&sub, &v) == 1; }
        case kGStart: return skipGroup(number);
        default: return false;
        }
    }

private:
    bool skipGroup(uint32_t number) {
        uint32_t stack[64];
        int depth = 0;
        stack[depth++] = number;
        while (depth > 0) {
            uint64_t tag;
            if (!readVarint(&tag)) return false;
            uint32_t wt = (uint32_t)(tag & 7);
            uint32_t num = (uint32_t)(tag >> 3);
            if (wt == kGEnd) {
                if (num != stack[depth - 1]) return false;
                --depth;
            } else if (wt == kGStart) {
                if (depth == 64) return false;
                stack[depth++] = num;
            } else if (!skip(wt, num)) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace bv::pb
