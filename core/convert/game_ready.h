// Making any WAV the decoder reads into sound the game plays: 16-bit PCM (or
// the game's IMA ADPCM), mono or stereo, at the file's own sample rate or the
// one asked for, at its own level or the one asked for.
// Deeper samples get TPDF dither, from a fixed seed so that one input always
// gives the same bytes; more than two channels are mixed down by the channel
// mask, centre and surrounds at -3 dB and the low-frequency channel dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cau_format.h"
#include "file_io.h"
#include "ima_stream.h"
#include "level.h"
#include "status.h"
#include "wav_decode.h"
#include "wav_probe.h"

namespace pw {

struct ReadyOptions {
    bool mono = false;   // mix any input down to one channel
    bool adpcm = false;  // write the game's IMA ADPCM instead of 16-bit PCM
    uint32_t rate = 0;   // resample to this rate; 0 keeps the file's
    LevelTarget level;   // scale the sound after any mix and resampling
};

// Whether `options` ask for the samples to change although the format would
// not: another rate than the file's, or a level.
bool reshapes(const WavFormat& format, const ReadyOptions& options);

// Whether the game plays the WAV as it stands, so that it is copied byte for
// byte: what the probe accepts, with 8- or 16-bit PCM (format tag 1) or IMA
// ADPCM in the game's block size, in one or two channels.
bool gameTakesAsIs(const WavProbe& probe, const WavFormat& format);

// For a refusal: the file in plain words ("24-bit PCM", "IMA ADPCM in blocks
// of 256 bytes, stereo"), and what the game takes instead.
std::string whatItIs(const WavFormat& format);
std::string whatTheGameTakes(const WavFormat& format);

struct ReadyPlan {
    Refusal refusal;  // as in WavFormat; not refused when it converts
    WavFormat in;
    ReadyOptions options;
    unsigned outChannels = 0;
    bool dither = false;
    uint32_t outRate = 0;
    uint32_t outFrames = 0;
    bool resample() const { return outRate != in.sampleRate; }
    uint32_t blocks = 0;        // IMA ADPCM output
    uint32_t blockAlign = 0;    // IMA ADPCM output: 1028 mono, 2056 stereo
    uint32_t dataSize = 0;      // bytes of sample data written
    uint32_t decodedBytes = 0;  // frames x output channels x 2
    // Output channel o takes in channel c times mix[o * in.channels + c];
    // empty when the channels pass through as they are.
    std::vector<float> mix;

    bool ok() const { return !refusal.refused(); }
    // "24-bit 48000 Hz 6 channels -> 16-bit stereo (dithered)", with the new
    // rate when it changes ("-> IMA ADPCM mono 22050 Hz").
    std::string changes() const;
};

ReadyPlan planReady(const WavFormat& format, const ReadyOptions& options);

// The plain CAU header of the converted sound.
CauHeader readyCauHeader(const ReadyPlan& plan);

// What writing the sound found and did.
struct ReadyStats {
    uint64_t clipped = 0;  // samples beyond full scale, cut to it
    LevelChange level;     // when the plan's options ask for a level
};

// Decodes the data of `in` and appends plan.dataSize bytes to `out`. A level
// needs the whole sound measured first, so it is held in memory for that;
// otherwise the sound streams through. IMA ADPCM output is encoded on
// encode.threads processors, told to encode.progress (encode.blocks is the
// plan's).
Status writeReadyData(InFile& in, const ReadyPlan& plan, AtomicOutFile& out, ReadyStats& stats,
                      ImaStreamOptions encode = {});

}  // namespace pw
