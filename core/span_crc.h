// The CRC register of a span of bytes hashed from 0, as the name scanner needs
// it for each candidate. From 0, zero bytes before a span change nothing, so a
// span is read from its end in whole words, the first cut short. The CRC is
// linear: the register from kCrcInit is this one xor the register from
// kCrcInit after as many zero bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "sample_id.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The target of the functions that multiply without carries. Those may only
// run where spanCrcByClmulWorks() is true.
#define PW_SPAN_CRC_CLMUL [[gnu::target("pclmul,sse4.1")]]
#endif

namespace pw {

// The longest span hashed, in bytes.
constexpr size_t kMaxHashedSpan = 1024;

// The register from 0 after the `n` (1 to kMaxHashedSpan) bytes before `end`,
// which may be read up to 7 bytes before their start: by the table, a chain of
// look-ups eight bytes a step.
[[gnu::always_inline]] inline uint32_t crcFromZero(const uint8_t* end, size_t n) {
    const size_t words = (n + 7) / 8;
    const uint8_t* p = end - 8 * words;
    const size_t cut = 8 * words - n;  // bytes of the first word not in the span
    uint32_t reg = crcWord(0, readU64le(p) >> (8 * cut) << (8 * cut), 8);
    for (size_t k = 1; k < words; ++k) reg = crcWord(reg, readU64le(p + 8 * k), 8);
    return reg;
}

#if defined(PW_SPAN_CRC_CLMUL)
namespace detail {
// Multiplied without carries, the CRC is a product of polynomials modulo the
// generator P, with the bits of each word in reverse order.
//
// reduce(z), for 64 bits z, is the register from 0 after z's low 4 bytes, xor
// its high 4: Barrett's reduction, by x^64 / P and by P, both 33 bits.
inline constexpr uint64_t kBarrettMu = 0x1F7011641u, kBarrettP = 0x1DB710641u;

// For 32 bits v, reduce(v * k) is the register from 0 after v's 4 bytes and
// then 4 (j - 1) zero bytes when k is x^(32 j) reduced, reversed and moved up a
// bit (a product of reversed bits comes out one bit short).
struct alignas(16) FoldPair {
    uint64_t low, high;  // for the low and the high 4 bytes of a word
};
// kFoldPairs[m]: for the m-th word before a span's end.
inline constexpr std::array<FoldPair, kMaxHashedSpan / 8> kFoldPairs = [] {
    std::array<uint64_t, kMaxHashedSpan / 4 + 1> fold{};
    uint32_t reg = 0x80000000u;  // x^0
    for (size_t j = 0; j < fold.size(); ++j) {
        fold[j] = uint64_t{reg} << 1;
        reg = crcWord(reg, 0, 4);
    }
    std::array<FoldPair, kMaxHashedSpan / 8> t{};
    for (size_t m = 0; m < t.size(); ++m) t[m] = {fold[2 * m + 2], fold[2 * m + 1]};
    return t;
}();
}  // namespace detail

// crcFromZero by multiplying without carries: each word's halves are
// multiplied by the constants for the bytes after them and the sum is reduced
// once, so a long span is no chain of look-ups.
PW_SPAN_CRC_CLMUL inline uint32_t crcFromZeroByClmul(const uint8_t* end, size_t n) {
    using detail::kFoldPairs;
    const size_t words = (n + 7) / 8;
    const uint8_t* p = end - 8 * words;
    const size_t cut = 8 * words - n;
    // A word's two halves in the two lanes, each multiplied by its constant.
    __m128i x = _mm_cvtepu32_epi64(
        _mm_cvtsi64_si128(static_cast<long long>(readU64le(p) >> (8 * cut) << (8 * cut))));
    __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
    for (size_t m = words - 1;; --m) {
        const __m128i fold = _mm_load_si128(reinterpret_cast<const __m128i*>(&kFoldPairs[m]));
        low = _mm_xor_si128(low, _mm_clmulepi64_si128(x, fold, 0x00));
        high = _mm_xor_si128(high, _mm_clmulepi64_si128(x, fold, 0x11));
        if (m == 0) break;
        p += 8;
        x = _mm_cvtepu32_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    const __m128i z = _mm_xor_si128(low, high);
    const __m128i low32 = _mm_cvtsi32_si128(-1);
    const __m128i mu = _mm_cvtsi64_si128(static_cast<long long>(detail::kBarrettMu));
    const __m128i poly = _mm_cvtsi64_si128(static_cast<long long>(detail::kBarrettP));
    const __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(z, low32), mu, 0x00), low32);
    const __m128i t = _mm_clmulepi64_si128(q, poly, 0x00);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_epi64(_mm_xor_si128(z, t), 32)));
}

inline bool spanCrcByClmulWorks() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
inline const bool kSpanCrcByClmul = spanCrcByClmulWorks();
#endif

}  // namespace pw
