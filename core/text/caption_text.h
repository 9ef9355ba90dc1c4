// Caption text the game can show, and how long it shows each line.
//
// The game measures every character through a width table that holds only the
// codes 32 to 254, indexed by a signed char: anything else lays the line out
// as garbage. It formats a line into a small stack buffer, so a long line
// crashes it. So each line must be printable ASCII and at most 255 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printable.h"
#include "status.h"

namespace pw {

constexpr size_t kMaxCaptionLineLength = 255;
// Keeps the caption block far below the u32 fields that describe it.
constexpr size_t kMaxCaptionBytes = 16u << 20;
constexpr uint8_t kFirstShownChar = kFirstPrintableAscii;
constexpr uint8_t kLastShownChar = kLastPrintableAscii;

constexpr uint32_t kFifthsPerSecond = 5;  // the unit of a line's display time

// Display times, in fifths of a second, when none are asked for.
constexpr uint32_t kFirstLineFifths = 10;
constexpr uint32_t kNextLineFifths = 14;

// What keeps one line from showing: where (counted in characters, from 1) and
// why, as a phrase that names the character.
struct CaptionFault {
    size_t line = 0;  // from 1; 0 when the check had a single line
    size_t column = 0;
    std::string why;
    bool tooLong = false;   // else a character the game cannot show
    bool foldable = false;  // --ascii has an ASCII form for it
    // A stored byte 0x80 to 0xFE: a letter of a translated game's code page,
    // which the English game cannot show.
    bool pastAscii = false;
};

struct CaptionLineCheck {
    std::string text;  // the line as it will be stored
    std::optional<CaptionFault> fault;
};

// Checks one line (no line breaks in it: CR and LF count as control
// characters). With `ascii`, typographic characters (curly quotes, dashes,
// the ellipsis, accented Latin letters) become their ASCII forms and tabs
// spaces first; bytes that are not UTF-8 are read as Windows-1252 then.
// Translated builds of the game show letters past ASCII in their Windows code
// page: with one, such a letter is stored as its byte there (bytes 0x80 to
// 0xFE, the end of the game's width table), and only what the code page
// lacks is folded or refused.
enum class CodePage { None = 0, Windows1251 = 1251, Windows1252 = 1252 };
CaptionLineCheck checkCaptionLine(std::string_view line, bool ascii = false,
                                  CodePage codePage = CodePage::None);

// Stored caption bytes as UTF-8 text: bytes past ASCII read in `codePage`
// (Windows-1252 when none is given, as the English game's files were
// written); control bytes and bytes the code page lacks become U+FFFD.
std::string captionBytesAsUtf8(std::string_view bytes, CodePage codePage);

// `utf8` as Windows-1252 bytes, the "ANSI" code page a Windows editor saves
// in; nullopt when it is no UTF-8 or holds a character that code page lacks.
std::optional<std::string> utf8ToCp1252(std::string_view utf8);

// Calls f(line) for each line of `text`: CR LF, a lone CR and a lone LF each
// end one, the one rule of line breaks in captions. Text with no break, or
// none at all, is one line.
template <class F>
void forEachCaptionLine(std::string_view text, F&& f) {
    for (size_t start = 0;;) {
        const size_t end = text.find_first_of("\r\n", start);
        f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

struct CaptionPrepared {
    std::string text;  // normalised: lines joined by CR LF
    size_t lineCount = 0;
    std::optional<CaptionFault> fault;  // the first line that breaks the rules
};

// Splits `input` at CR LF, CR and LF and checks (or with `ascii`, maps and
// checks) every line.
CaptionPrepared prepareCaption(std::string_view input, bool ascii);

// Drops a UTF-8 byte-order mark, decodes UTF-16 that starts with its
// byte-order mark, and drops one final line break, as editors save text
// files. False (with `error` set) for UTF-16 that does not decode.
Result<std::string> decodeCaptionFile(std::string_view bytes);

// A time in seconds as a decimal ("2.8"), read exactly, in microseconds:
// digits past the sixth decimal are dropped. Fails for text that is not a
// number or passes a day.
constexpr uint64_t kMicrosPerFifth = 200000;
Result<uint64_t> parseCaptionSeconds(std::string_view item);
// Microseconds to the nearest fifth of a second.
uint64_t roundedFifths(uint64_t micros);

// "2.5,3" -> {13, 15}: seconds, stored in fifths and rounded. False (with
// `error` set) for a value that is not a number, or rounds to no time.
Result<std::vector<uint32_t>> parseCaptionTimes(std::string_view list);

// Spreads `totalFifths` over lines in proportion to their lengths in
// characters, each line shown for at least one second.
std::vector<uint32_t> fitCaptionTimes(std::span<const size_t> lineLengths, uint64_t totalFifths);

// Scales display times (any unit) in proportion so that they add up to
// `totalFifths`, each at least one fifth; when there are more lines than
// fifths, each gets one. Times of all zero share alike.
std::vector<uint32_t> scaleCaptionTimes(std::span<const uint64_t> times, uint64_t totalFifths);

// The display time of line `index` when no times are given.
constexpr uint32_t defaultCaptionFifths(size_t index) {
    return index == 0 ? kFirstLineFifths : kNextLineFifths;
}

}  // namespace pw
