// SampleId: the CRC-32 (zlib / PNG / IEEE 802.3) of a sample name with only the
// ASCII letters A-Z lower-cased and '\' taken as '/'. The archive stores nothing
// else by which the game finds a sound, so it must be bit-exact.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text.h"

namespace pw {

using SampleId = uint32_t;

// The CRC-32 generator 0x04C11DB7, bit-reversed for the right-shifting loop.
inline constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

namespace detail {
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
}  // namespace detail

// The table for kCrcPolynomial, made by the compiler.
inline constexpr std::array<uint32_t, 256> kCrcTable = detail::makeCrcTable();

// The byte the game hashes in place of `b`.
constexpr uint8_t foldNameByte(uint8_t b) {
    if (b == '\\') return '/';  // the game spells paths either way and hashes them alike
    return static_cast<uint8_t>(asciiLower(static_cast<char>(b)));
}

// One step of the CRC register; the register starts at kCrcInit and the id is
// the register xor kCrcInit.
inline constexpr uint32_t kCrcInit = 0xFFFFFFFFu;
constexpr uint32_t crcStep(uint32_t reg, uint8_t b) {
    return kCrcTable[(reg ^ b) & 0xFF] ^ (reg >> 8);
}

namespace detail {
constexpr std::array<std::array<uint32_t, 256>, 8> makeCrcSlices() {
    std::array<std::array<uint32_t, 256>, 8> t{};
    t[0] = kCrcTable;
    for (size_t k = 1; k < 8; ++k)
        for (size_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] >> 8) ^ kCrcTable[t[k - 1][b] & 0xFF];
    return t;
}
}  // namespace detail

// kCrcSlices[k][b]: the register after byte b and then k zero bytes, from 0.
// The CRC is linear, so up to eight bytes go in with independent look-ups.
inline constexpr std::array<std::array<uint32_t, 256>, 8> kCrcSlices = detail::makeCrcSlices();

// The same as crcStep over the `n` (1-8) low bytes of `word`, first byte lowest;
// its other bytes are ignored.
constexpr uint32_t crcWord(uint32_t reg, uint64_t word, size_t n) {
    const uint64_t x = word ^ reg;
    auto at = [&](size_t k) { return kCrcSlices[n - 1 - k][(x >> (8 * k)) & 0xFF]; };
    uint32_t out = n < 4 ? reg >> (8 * n) : 0;
    // Written out, so that no loop is left in the scanner's innermost code.
    switch (n) {
        case 8:
            out ^= at(7);
            [[fallthrough]];
        case 7:
            out ^= at(6);
            [[fallthrough]];
        case 6:
            out ^= at(5);
            [[fallthrough]];
        case 5:
            out ^= at(4);
            [[fallthrough]];
        case 4:
            out ^= at(3);
            [[fallthrough]];
        case 3:
            out ^= at(2);
            [[fallthrough]];
        case 2:
            out ^= at(1);
            [[fallthrough]];
        case 1:
            out ^= at(0);
            [[fallthrough]];
        default:
            break;
    }
    return out;
}

constexpr uint32_t crc32(std::string_view bytes) {
    uint32_t reg = kCrcInit;
    for (char ch : bytes) reg = crcStep(reg, static_cast<uint8_t>(ch));
    return reg ^ kCrcInit;
}

constexpr SampleId computeSampleId(std::string_view name) {
    uint32_t reg = kCrcInit;
    for (char ch : name) reg = crcStep(reg, foldNameByte(static_cast<uint8_t>(ch)));
    return reg ^ kCrcInit;
}

// The standard check value and a known table entry guard the table itself.
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);
static_assert(crc32("123456789") == 0xCBF43926u);
static_assert(computeSampleId("missing") == 0xF0A07BD9u);
static_assert(computeSampleId("Sounds\\Door") == crc32("sounds/door"));
// crcWord over pieces of each length gives the check value too.
static_assert((crcWord(crcWord(kCrcInit, 0x3837363534333231u, 8), '9', 1) ^ kCrcInit) ==
              0xCBF43926u);
static_assert((crcWord(crcWord(crcWord(kCrcInit, 0x333231u, 3), 0x37363534u, 4), 0x3938u, 2) ^
               kCrcInit) == 0xCBF43926u);
static_assert((crcWord(crcWord(kCrcInit, 0x3231u, 2), 0x39383736353433u, 7) ^ kCrcInit) ==
              0xCBF43926u);

}  // namespace pw
