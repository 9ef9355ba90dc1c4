// A name that collides with another under the game's hash, for showing that a
// colliding name is reported and never silently chosen.
#pragma once

#include <algorithm>
#include <string>

#include "name_scan.h"
#include "sample_id.h"

namespace fx {

// A printable name, different from `name`, that the game hashes to the same id:
// a prefix with four bytes after it that steer the CRC register onto the id.
// Each `skip` gives another.
inline std::string collidingName(const std::string& name, unsigned skip = 0) {
    const uint32_t want = pw::computeSampleId(name) ^ pw::kCrcInit;
    uint8_t byTopByte[256];
    for (unsigned i = 0; i < 256; ++i) byTopByte[pw::kCrcTable[i] >> 24] = static_cast<uint8_t>(i);
    auto usable = [](uint8_t b) {
        return b > ' ' && pw::isPrintableNameByte(b) && pw::foldNameByte(b) == b &&
               !pw::isNameSeparator(b) && b != '.';
    };
    for (unsigned n = 0;; ++n) {
        const std::string prefix = "decoy" + std::to_string(n) + "_";
        uint32_t reg = pw::kCrcInit;
        for (char c : prefix) reg = pw::crcStep(reg, static_cast<uint8_t>(c));
        uint8_t index[4];
        uint32_t r = want;
        for (int k = 3; k >= 0; --k) {
            index[k] = byTopByte[r >> 24];
            r = (r ^ pw::kCrcTable[index[k]]) << 8;
        }
        std::string tail;
        for (int k = 0; k < 4; ++k) {
            const auto b = static_cast<uint8_t>((reg ^ index[k]) & 0xFF);
            tail += static_cast<char>(b);
            reg = pw::crcStep(reg, b);
        }
        if (std::all_of(tail.begin(), tail.end(),
                        [&](char c) { return usable(static_cast<uint8_t>(c)); }) &&
            skip-- == 0)
            return prefix + tail;
    }
}

}  // namespace fx
