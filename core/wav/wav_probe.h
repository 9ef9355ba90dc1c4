// WAV header probe: finds the format, fact and data chunks of a RIFF WAVE file
// and sorts the file into the kinds the game's converter knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "status.h"

namespace pw {

// A RIFF WAVE file is a 12-byte RIFF header followed by chunks:
//
//   offset 0   4  "RIFF"
//   offset 4   4  RIFF size (not trusted: streaming writers leave 0xFFFFFFFF)
//   offset 8   4  "WAVE"
//   offset 12     chunks, each: id (4), size (4), size bytes, a pad byte when
//                 size is odd
//
// The chunks read: "fmt " (below), "fact" (+0 the frame count, 4) and
// "data" (the sample data). Every other chunk (LIST, bext, JUNK, ...) is
// skipped by its size.
//
// The format chunk, as the probe and the decoder read it (the game's
// converter takes only the low byte of the channels and of the bits):
//
//   +0   2  format tag: 1 PCM, 3 IEEE float, 0x11 IMA ADPCM, 0xFFFE extensible
//   +2   2  channels
//   +4   4  sample rate
//   +8   4  bytes per second (not used)
//   +12  2  block alignment: bytes per frame, or per IMA ADPCM block
//   +14  2  bits per sample: the container size for PCM and float
//   +16  2  size of the extension (chunks of 18 bytes or more)
// and, for the extensible chunk (40 bytes):
//   +18  2  valid bits per sample (0 means all of the container)
//   +20  4  channel mask: bit n set for each speaker position present, the
//           channels coming in the order of the bits
//   +24 16  subformat GUID: the format tag in its first 2 bytes, then
//           00 00 00 00 10 00 80 00 00 AA 00 38 9B 71
//
// PCM samples are little-endian, 8-bit ones unsigned around 128, wider ones
// signed; fewer valid bits than the container are the high ones.

enum class WavKind { Pcm, ImaAdpcm, BadBlockAlign, Unsupported };

// Where the format chunk's fields are, from the start of its body.
constexpr size_t kFmtTagOffset = 0;           // u16
constexpr size_t kFmtChannelsOffset = 2;      // u16
constexpr size_t kFmtRateOffset = 4;          // u32
constexpr size_t kFmtBlockAlignOffset = 12;   // u16
constexpr size_t kFmtBitsOffset = 14;         // u16
constexpr size_t kFmtValidBitsOffset = 18;    // u16
constexpr size_t kFmtChannelMaskOffset = 20;  // u32
constexpr size_t kFmtSubformatOffset = 24;    // 16-byte GUID

// Format tags (IMA ADPCM's, kWavFormatImaAdpcm, sits with its codec).
constexpr uint16_t kWavFormatPcm = 1;
constexpr uint16_t kWavFormatFloat = 3;
constexpr uint16_t kWavFormatExtensible = 0xFFFE;

struct WavProbe {
    uint32_t fmtChunkSize = 0;
    uint64_t fmtOffset = 0;  // where the format chunk's body begins; 0 when none
    uint16_t formatTag = 0;
    uint8_t channels = 0;  // low byte of the channel count, as the game reads it
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint8_t bitsPerSample = 0;      // low byte of bits per sample
    uint32_t dataSize = 0;          // bytes of sample data that the file really holds
    uint32_t declaredDataSize = 0;  // what the data chunk's header claims
    bool hasFact = false;
    uint32_t sampleCount = 0;  // IMA ADPCM: frames, from the fact chunk or the blocks
    uint64_t dataOffset = 0;
    WavKind kind = WavKind::Unsupported;
    // Failed when the file could not be opened or read at all; the kind is
    // then Unsupported and this says why, so no message blames the format.
    Status read;
    // Why an Unsupported or BadBlockAlign file was refused (refusal.why), for
    // messages and `info`, and that reason's stable code, for callers that
    // branch on it:
    //   read-failed      the file could not be opened or read
    //   wav-too-short    under the 12 bytes of a RIFF header
    //   not-riff-wave    no "RIFF" ... "WAVE" header
    //   no-fmt-chunk     no format chunk
    //   bad-fmt-size     a format chunk of neither 16 nor 20 bytes
    //   bad-block-align  IMA ADPCM in blocks the game does not take
    //   fmt-cut-short    the file ends inside the format chunk
    //   no-data-chunk    no data chunk
    //   not-encodable    (set by the converter) IMA ADPCM encoding asked of
    //                    a file it cannot encode
    // Empty for a file that converts.
    Refusal refusal;
};

// True when `bytes` begin "RIFF" .... "WAVE", as every WAV file does.
bool hasRiffWaveMagic(const uint8_t* bytes, size_t count);

// Reads only the chunk headers and the format and fact chunks; never the data.
WavProbe probeWav(const std::string& path);

class ByteSource;

// RIFF's one pad rule: a chunk of odd size is followed by one zero byte.
constexpr uint32_t riffPad(uint64_t size) { return static_cast<uint32_t>(size & 1u); }

// Walks the chunk headers from `pos` to the end of `src`: visit(id, size,
// body) sees each chunk's 4-byte id, its declared size and where its body
// begins, and returns false to stop. The one walk of RIFF chunks.
template <class Visit>
void walkRiffChunks(ByteSource& src, uint64_t pos, Visit&& visit);

// The same on a source already open (a FileSource keeps the file for copying).
WavProbe probeWavSource(ByteSource& src);

// The probe of a file that could not be opened or read, `why` saying so.
WavProbe unreadableWav(std::string why);

// Same classification over bytes already in memory (the fuzzer and tests use it).
// `fileSize` is the whole file's length; `bytes` may hold just its beginning.
WavProbe probeWavBytes(const uint8_t* bytes, size_t count, uint64_t fileSize);

// Frames held by IMA ADPCM data of `dataSize` bytes in blocks of `blockAlign`:
// whole blocks times samples per block, plus what a final partial block holds.
uint32_t imaFramesInData(uint32_t dataSize, uint32_t blockAlign, uint32_t channels);

}  // namespace pw

#include "byte_source.h"
#include "bytes.h"

template <class Visit>
void pw::walkRiffChunks(ByteSource& src, uint64_t pos, Visit&& visit) {
    uint8_t head[8];
    while (pos + 8 <= src.size() && src.readAt(pos, head, 8)) {
        const uint32_t size = readU32le(head + 4);
        if (!visit(head, size, pos + 8)) return;
        pos += 8 + uint64_t{size} + riffPad(size);
    }
}
