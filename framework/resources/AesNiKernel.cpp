/*
 * Expands a 256-bit key into round keys and XORs encrypted counters straight into the caller's
 * buffer. ExpandKey256 has to run first; CtrXor only reads its result. CtrXor finishes a partly
 * used first block, then takes groups of eight blocks, then single blocks, then a partial tail. On
 * other processors both functions do nothing and exist so that callers still link.
 */
#include "framework/resources/AesNiKernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Enables the instructions per function, so they need not be switched on for the whole build.
#define BV_AESNI __attribute__((target("aes,sse4.1")))

namespace bv::fw::aesni {

namespace {

// Makes an even-numbered round key from the one two places back. The shifts and XORs turn words a,
// b, c, d into a, a^b, a^b^c, a^b^c^d; then the top word of t2, rotated, substituted and mixed
// with the round constant, is XORed into all four.
BV_AESNI inline __m128i Assist1(__m128i t1, __m128i t2) {
    t2 = _mm_shuffle_epi32(t2, 0xff);
    __m128i t4 = _mm_slli_si128(t1, 4);
    t1 = _mm_xor_si128(t1, t4);
    t4 = _mm_slli_si128(t4, 4);
    t1 = _mm_xor_si128(t1, t4);
    t4 = _mm_slli_si128(t4, 4);
    t1 = _mm_xor_si128(t1, t4);
    return _mm_xor_si128(t1, t2);
}

// Makes the odd-numbered keys with the same running XOR, but mask 0xaa picks the substituted word
// without rotation or round constant.
BV_AESNI inline __m128i Assist2(__m128i t1, __m128i t3) {
    __m128i t2 = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(t1, 0x00), 0xaa);
    __m128i t4 = _mm_slli_si128(t3, 4);
    t3 = _mm_xor_si128(t3, t4);
    t4 = _mm_slli_si128(t4, 4);
    t3 = _mm_xor_si128(t3, t4);
    t4 = _mm_slli_si128(t4, 4);
    t3 = _mm_xor_si128(t3, t4);
    return _mm_xor_si128(t3, t2);
}

BV_AESNI inline __m128i EncryptBlock(const __m128i* k, __m128i x) {
    x = _mm_xor_si128(x, k[0]);
    for (int r = 1; r < 14; ++r) x = _mm_aesenc_si128(x, k[r]);
    return _mm_aesenclast_si128(x, k[14]);
}

// The low half holds n, which x86 stores little-endian in bytes 0-7, the layout PutCounter writes.
BV_AESNI inline __m128i Counter(uint64_t n) {
    return _mm_set_epi64x(0, static_cast<long long>(n));
}

// The last (partial or single) block goes through a stack copy so no byte past count is touched.
BV_AESNI inline void XorPartial(const __m128i* k, uint64_t n, unsigned skip, uint8_t* data, size_t len) {
    // Needs skip + len to be at most 16, the size of ks.
    alignas(16) uint8_t ks[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(ks), EncryptBlock(k, Counter(n)));
    for (size_t i = 0; i < len; ++i) data[i] ^= ks[skip + i];
}

}  // namespace

BV_AESNI void ExpandKey256(const uint8_t* key, RoundKeys& out) {
    __m128i* k = reinterpret_cast<__m128i*>(out.bytes);
    __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    __m128i t3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
    k[0] = t1;
    k[1] = t3;
// A macro because the round constant must be an immediate operand. Six steps fill k[2] to k[13];
// k[14] needs only the first half of a seventh.
#define BV_EXPAND_STEP(i, rcon)                                  \
    t1 = Assist1(t1, _mm_aeskeygenassist_si128(t3, rcon));       \
    k[i] = t1;                                                   \
    t3 = Assist2(t1, t3);                                        \
    k[i + 1] = t3;
    BV_EXPAND_STEP(2, 0x01)
    BV_EXPAND_STEP(4, 0x02)
    BV_EXPAND_STEP(6, 0x04)
    BV_EXPAND_STEP(8, 0x08)
    BV_EXPAND_STEP(10, 0x10)
    BV_EXPAND_STEP(12, 0x20)
#undef BV_EXPAND_STEP
    k[14] = Assist1(t1, _mm_aeskeygenassist_si128(t3, 0x40));
}

