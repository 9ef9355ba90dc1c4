// SampleId: the CRC-32 (zlib / PNG / IEEE 802.3) of a sample name with only the
// ASCII letters A-Z lower-cased and '\' taken as '/'. The archive stores nothing
// else by which the game finds a sound, so it must be bit-exact.
#pragma once

#include <array>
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

constexpr uint32_t crc32(std::string_view bytes) {
    uint32_t reg = 0xFFFFFFFFu;
    for (char ch : bytes) reg = kCrcTable[(reg ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (reg >> 8);
    return reg ^ 0xFFFFFFFFu;
}

constexpr SampleId computeSampleId(std::string_view name) {
    uint32_t reg = 0xFFFFFFFFu;
    for (char ch : name) {
        uint8_t b = static_cast<uint8_t>(asciiLower(ch));
        if (b == '\\') b = '/';  // the game spells paths either way and hashes them alike
        reg = kCrcTable[(reg ^ b) & 0xFF] ^ (reg >> 8);
    }
    return reg ^ 0xFFFFFFFFu;
}

// The standard check value and a known table entry guard the table itself.
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);
static_assert(crc32("123456789") == 0xCBF43926u);
static_assert(computeSampleId("missing") == 0xF0A07BD9u);
static_assert(computeSampleId("Sounds\\Door") == crc32("sounds/door"));

}  // namespace pw
