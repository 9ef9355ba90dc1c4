// The options of adding WAV files, asked before the files are chosen: as
// the command line's add takes them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tpa_format.h"

namespace pw {

struct AddChoice {
    bool adpcm = false;
    bool mono = false;
    std::string caption;  // UTF-8 as typed; folded and checked when it is used
    std::optional<FloatBits> attenuation, volume;  // none: the usual values
};

// None when cancelled.
std::optional<AddChoice> askAddOptions(HWND owner);

}  // namespace pw
