// The caption lines of one sound, edited as text: a line each, its display
// time in seconds, a space and its text, as the command line's caption file
// writes them. The game's rules are checked as the lines are typed.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "archive.h"
#include "caption_sheet.h"

namespace pw {

struct CaptionEditStart {
    std::wstring what;    // the sound's name, for the title
    double seconds = 0;   // its playing time, which "Fit" fills
    std::string lines;    // UTF-8, as sheetLinesText writes them
    std::wstring notice;  // what else the change does, shown above the box
};

// What the box says of its text: the lines as they would be stored, or why
// not (the first line that breaks a rule), and a sentence for the status line.
struct CaptionVerdict {
    std::optional<TimedLines> lines;
    std::wstring said;
};
CaptionVerdict judgeCaptionText(const std::string& utf8, double seconds);

// The lines chosen, checked and folded; nullopt when cancelled.
std::optional<TimedLines> askCaptions(HWND owner, const CaptionEditStart& start);

// Identifier `i` of the archive at `path` (read into `a`) with the lines
// asked for, as the command line's captions --apply gives them: only that
// identifier gets them. `edited` is unset when there is nothing to write
// (cancelled, unchanged, or refused: `said` or a box says why).
struct CaptionChange {
    std::optional<Archive> edited;
    std::wstring said;  // what was done, or why nothing
    EditNotes notes;
};
CaptionChange editCaptions(HWND owner, const std::string& path, const Archive& a, size_t i);

}  // namespace pw
