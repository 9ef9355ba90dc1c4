// The CAU sound file: a 36-byte header, an optional caption block, then the
// WAV's sample data unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wav_probe.h"

namespace pw {

constexpr uint32_t kCauHeaderSize = 36;

struct CauHeader {
    uint32_t headerSize = kCauHeaderSize;  // where the sample data begin
    uint32_t blockAlign = 0;               // 0 for PCM, 1028 or 2056 for IMA ADPCM
    uint32_t dataSize = 0;
    uint32_t sampleCount = 0;  // decoded length in bytes, for every codec
    uint32_t sampleRate = 0;
    uint8_t bitsPerSample = 0;
    uint8_t channels = 0;
    uint8_t codec = 0;  // 0 PCM, 1 IMA ADPCM
    uint8_t reserved = 0;
    uint32_t captionOffset = 0;  // 36 when a caption block follows the header
};

using CauHeaderBytes = std::array<uint8_t, kCauHeaderSize>;

// "WBORn" and three zero bytes.
extern const std::array<uint8_t, 8> kCauMagic;

// The plain header for a probe of kind Pcm or ImaAdpcm.
CauHeader makeCauHeader(const WavProbe& probe);
CauHeaderBytes encodeCauHeader(const CauHeader& header);
// Reads the fields back; the magic is not checked here.
CauHeader decodeCauHeader(const uint8_t* bytes);

// Caption text as the game expects it: every line break a CR LF pair (lone CR
// and lone LF become one) and no zero bytes, so the counted header length
// always matches the bytes written.
std::string normalizeCaption(std::string_view text);

struct CaptionLayout {
    uint32_t headerSize = 0;  // H: 36-byte header plus the caption block
    uint32_t lineCount = 0;
};

// Counts over normalised text of at least one byte.
CaptionLayout captionedHeaderSize(std::string_view text);

// The bytes from offset 36 up to H for normalised text.
std::vector<uint8_t> encodeCaptionBlock(std::string_view text, const CaptionLayout& layout);

}  // namespace pw
