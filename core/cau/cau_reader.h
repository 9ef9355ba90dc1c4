// Reading CAU sound files back: the header, the caption lines and where the
// sample data lie, checked against the file's length before any use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "caption_text.h"
#include "cau_format.h"
#include "problem.h"

namespace pw {

struct CaptionLine {
    uint32_t tag = 0;  // display time in fifths of a second
    std::string text;
    double seconds() const { return static_cast<double>(tag) / kFifthsPerSecond; }
};

// Lines kept from one block: far more than any voice-over has, so a block of
// millions of empty lines costs what this many do. Lines past either cap are
// still checked, and counted.
constexpr size_t kMaxKeptCaptionLines = 4096;

struct CaptionParse {
    std::string why;  // empty when the block is well formed
    std::vector<CaptionLine> lines;
    uint64_t linesNotKept = 0;  // past kMaxKeptCaptionLines or kMaxCaptionBytes of text
    bool readFailed = false;    // the source failed, rather than the block being wrong
    // The first line the game cannot show, found whether or not lines are
    // kept; its column counts bytes.
    std::optional<CaptionFault> unshowable;
    bool ok() const { return why.empty(); }
};

// Parses the caption block: the `length` bytes from offset 36 up to headerSize.
// Without `keepLines` the block is only checked and `lines` stays empty.
CaptionParse parseCaptionBlock(const uint8_t* block, size_t length, bool keepLines = true);
// The same for the block at `offset` of `src`, read through a window of 1 MiB.
CaptionParse parseCaptionBlock(ByteSource& src, uint64_t offset, uint64_t length,
                               bool keepLines = true);

struct CauInfo {
    CauHeader header;
    uint64_t fileSize = 0;
    uint64_t dataOffset = 0;  // headerSize
    std::vector<CaptionLine> captions;
    uint64_t captionLinesNotKept = 0;               // see CaptionParse
    std::optional<CaptionFault> unshowableCaption;  // see CaptionParse
    bool hasCaption() const { return header.captionOffset != 0; }
    // Playing time from the decoded length; 0 when the header gives no rate.
    double durationSeconds() const;
};

struct CauRead {
    std::string code;  // empty when the file is usable
    std::string why;   // why not, for a person
    CauInfo info;
    bool ok() const { return code.empty(); }
};

// The whole CAU file in `src`: its header, then every field that places
// something in the file, checked against the file's length. The first fault
// found is the answer.
CauRead readCau(ByteSource& src);

// The same checks with `header` taken as the file's first 36 bytes: an
// archive keeps its own copy of each sound's header in its index, and that
// copy is what the game plays by.
CauRead readCau(const CauHeaderBytes& header, ByteSource& src, bool keepCaptions = true);

// "caption line 2, column 4: U+2019 ... ; the game shows only printable
// ASCII (32 to 126)": why the game cannot show a stored caption line, as
// verify, pack and add say it.
std::string unshowableCaptionText(const CaptionFault& f);

// What keeps the game from playing a sound that reads well: the codec, the
// channels, the bits per sample, the rate and the length.
Problems cauPlayProblems(const CauHeaderBytes& header);

// The sound device plays no buffer under 4 bytes and no rate outside 100 to
// 100,000 Hz: such a sound stays silent. `decodedBytes` is the sampleCount.
constexpr uint32_t kMinPlayRate = 100;
constexpr uint32_t kMaxPlayRate = 100000;
constexpr uint32_t kMinPlayBytes = 4;
Problems silentSoundProblems(uint32_t sampleRate, uint32_t decodedBytes);

// "pcm", "ima-adpcm", or "codec N".
std::string codecName(uint8_t codec);

}  // namespace pw
