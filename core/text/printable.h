// Text from files (names, captions, listings) shown on a terminal: the bytes
// a terminal would act on instead of showing are written as \xHH, so a name
// cannot move the cursor, clear the screen or fake a line of output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pw {

// Printable ASCII, 32 to 126: all the game shows of a caption, and all a name
// in a text file is spelled with.
constexpr uint8_t kFirstPrintableAscii = 32, kLastPrintableAscii = 126;
constexpr bool isPrintableAscii(uint8_t b) {
    return b >= kFirstPrintableAscii && b <= kLastPrintableAscii;
}

// Length of the valid UTF-8 sequence of two or more bytes at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i);

// Length of the control character at s[i], or 0: C0 controls, DEL, and the
// C1 controls, as UTF-8 (U+0080-U+009F) or as lone bytes 0x80-0x9F outside a
// UTF-8 sequence. Other high bytes (UTF-8, or a code page's letters) are text.
size_t controlLength(std::string_view s, size_t i);

bool holdsControl(std::string_view s);

// `s` with each byte of each control character as \xHH; line breaks too,
// unless `keepLineBreaks` (for messages laid out over several lines).
std::string printable(std::string_view s, bool keepLineBreaks = false);

}  // namespace pw
