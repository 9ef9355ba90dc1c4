// Shared by wav2cau and dir2caus: one line on stderr for a file that was not
// converted, saying why.
#pragma once

#include <string>

#include "console.h"
#include "convert.h"
#include "option_groups.h"

namespace pwcli {

void reportNotConverted(const Console& console, const std::string& name,
                        const pw::ConvertResult& r);

// One line on stderr for a file made game-ready, saying what changed, and one
// for its level when one was asked; none for a file copied as it is.
void reportChanges(const Console& console, const std::string& name, const pw::ConvertResult& r);

// The conversion options of wav2cau, dir2caus and add; `jobs` processors
// encode IMA ADPCM (0: all).
pw::ConvertOptions convertOptions(bool adpcm, bool exact, bool mono, unsigned jobs,
                                  const ShapeOptions& shape);

// One WAV file converted as wav2cau converts it, with the progress line
// while it encodes IMA ADPCM. Reports nothing else.
// A warning naming the first caption line of the CAU file at `path` that
// the game cannot show, as verify would find it in the archive. A file that
// cannot be read is left to the command's own checks.
void warnUnshowableCaption(const std::string& command, const std::string& path,
                           const Console& console);

// `why` without a leading "NAME: ", for a line that names the file already:
// a file is named once per line.
std::string whyAfterName(const std::string& why, const std::string& name);

pw::ConvertResult convertWav(const std::string& wav, const std::string& target,
                             const std::string& caption, pw::ConvertOptions options,
                             const pw::CaptionTiming& timing, const Console& console);

// On stderr for a converted WAV: what was changed, or, for one copied as it
// is, what the game will make of it; and a rate or length it plays silent.
void reportConverted(const Console& console, const std::string& name, const pw::ConvertResult& r);

}  // namespace pwcli
