// Reading the samples of any common WAV file, whatever the game takes: integer
// PCM of 8 to 32 bits, IEEE float of 32 or 64 bits, the extensible format
// chunk with either subformat, 1 to 8 channels, and IMA ADPCM of any block
// size. It works from the probe's chunk walk and streams the data in pieces,
// so memory stays the same whatever the file's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "status.h"
#include "wav_probe.h"

namespace pw {

class ByteSource;

constexpr unsigned kMaxDecodedChannels = 8;

enum class SampleType { Int, Float, ImaAdpcm };

struct WavFormat {
    // Why the samples cannot be read: what the file is, in plain words ("MP3
    // audio (format tag 0x0055)"), and what to do ("decode it to PCM first").
    // Not refused when they can.
    Refusal refusal;

    SampleType type = SampleType::Int;
    uint16_t formatTag = 0;  // as written; 0xFFFE for the extensible chunk
    bool extensible = false;
    uint32_t fmtChunkSize = 0;
    unsigned channels = 0;
    uint32_t sampleRate = 0;
    unsigned containerBits = 0;  // bits each sample takes in the file
    unsigned validBits = 0;      // of those, the significant ones
    uint32_t channelMask = 0;    // speaker positions; 0 when the file gives none
    uint32_t blockAlign = 0;
    uint64_t dataOffset = 0;
    uint32_t dataSize = 0;
    uint32_t frames = 0;

    bool ok() const { return !refusal.refused(); }
    // More than 16 significant bits, so reaching 16 needs dither.
    bool deeperThan16() const { return type == SampleType::Float || validBits > 16; }
    // "24-bit", "32-bit float", "IMA ADPCM (blocks of 256 bytes)".
    std::string sampleName() const;
};

// The format as the decoder reads it, from the probe of the same source; the
// probe's read error, if any, comes back as the refusal.
WavFormat readWavFormat(ByteSource& src, const WavProbe& probe);

// "mono", "stereo", "6 channels".
std::string channelsName(unsigned channels);

// Frames of interleaved samples as floats on the 16-bit scale: full scale is
// -32768 to +32768, so 16-bit input comes out as its integers.
class WavSampleReader {
public:
    explicit WavSampleReader(const WavFormat& format);

    // Reads up to `maxFrames` frames into `out` (maxFrames x channels floats);
    // `got` is 0 at the end of the data.
    Status read(InFile& in, float* out, size_t maxFrames, size_t& got);

private:
    Status nextImaBlock(InFile& in);

    WavFormat format_;
    uint32_t framesLeft_;
    bool started_ = false;
    std::vector<uint8_t> raw_;
    std::vector<int16_t> block_;  // one decoded IMA ADPCM block
    size_t blockFrames_ = 0, blockPos_ = 0;
    uint32_t blocksRead_ = 0;
};

}  // namespace pw
