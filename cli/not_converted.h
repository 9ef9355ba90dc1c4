// Shared by wav2cau and dir2caus: one line on stderr for a file that was not
// converted, saying why.
#pragma once

#include <string>

#include "console.h"
#include "convert.h"

namespace pwcli {

void reportNotConverted(const Console& console, const std::string& name,
                        const pw::ConvertResult& r);

// One line on stderr for a file made game-ready, saying what changed; none
// for a file copied as it is.
void reportChanges(const Console& console, const std::string& name, const pw::ConvertResult& r);

// The conversion options of wav2cau and dir2caus.
pw::ConvertOptions convertOptions(bool adpcm, bool exact, bool mono);

}  // namespace pwcli
