// The small dialog that sets attenuation and master volume, and says what
// the game does with them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tpa_format.h"

namespace pw {

struct FloatsChoice {
    // Shown to begin with; nullopt shows an empty box (the selection differs).
    std::optional<FloatBits> attenuation, volume;
};

// Returns the values given (an empty box keeps each sound's own), or
// nullopt when cancelled. `what` names the selection ("door", "3 sounds").
std::optional<FloatsChoice> askFloats(HWND owner, const std::wstring& what,
                                      const FloatsChoice& start);

}  // namespace pw
