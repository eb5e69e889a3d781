#include "framework/resources/AesNiKernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define BV_AESNI __attribute__((target("aes,sse4.1")))

namespace bv::fw::aesni {

namespace {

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

BV_AESNI inline __m128i Counter(uint64_t n) {
    return _mm_set_epi64x(0, static_cast<long long>(n));
}

// The last (partial or single) block goes through a stack copy so no byte past count is touched.
BV_AESNI inline void XorPartial(const __m128i* k, uint64_t n, unsigned skip, uint8_t* data, size_t len) {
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
        size_t len = count < 16 - skip ? count : 16 - skip;
        XorPartial(k, n, skip, data, len);
        data += len;
        count -= len;
        ++n;
    }
    // Eight blocks in flight hide the latency of the round instructions.
    const __m128i one = _mm_set_epi64x(0, 1);
    __m128i ctr = Counter(n);
    while (count >= 128) {
        __m128i b[8];
        b[0] = ctr;
        for (int i = 1; i < 8; ++i) b[i] = _mm_add_epi64(b[i - 1], one);
        ctr = _mm_add_epi64(b[7], one);
        for (int i = 0; i < 8; ++i) b[i] = _mm_xor_si128(b[i], k[0]);
        for (int r = 1; r < 14; ++r) {
            for (int i = 0; i < 8; ++i) b[i] = _mm_aesenc_si128(b[i], k[r]);
        }
        __m128i* p = reinterpret_cast<__m128i*>(data);
        for (int i = 0; i < 8; ++i) {
            b[i] = _mm_aesenclast_si128(b[i], k[14]);
            _mm_storeu_si128(p + i, _mm_xor_si128(b[i], _mm_loadu_si128(p + i)));
        }
        data += 128;
        count -= 128;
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
void ExpandKey256(const uint8_t*, RoundKeys&) {}
void CtrXor(const RoundKeys&, uint64_t, unsigned, uint8_t*, size_t) {}
}  // namespace bv::fw::aesni

#endif
