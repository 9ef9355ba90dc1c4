// Little-endian field helpers. Every multi-byte integer in the WAV, CAU and TPA
// formats is unsigned little-endian; fields are encoded one by one at named
// offsets so that no struct layout or compiler padding reaches a file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pw {

constexpr uint16_t readU16le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint32_t readU32le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint64_t readU64le(const uint8_t* p) {
    return uint64_t{readU32le(p)} | uint64_t{readU32le(p + 4)} << 32;
}

constexpr void writeU16le(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr void writeU32le(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace pw