BV_AESNI void CtrXor(const RoundKeys& keys, uint64_t n, unsigned skip, uint8_t* data, size_t count) {
    const __m128i* k = reinterpret_cast<const __m128i*>(keys.bytes);
    if (count == 0) return;
    if (skip != 0) {
        // With skip 8 and count 100, 8 bytes finish block n; the 92 left start at block n + 1 and
        // make five whole blocks and a 12-byte tail.
        size_t len = count < 16 - skip ? count : 16 - skip;
        XorPartial(k, n, skip, data, len);
        data += len;
        count -= len;
        ++n;
    }
    // Eight blocks in flight hide the latency of the round instructions. Written out by hand
    // so the blocks stay in registers (a loop over an array spills them at -O2).
    const __m128i one = _mm_set_epi64x(0, 1);
    const __m128i two = _mm_set_epi64x(0, 2);
    __m128i ctr = Counter(n);
    while (count >= 128) {
        // c1 runs one ahead of ctr, so adding two to each yields the next pair. From n = 10, b0 to
        // b7 take counters 10 to 17 and ctr ends at 18. Round key 0 is mixed in here, so the
        // rounds below begin at 1.
        __m128i c1 = _mm_add_epi64(ctr, one);
        __m128i b0 = _mm_xor_si128(ctr, k[0]);
        __m128i b1 = _mm_xor_si128(c1, k[0]);
        __m128i b2 = _mm_xor_si128(_mm_add_epi64(ctr, two), k[0]);
        __m128i b3 = _mm_xor_si128(_mm_add_epi64(c1, two), k[0]);
        ctr = _mm_add_epi64(ctr, _mm_add_epi64(two, two));
        c1 = _mm_add_epi64(c1, _mm_add_epi64(two, two));
        __m128i b4 = _mm_xor_si128(ctr, k[0]);
        __m128i b5 = _mm_xor_si128(c1, k[0]);
        __m128i b6 = _mm_xor_si128(_mm_add_epi64(ctr, two), k[0]);
        __m128i b7 = _mm_xor_si128(_mm_add_epi64(c1, two), k[0]);
        ctr = _mm_add_epi64(ctr, _mm_add_epi64(two, two));
#define BV_ROUND(r)                       \
    {                                     \
        const __m128i rk = k[r];          \
        b0 = _mm_aesenc_si128(b0, rk);    \
        b1 = _mm_aesenc_si128(b1, rk);    \
        b2 = _mm_aesenc_si128(b2, rk);    \
        b3 = _mm_aesenc_si128(b3, rk);    \
        b4 = _mm_aesenc_si128(b4, rk);    \
        b5 = _mm_aesenc_si128(b5, rk);    \
        b6 = _mm_aesenc_si128(b6, rk);    \
        b7 = _mm_aesenc_si128(b7, rk);    \
    }
        BV_ROUND(1) BV_ROUND(2) BV_ROUND(3) BV_ROUND(4) BV_ROUND(5) BV_ROUND(6) BV_ROUND(7)
        BV_ROUND(8) BV_ROUND(9) BV_ROUND(10) BV_ROUND(11) BV_ROUND(12) BV_ROUND(13)
#undef BV_ROUND
        const __m128i last = k[14];
        __m128i* p = reinterpret_cast<__m128i*>(data);
        _mm_storeu_si128(p + 0, _mm_xor_si128(_mm_aesenclast_si128(b0, last), _mm_loadu_si128(p + 0)));
        _mm_storeu_si128(p + 1, _mm_xor_si128(_mm_aesenclast_si128(b1, last), _mm_loadu_si128(p + 1)));
        _mm_storeu_si128(p + 2, _mm_xor_si128(_mm_aesenclast_si128(b2, last), _mm_loadu_si128(p + 2)));
        _mm_storeu_si128(p + 3, _mm_xor_si128(_mm_aesenclast_si128(b3, last), _mm_loadu_si128(p + 3)));
        _mm_storeu_si128(p + 4, _mm_xor_si128(_mm_aesenclast_si128(b4, last), _mm_loadu_si128(p + 4)));
        _mm_storeu_si128(p + 5, _mm_xor_si128(_mm_aesenclast_si128(b5, last), _mm_loadu_si128(p + 5)));
        _mm_storeu_si128(p + 6, _mm_xor_si128(_mm_aesenclast_si128(b6, last), _mm_loadu_si128(p + 6)));
        _mm_storeu_si128(p + 7, _mm_xor_si128(_mm_aesenclast_si128(b7, last), _mm_loadu_si128(p + 7)));
        data += 128;
        count -= 128;
        // Kept in step with ctr because the tail builds its counter from n.
        n += 8;
    }
    while (count >= 16) {
        __m128i* p = reinterpret_cast<__m128i*>(data);
        _mm_storeu_si128(p, _mm_xor_si128(EncryptBlock(k, ctr), _mm_loadu_si128(p)));
        ctr = _mm_add_epi64(ctr, one);
        data += 16;
        count -= 16;
        ++n;
    }
    if (count > 0) XorPartial(k, n, 0, data, count);
}

}  // namespace bv::fw::aesni

#else

namespace bv::fw::aesni {
// Not reached through AesCtrKeystream: CpuHasAesNi is false here, so its constructor throws when
// AES-NI is asked for.
void ExpandKey256(const uint8_t*, RoundKeys&) {}
void CtrXor(const RoundKeys&, uint64_t, unsigned, uint8_t*, size_t) {}
}  // namespace bv::fw::aesni

#endif
