#pragma once
// AES-256 with AES-NI intrinsics: key expansion and the fused counter-mode XOR. Only call these
// when AesCtrKeystream::CpuHasAesNi() is true.
#include <cstddef>
#include <cstdint>

namespace bv::fw::aesni {

// 15 round keys of 16 bytes.
struct alignas(16) RoundKeys {
    uint8_t bytes[15 * 16];
};

void ExpandKey256(const uint8_t* key, RoundKeys& out);
// XORs keystream blocks n, n+1, ... over data; data[0] is byte `skip` of block n.
void CtrXor(const RoundKeys& keys, uint64_t n, unsigned skip, uint8_t* data, size_t count);

}  // namespace bv::fw::aesni
