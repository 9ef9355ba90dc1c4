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

}  // namespace pw
