// The built-in placeholder sound that every archive carries as entry 0, under
// the name "missing": a plain PCM CAU image of one second of a 1 kHz tone,
// 22,050 Hz, 16-bit stereo, peak 16,423.
#pragma once

#include <array>
#include <cstdint>

#include "sample_id.h"

namespace pw {

constexpr uint32_t kPlaceholderSize = 88236;      // 36-byte header + 88,200 data bytes
constexpr SampleId kPlaceholderId = 0xF0A07BD9u;  // computeSampleId("missing")

using PlaceholderImage = std::array<uint8_t, kPlaceholderSize>;

// Constant data, computed by the compiler.
const PlaceholderImage& placeholderImage();

}  // namespace pw
