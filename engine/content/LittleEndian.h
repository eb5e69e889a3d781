/*
 * Writes integers to a byte buffer lowest byte first and reads them back the same way on any host.
 * Put and Get work byte by byte with shifts, so neither alignment nor the machine's byte order
 * matters. Cursor adds bounds checks on top of Get, so a caller can read several values and test
 * ok() once at the end.
 */
#pragma once
// Little-endian integer packing for the package container.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bv::le {

// Put<uint16_t> of 0x1234 appends 0x34, then 0x12.
template <class T>
void Put(std::vector<uint8_t>& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(uint64_t(value) >> (8 * i)));
}

inline void PutString16(std::vector<uint8_t>& out, const std::string& s) {
    Put<uint16_t>(out, static_cast<uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

template <class T>
T Get(const uint8_t* p) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(p[i]) << (8 * i);
    return static_cast<T>(v);
}

// Bounds-checked cursor over a byte buffer; ok() turns false on the first overrun.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    template <class T>
    T get() {
        // take has already moved the position, so the value starts sizeof(T) bytes back. A failed
        // read gives zero, which only ok() tells apart from a stored zero.
        if (!take(sizeof(T))) return T{};
        return Get<T>(m_Data + m_Pos - sizeof(T));
    }
    bool getString(size_t length, std::string& out) {
        if (!take(length)) return false;
        out.assign(reinterpret_cast<const char*>(m_Data + m_Pos - length), length);
        return true;
    }
    bool ok() const { return m_Ok; }
    size_t remaining() const { return m_Size - m_Pos; }

private:
    bool take(size_t n) {
        // Comparing n with the bytes left avoids the overflow that m_Pos + n could have. After one
        // failure every later read fails too, even one that would fit.
        if (!m_Ok || n > m_Size - m_Pos) {
            m_Ok = false;
            return false;
        }
        m_Pos += n;
        return true;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
    bool m_Ok = true;
};

}  // namespace bv::le
