// WAV to CAU conversions: one file with or without a caption, and a whole
// directory without captions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "progress.h"
#include "status.h"
#include "wav_probe.h"

namespace pw {

struct ConvertResult {
    WavKind kind = WavKind::Unsupported;
    // Why nothing was written although the kind would convert, or why the
    // WAV could not be read at all. Empty when the kind alone tells the story.
    Status status;
    WavProbe probe;

    bool written() const {
        return status.ok() && (kind == WavKind::Pcm || kind == WavKind::ImaAdpcm);
    }
};

using ProgressFn = std::function<void(size_t done, size_t total)>;

struct ConvertOptions {
    // Encode PCM input as IMA ADPCM (a quarter of the size) instead of copying
    // its samples. IMA ADPCM input the game takes is copied as before.
    bool adpcm = false;
    // Called with blocks done and blocks in all while encoding, since a long
    // sound takes seconds.
    ProgressFn encodeProgress;
};

// Converts `wavPath` into `cauPath`, captioned when `caption` is not empty
// (line breaks are normalised first). The CAU file appears only when complete;
// a rejected or unreadable WAV leaves any existing file of that name alone.
ConvertResult convertWavToCau(const std::string& wavPath, const std::string& cauPath,
                              std::string_view caption = {}, const ConvertOptions& options = {});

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

// Converts every entry of `dir` whose name ends in "wav" (any case) into the
// same name with "cau" in place of those letters. Rejected files are skipped
// and the run goes on; each file's outcome is in the summary.
DirConversionSummary convertWavDirectory(const std::string& dir, const ProgressFn& progress = {},
                                         const ConvertOptions& options = {});

}  // namespace pw
