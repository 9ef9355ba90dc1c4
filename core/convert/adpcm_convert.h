// PCM WAV files encoded as game-ready IMA ADPCM: into a CAU file's sample
// data, or into a WAV file of the layout the game's converter accepts.
#pragma once

#include <cstdint>
#include <string>

#include "cau_format.h"
#include "file_io.h"
#include "ima_stream.h"
#include "level.h"
#include "progress.h"
#include "status.h"
#include "wav_probe.h"

namespace pw {

// What encoding a probed WAV will produce, or why it cannot be encoded.
struct AdpcmPlan {
    Refusal refusal;  // not refused when the WAV can be encoded
    unsigned channels = 0;
    unsigned bitsPerSample = 0;  // of the PCM input, 8 or 16
    uint32_t sampleRate = 0;
    uint64_t dataOffset = 0;
    uint32_t frames = 0;
    uint32_t blockAlign = 0;  // 1028 mono, 2056 stereo
    uint32_t blocks = 0;
    uint32_t dataSize = 0;      // blocks x blockAlign
    uint32_t decodedBytes = 0;  // frames x channels x 2

    bool ok() const { return !refusal.refused(); }
};

// Accepts 8- or 16-bit integer PCM, mono or stereo, with a 16- or 18-byte
// format chunk. A WAV that could not be read at all is refused with that
// reason.
AdpcmPlan planAdpcm(const WavProbe& probe);

// The plain CAU header of an encoded sound.
CauHeader makeImaCauHeader(const AdpcmPlan& plan);

// Reads the PCM data of `wav` (any position) and appends plan.dataSize bytes
// of blocks to `out`, encoded on encode.threads processors and told to
// encode.progress as they are written (encode.blocks is the plan's).
Status writeImaAdpcmData(InFile& wav, const AdpcmPlan& plan, AtomicOutFile& out,
                         ImaStreamOptions encode = {});

struct AdpcmWavResult {
    Status status;
    WavProbe probe;
    AdpcmPlan plan;
    // Set when the input was made game-ready on the way (game_ready.h): what
    // changed, and the samples clipped.
    std::string changes;
    uint64_t clipped = 0;
    // The level measured and the gain applied, when options.level asked.
    bool levelled = false;
    LevelChange level;
    // Refused only because makeReady was off.
    bool refusedAsItStands = false;
};

// For inputs planAdpcm refuses: with `makeReady`, any WAV the decoder reads is
// made game-ready first; `mono` mixes down to one channel.
struct ImaWavOptions {
    bool makeReady = false;
    bool mono = false;
    // Resample to this rate (0 keeps the file's) and bring the sound to this
    // level; both need makeReady.
    uint32_t rate = 0;
    LevelTarget level{};
    // Called with blocks done and blocks in all while encoding.
    ProgressFn progress{};
    // Processors to encode on; 0 takes all of them.
    unsigned threads = 0;
};

// Writes `outPath` as an IMA ADPCM WAV (format, fact and data chunks) from the
// PCM WAV at `wavPath`. The file appears only when complete; `outPath` may be
// `wavPath` itself.
AdpcmWavResult convertWavToImaWav(const std::string& wavPath, const std::string& outPath,
                                  const ImaWavOptions& options = {});

}  // namespace pw
