// The strip under the archive list: the selected sound's waveform, where
// each caption line starts and ends, and a cursor while it plays.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "sound_decode.h"

namespace pw {

struct StripContent {
    // Lowest and highest sample of each slice of the sound, on the 16-bit
    // scale; empty when no sound is shown.
    std::vector<std::pair<int, int>> peaks;
    double seconds = 0;
    // Where each caption line starts and ends, in seconds: the game shows
    // each for its own time, one after the other.
    std::vector<std::pair<double, double>> lines;
    std::vector<std::wstring> texts;  // the lines themselves
    double cursor = -1;               // seconds played; below 0 while not playing
    std::wstring note;                // said in place of a waveform
};

StripContent stripContent(const DecodedSound& sound);
// The caption line shown at `seconds`, or -1 when none is.
int spokenLine(const StripContent& content, double seconds);

// The strip's window class, registered once; the strip draws `content`,
// which its owner keeps alive and redraws with InvalidateRect.
bool registerWaveStrip();
HWND createWaveStrip(HWND parent, int id, const StripContent* content);

}  // namespace pw
