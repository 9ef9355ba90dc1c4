// The CAU sound file: a 36-byte header, an optional caption block, then the
// WAV's sample data unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"

namespace pw {

// CauHeader, 36 bytes, little-endian:
//
//   offset 0   8  magic "WBORn\0\0\0"
//   offset 8   4  headerSize: 36, or H in a captioned file (sample data start)
//   offset 12  4  blockAlign: 0 for PCM, the WAV's 1028 or 2056 for IMA ADPCM
//   offset 16  4  dataSize: bytes of sample data
//   offset 20  4  sampleCount: decoded length in bytes (PCM: dataSize; IMA
//                 ADPCM: frames x channels x 2)
//   offset 24  4  sampleRate
//   offset 28  1  bitsPerSample: the WAV's for PCM, always 16 for IMA ADPCM
//   offset 29  1  channels
//   offset 30  1  codec: 0 PCM, 1 IMA ADPCM
//   offset 31  1  reserved, 0
//   offset 32  4  captionOffset: 0, or 36 when a caption block follows
//
// Caption block, from offset 36 up to H:
//
//   +0  4  blockLength: H - 40
//   +4  4  lineCount: line breaks + 1
//   +8     lineCount records: lineTag (4; 10 for the first line, 14 after),
//          the line's bytes, a zero terminator
//   H-4 4  end marker, 0
//
// H = L + 53 + 3 x r for L bytes of text with r CR LF pairs: 53 covers the
// header, the two counts, the first tag, the last terminator and the marker;
// each CR LF (2 bytes) becomes a terminator and a tag (5 bytes).
//
// The reader (cau_reader.cpp) checks every value of both before use.

constexpr uint32_t kCauHeaderSize = 36;

namespace cau {
constexpr size_t kOffMagic = 0;
constexpr size_t kOffHeaderSize = 8;
constexpr size_t kOffBlockAlign = 12;
constexpr size_t kOffDataSize = 16;
constexpr size_t kOffSampleCount = 20;
constexpr size_t kOffSampleRate = 24;
constexpr size_t kOffBits = 28;
constexpr size_t kOffChannels = 29;
constexpr size_t kOffCodec = 30;
constexpr size_t kOffReserved = 31;
constexpr size_t kOffCaptionOffset = 32;
}  // namespace cau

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

// Playing time in seconds from sampleCount, the decoded length in bytes: IMA
// ADPCM decodes to 16-bit samples whatever its bits field says. 0 when the
// header gives no rate, channels or whole bytes per sample.
double durationSeconds(const CauHeader& h);

// "WBORn" and three zero bytes: "WBOR", then the version "n\0\0\0".
inline constexpr std::array<uint8_t, 8> kCauMagic = {'W', 'B', 'O', 'R', 'n', 0, 0, 0};

// True when `bytes` begin as a CAU file: "WBOR", whatever version follows.
inline bool hasCauMagic(const uint8_t* bytes, size_t count) {
    return count >= 4 && bytes[0] == kCauMagic[0] && bytes[1] == kCauMagic[1] &&
           bytes[2] == kCauMagic[2] && bytes[3] == kCauMagic[3];
}

constexpr CauHeaderBytes encodeCauHeader(const CauHeader& h) {
    CauHeaderBytes b{};
    for (size_t i = 0; i < kCauMagic.size(); ++i) b[cau::kOffMagic + i] = kCauMagic[i];
    writeU32le(&b[cau::kOffHeaderSize], h.headerSize);
    writeU32le(&b[cau::kOffBlockAlign], h.blockAlign);
    writeU32le(&b[cau::kOffDataSize], h.dataSize);
    writeU32le(&b[cau::kOffSampleCount], h.sampleCount);
    writeU32le(&b[cau::kOffSampleRate], h.sampleRate);
    b[cau::kOffBits] = h.bitsPerSample;
    b[cau::kOffChannels] = h.channels;
    b[cau::kOffCodec] = h.codec;
    b[cau::kOffReserved] = h.reserved;
    writeU32le(&b[cau::kOffCaptionOffset], h.captionOffset);
    return b;
}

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

// The bytes from offset 36 up to H for normalised text. Line i is shown for
// fifths[i] fifths of a second; without times, the defaults of caption_text.h.
std::vector<uint8_t> encodeCaptionBlock(std::string_view text, const CaptionLayout& layout,
                                        std::span<const uint32_t> fifths = {});

// A sound's first bytes for new captions: `head` with its header size and
// caption offset set, then the block of `lines` (no line breaks or zeros in
// them), line i shown for fifths[i]. No lines: the bare 36-byte header.
std::vector<uint8_t> captionedHead(const CauHeaderBytes& head, std::span<const std::string> lines,
                                   std::span<const uint32_t> fifths);

}  // namespace pw
