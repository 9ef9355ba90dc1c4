// The one dialog of adding sounds, from the menu or dropped on the list: the
// files listed with the options of the command line's add; its Add button is
// the only confirmation.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tpa_format.h"

namespace pw {

struct AddChoice {
    bool adpcm = false;
    bool mono = false;
    std::string caption;  // UTF-8 as typed; folded and checked when it is used
    std::optional<FloatBits> attenuation, volume;  // none: the usual values
};

// `title` says what is asked ("Add 2 sounds to sounds.tpa"); with `replacing`
// the one file takes a sound's place and empty floats keep its own. None when
// cancelled.
std::optional<AddChoice> askAddOptions(HWND owner, const std::wstring& title,
                                       const std::vector<std::wstring>& files, bool replacing);

}  // namespace pw
