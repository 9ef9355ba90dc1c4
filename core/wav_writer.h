// Turning a CAU sound back into a WAV file that common players open: its
// sample data unchanged behind the header the converter reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cau_format.h"
#include "status.h"

namespace pw {

struct WavHeader {
    std::string error;           // why no WAV can describe this sound
    std::vector<uint8_t> bytes;  // 44 bytes for PCM, 60 for IMA ADPCM
    bool ok() const { return error.empty(); }
};

// The WAV header for a sound with this CAU header. `dataSize` bytes of data
// follow it, then a pad byte when `dataSize` is odd.
WavHeader wavHeaderForCau(const CauHeader& cau);

// Writes the sound of the CAU file at `cauPath` to `wavPath`; the WAV appears
// only when complete, and any earlier file there stays as it was on failure.
Status cauToWav(const std::string& cauPath, const std::string& wavPath);

}  // namespace pw
