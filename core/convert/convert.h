// WAV to CAU conversions: one file with or without a caption, and a whole
// directory without captions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cau_format.h"
#include "level.h"
#include "progress.h"
#include "status.h"
#include "wav_probe.h"

namespace pw {

// The plain header for a probe of kind Pcm or ImaAdpcm.
CauHeader makeCauHeader(const WavProbe& probe);

struct ConvertResult {
    WavKind kind = WavKind::Unsupported;
    // Why nothing was written although the kind would convert, or why the
    // WAV could not be read at all. Empty when the kind alone tells the story.
    Status status;
    WavProbe probe;
    // Why the file was refused: what it is ("24-bit PCM"), what the game
    // plays, and what to do; not refused when the probe's kind tells the story.
    Refusal refusal;
    // What was changed to make the sound game-ready; empty for a file copied
    // as it is.
    std::string changes;
    uint64_t clipped = 0;  // samples beyond full scale, cut to it
    // The level measured and the gain applied, when options.level asked.
    bool levelled = false;
    LevelChange level;
    // The CAU header written (or, from previewConversion, that would be).
    CauHeader header;

    bool written() const {
        return status.ok() && (kind == WavKind::Pcm || kind == WavKind::ImaAdpcm);
    }
};

// What becomes of a WAV that the game cannot play as it stands.
enum class Unplayable {
    // Copied or refused by the probe's kind alone, as the window program does.
    ProbeDecides,
    // Refused, saying what the file is and what the game takes.
    Refuse,
    // Decoded and made game-ready (game_ready.h); refused only when the
    // samples cannot be read.
    MakeReady,
};

struct ConvertOptions {
    // Encode PCM input as IMA ADPCM (a quarter of the size) instead of copying
    // its samples. IMA ADPCM input the game takes is copied as before.
    bool adpcm = false;
    Unplayable unplayable = Unplayable::ProbeDecides;
    // Mix down to one channel; with MakeReady only.
    bool mono = false;
    // Resample to this rate (0 keeps the file's) and bring the sound to this
    // level; with MakeReady only. Refuse refuses a file of another rate.
    uint32_t rate = 0;
    LevelTarget level{};
    // Called with blocks done and blocks in all while encoding, since a long
    // sound takes seconds.
    ProgressFn encodeProgress{};
    // Processors to encode IMA ADPCM on; 0 takes all of them.
    unsigned encodeThreads = 0;
};

struct CaptionTiming {
    // Each line's display time in fifths of a second; lines past the end keep
    // the default times.
    std::vector<uint32_t> fifths;
    // Spread the lines over the sound's length instead.
    bool fit = false;
};

// Converts `wavPath` into `cauPath`, captioned when `caption` is not empty
// (line breaks are normalised first). The CAU file appears only when complete;
// a rejected or unreadable WAV leaves any existing file of that name alone.
ConvertResult convertWavToCau(const std::string& wavPath, const std::string& cauPath,
                              std::string_view caption = {}, const ConvertOptions& options = {},
                              const CaptionTiming& timing = {});

// What convertWavToCau would do with the file, without writing anything:
// written() says whether it would convert, `changes` or the refusal how.
ConvertResult previewConversion(const std::string& wavPath, const ConvertOptions& options);

// The single-file conversion: the CAU goes beside the WAV (cauPathForWav),
// with the first `captionLength` bytes of `captionText` as its caption.
ConvertResult convertSingleWav(const std::string& wavPath, std::string_view captionText,
                               size_t captionLength);

struct DirFileResult {
    std::string name;  // entry name, without directory
    ConvertResult result;
};

struct DirConversionSummary {
    Status listing;  // failure to read the directory itself
    std::vector<DirFileResult> files;

    size_t converted() const;
    size_t skipped() const;  // rejected by the probe
    size_t failed() const;   // unreadable or unwritable
};

// What one file of a folder is converted with: the folder's options and no
// caption, unless a DirFileHook changes them for that file.
struct DirFilePlan {
    ConvertOptions options;
    std::string caption;
    CaptionTiming timing;
};
// Called before each file with its entry name and the CAU path it becomes.
using DirFileHook =
    std::function<void(const std::string& wavName, const std::string& cauPath, DirFilePlan& plan)>;

// Converts every entry of `dir` whose name ends in "wav" (any case) into the
// same name with "cau" in place of those letters. Rejected files are skipped
// and the run goes on; each file's outcome is in the summary.
DirConversionSummary convertWavDirectory(const std::string& dir, const ProgressFn& progress = {},
                                         const ConvertOptions& options = {},
                                         const DirFileHook& eachFile = {});

}  // namespace pw
