// The captions of many sounds as one text file, and of one sound as a SubRip
// (.srt) file, for people to edit: read back into lines the game can show.
//
// A caption sheet holds blocks; each starts with "[NAME]" on a line of its
// own, and each of its lines is a display time in seconds, one space and the
// text. Blank lines and lines that start with '#' are comments.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "caption_text.h"
#include "status.h"

namespace pw {

// One caption line as written: where (the file's line, from 1), its time as
// text, and its text in UTF-8.
struct SheetLine {
    size_t line = 0;
    std::string time;
    std::string text;
};

struct SheetBlock {
    size_t line = 0;    // of its "[NAME]"
    std::string label;  // NAME
    std::vector<SheetLine> lines;
};

// The blocks of a sheet's text (decoded, see decodeCaptionFile). Fails with
// "line N: why" for a line that is neither a block's start, a caption line,
// a blank line nor a comment.
Result<std::vector<SheetBlock>> parseCaptionSheet(std::string_view text);

// The lines of one block typed without its "[NAME]": blank lines and
// comments are skipped, and every other line is a caption line, checked by
// prepareSheetLines. `line` counts from the text's first line.
std::vector<SheetLine> parseSheetLines(std::string_view text);

// The text parseSheetLines reads back as these lines: "TIME TEXT" each, CR LF
// between them.
std::string sheetLinesText(std::span<const std::string> texts, std::span<const uint32_t> fifths);

// How lines become what the game stores.
struct LineRules {
    bool round = false;  // times that are no multiple of 0.2 s are rounded
    bool ascii = false;  // as checkCaptionLine folds
    CodePage codePage = CodePage::None;
};

// Lines as stored: their bytes and their display times in fifths.
struct TimedLines {
    std::vector<std::string> texts;
    std::vector<uint32_t> fifths;
};

// Checks each line's time and text by the game's rules. Fails with "line N:
// why" (or "line N, column C: why") at the first line that breaks them; a
// line whose time --round moved by more than 0.1 s adds a note to `notes`.
Result<TimedLines> prepareSheetLines(std::span<const SheetLine> lines, const LineRules& rules,
                                     std::vector<std::string>& notes);

// "2.8" for 14 fifths: every stored time is a whole number of fifths.
std::string sheetTime(uint32_t fifths);

// A block of a sheet: "[label]" and a line for each text (UTF-8) and its time.
std::string sheetBlockText(std::string_view label, std::span<const std::string> texts,
                           std::span<const uint32_t> fifths);

// A SubRip file of the lines shown back to back from 0, with CR LF breaks.
std::string srtText(std::span<const std::string> texts, std::span<const uint32_t> fifths);

// The cues of a SubRip file (decoded) as caption lines: each cue's time is
// the next cue's start minus its own, and the last cue's its end minus its
// start, so gaps and overlaps move; each is noted with the times it moves,
// as are removed formatting tags and cue lines joined by a space. `line` of
// each is the cue's timing line. Fails with "line N: why" for a file that is
// not SubRip, or cues out of order.
Result<std::vector<SheetLine>> parseSrt(std::string_view text, std::vector<std::string>& notes);

}  // namespace pw
