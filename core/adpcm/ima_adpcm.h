// IMA ADPCM as WAV files carry it (format tag 0x11): blocks that each restart
// the decoder from a header, so any block decodes on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pw {

constexpr uint16_t kWavFormatImaAdpcm = 0x11;
constexpr uint8_t kImaMaxStepIndex = 88;

// The block size the game accepts: 1028 bytes per block mono, 2056 stereo,
// both holding 2049 frames (the header sample plus 2048 nibbles per channel).
constexpr uint32_t kImaGameSamplesPerBlock = 2049;
constexpr uint32_t imaGameBlockAlign(unsigned channels) { return 1028u * channels; }

// Frames in `bytes` of one block, whole or cut short: each channel's header
// sample, then two samples per byte shared among the channels.
constexpr uint64_t imaFramesInBlockBytes(uint64_t bytes, unsigned channels) {
    if (channels == 0 || bytes < 4u * channels) return 0;
    return (bytes - 4u * channels) * 2 / channels + 1;
}
static_assert(imaFramesInBlockBytes(1028, 1) == kImaGameSamplesPerBlock);
static_assert(imaFramesInBlockBytes(2056, 2) == kImaGameSamplesPerBlock);

// Frames one block of `blockAlign` bytes holds; 0 when no whole block layout
// fits (the nibble area must be whole groups of 4 bytes per channel).
uint32_t imaSamplesPerBlock(uint32_t blockAlign, unsigned channels);

struct ImaDecodeResult {
    bool ok = false;
    const char* why = "";  // why the block was refused
};

// Decodes one whole block into imaSamplesPerBlock(...) frames of interleaved
// samples at `out`. A step index above 88 refuses the block. With `asGame`,
// mono decodes as the game's mono decoder does: an upward move clamps to
// +32768, which is stored as -32768 (a click) and predicts the next sample.
ImaDecodeResult decodeImaBlock(const uint8_t* block, uint32_t blockAlign, unsigned channels,
                               int16_t* out, bool asGame = false);

// Each block is encoded by a beam search and, when it holds an attack, also by
// a trellis over step indices; the one closer to the input is kept. A beam
// of 1 and no trellis give the textbook greedy encoder.
struct ImaEncoderSettings {
    // States the beam search keeps per sample, 1..32.
    unsigned beamWidth = 8;
    // Whether blocks with an attack also get the trellis.
    bool trellis = true;
    // Samples of the textbook encoder's error from each state that rank it
    // in the beam besides its error so far; 0 ranks by that error alone.
    unsigned lookAhead = 3;
};

// Whether each block encodes alone. A beam of 1 starts each block from the
// step index the one before ended on, so its blocks go in order.
constexpr bool imaBlocksStandAlone(const ImaEncoderSettings& s) { return s.beamWidth > 1; }

// Encodes blocks of the game's size for one or two channels. Each block is
// searched for the nibbles (and the header's step index) that keep the decoded
// block close to the input in squared error.
class ImaEncoder {
public:
    explicit ImaEncoder(unsigned channels, ImaEncoderSettings settings = {});
    ~ImaEncoder();
    ImaEncoder(const ImaEncoder&) = delete;
    ImaEncoder& operator=(const ImaEncoder&) = delete;

    unsigned channels() const { return channels_; }
    uint32_t blockAlign() const { return imaGameBlockAlign(channels_); }

    // `frames` interleaved frames, 1 to 2049; a short last block is padded
    // with its last frame. Writes blockAlign() bytes at `out`.
    void encodeBlock(const int16_t* interleaved, size_t frames, uint8_t* out);

private:
    struct Work;

    unsigned channels_;
    ImaEncoderSettings settings_;
    uint8_t lastIndex_[2] = {0, 0};  // where the greedy encoder carries on
    std::unique_ptr<Work> work_;     // the search's tables, about 140 KiB
};

}  // namespace pw
