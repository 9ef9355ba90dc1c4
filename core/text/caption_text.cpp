/*
 * Converts caption text between the UTF-8 people edit and the single bytes the game stores, and
 * works out display times. nextChar decodes one strict UTF-8 character. checkCaptionLine keeps
 * printable ASCII, maps other characters into a chosen Windows code page through fromCodePage's
 * tables or folds them to ASCII, and stops at the first character that fits none of these.
 * captionBytesAsUtf8 maps stored bytes back for display, and decodeCaptionFile strips a byte-order
 * mark or re-encodes UTF-16 before any parsing. Times are parsed to microseconds, rounded to
 * fifths, and spread over lines by text length or by given times.
 */
#include "caption_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pw {

namespace {
// Lies above U+10FFFF, so no decoded character or table entry can equal it.
constexpr uint32_t kNoCodepoint = 0xFFFFFFFFu;
// Far beyond any sound, and far below the u32 a line's time is stored in.
constexpr uint64_t kMaxLineSeconds = 86400;

// An invalid byte gets length 1, so callers step past that one byte and can report it; byte is
// kept so a failed decode can still be read as Windows-1252.
struct Char {
    uint32_t cp = kNoCodepoint;  // kNoCodepoint: `byte` does not start valid UTF-8
    uint8_t byte = 0;
    size_t length = 1;
};

// One UTF-8 character at `s[i]`, strictly: no overlong forms, surrogates or
// values past U+10FFFF.
Char nextChar(std::string_view s, size_t i) {
    Char c;
    c.byte = static_cast<uint8_t>(s[i]);
    if (c.byte < 0x80) {
        c.cp = c.byte;
        return c;
    }
    // For E2 80 94: n is 3 and cp starts at 0x2, then becomes 0x80 and then 0x2014, which is at
    // least min 0x800, so the result is U+2014 with length 3.
    size_t n = 0;
    uint32_t cp = 0, min = 0;
    if ((c.byte & 0xE0) == 0xC0) {
        n = 2, cp = c.byte & 0x1Fu, min = 0x80;
    } else if ((c.byte & 0xF0) == 0xE0) {
        n = 3, cp = c.byte & 0x0Fu, min = 0x800;
    } else if ((c.byte & 0xF8) == 0xF0) {
        n = 4, cp = c.byte & 0x07u, min = 0x10000;
    } else {
        return c;
    }
    // A truncated sequence, a bad continuation byte, a continuation byte used as a lead, or a lead
    // of 0xF8 and up all return the one-byte invalid Char.
    if (i + n > s.size()) return c;
    for (size_t k = 1; k < n; ++k) {
        const uint8_t b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) return c;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // C0 80 decodes to 0, which is below min 0x80, so overlong forms fail; ED A0 80 decodes to
    // 0xD800, a surrogate, and fails too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return c;
    c.cp = cp;
    c.length = n;
    return c;
}

// Windows-1252's codes 0x80-0x9F, for text saved in the "ANSI" code page.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Bytes 0xA0-0xFF equal their code points, and 0x80-0x9F go through the table, where 0 marks an
// unassigned byte. Bytes below 0x80 give kNoCodepoint here, so callers handle ASCII first.
uint32_t fromCp1252(uint8_t b) {
    if (b >= 0xA0) return b;
    if (b >= 0x80 && kCp1252High[b - 0x80] != 0) return kCp1252High[b - 0x80];
    return kNoCodepoint;
}

// Windows-1251's codes 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F in order.
constexpr uint16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Any page other than Windows1251, None included, is read as Windows-1252. In Windows1251, 0xC1
// gives 0x0410 + 1 = U+0411.
uint32_t fromCodePage(uint8_t b, CodePage page) {
    if (b < 0x80) return b;
    if (page != CodePage::Windows1251) return fromCp1252(b);
    if (b >= 0xC0) return 0x0410u + (b - 0xC0u);
    return kCp1251High[b - 0x80] != 0 ? kCp1251High[b - 0x80] : kNoCodepoint;
}

// The highest byte the game's width table covers.
constexpr uint8_t kLastTableByte = 0xFE;

// The byte of `cp` in `page`, from 0x80 up to `last`; 0 when there is none.
uint8_t highByteOf(uint32_t cp, CodePage page, unsigned last) {
    // Inverts fromCodePage by trying each byte in turn, so the first match wins; 0 cannot be a
    // real answer because the search starts at 0x80.
    for (unsigned b = 0x80; b <= last; ++b)
        if (fromCodePage(static_cast<uint8_t>(b), page) == cp) return static_cast<uint8_t>(b);
    return 0;
}

// The byte of `cp` in `page`, or 0 when the page has none the game can show.
uint8_t toCodePage(uint32_t cp, CodePage page) {
    // The search stops at kLastTableByte, so a character whose only byte is 0xFF counts as absent,
    // while utf8ToCp1252 searches through 0xFF.
    if (page == CodePage::None || cp == kNoCodepoint) return 0;
    return highByteOf(cp, page, kLastTableByte);
}

// Writes 1 to 4 bytes by range; U+00E9 gives C3 A9. Every caller here passes a value no higher
// than U+10FFFF.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Latin-1 letters U+00C0-U+00FF as plain letters ("" where none fits).
constexpr const char* kLatin1Letters[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",
};

struct Fold {
    uint32_t cp;
    const char* ascii;
};

// The typographic characters word processors put in, beyond Latin-1 letters.
constexpr Fold kFolds[] = {
    {0x09, " "},    {0xA0, " "},    {0xAB, "\""},   {0xBB, "\""},   {0xAD, ""},      {0x0152, "OE"},
    {0x0153, "oe"}, {0x0160, "S"},  {0x0161, "s"},  {0x0178, "Y"},  {0x017D, "Z"},   {0x017E, "z"},
    {0x02C6, "^"},  {0x02DC, "~"},  {0x2010, "-"},  {0x2011, "-"},  {0x2012, "-"},   {0x2013, "-"},
    {0x2014, "--"}, {0x2015, "--"}, {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},   {0x201B, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2026, "..."}, {0x2032, "'"},
    {0x2033, "\""}, {0x2039, "'"},  {0x203A, "'"},  {0x2022, "*"},  {0x2122, "TM"},
};

// The ASCII form of `cp`, or nullptr when there is none.
const char* asciiFold(uint32_t cp) {
    // 0xF7 is kept out of the letter table, so it falls through to kFolds, finds no entry and
    // returns nullptr. An empty string, by contrast, is a real fold that drops the character.
    if (cp >= 0xC0 && cp <= 0xFF && cp != 0xF7) return kLatin1Letters[cp - 0xC0];
    for (const Fold& f : kFolds)
        if (f.cp == cp) return f.ascii;
    return nullptr;
}

std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(v));
    return buf;
}

// An invalid byte is named by its hex value, a tab by name, C0 controls and 0x7F with two digits,
// and C1 controls with four but not echoed; any other character is shown as U+XXXX with its raw
// bytes quoted.
std::string describe(const Char& c, std::string_view raw) {
    if (c.cp == kNoCodepoint) return "byte 0x" + hex(c.byte, 2) + " (not UTF-8)";
    if (c.cp == '\t') return "a tab";
    if (c.cp < kFirstShownChar || c.cp == 0x7F) return "control character 0x" + hex(c.cp, 2);
    // C1 controls are not shown as themselves: a terminal would act on them.
    if (c.cp < 0xA0) return "control character U+" + hex(c.cp, 4);
    return "U+" + hex(c.cp, 4) + " \"" + std::string(raw) + "\"";
}
}  // namespace

// All or nothing: invalid UTF-8 or a character missing from Windows-1252 gives nullopt, never
// partial output. Unlike checkCaptionLine, control characters pass through.
std::optional<std::string> utf8ToCp1252(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const Char c = nextChar(utf8, i);
        if (c.cp == kNoCodepoint) return std::nullopt;
        i += c.length;
        if (c.cp < 0x80) {
            out += static_cast<char>(c.cp);
            continue;
        }
        const uint8_t b = highByteOf(c.cp, CodePage::Windows1252, 0xFF);
        if (b == 0) return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

// column counts characters from 1, not bytes, so it matches what an editor shows. The code page is
// tried before the ASCII fold, so with Windows-1252 chosen, 'é' is stored as one byte instead of
// becoming 'e'.
CaptionLineCheck checkCaptionLine(std::string_view line, bool ascii, CodePage codePage) {
    CaptionLineCheck out;
    out.text.reserve(line.size());
    size_t column = 0;
    for (size_t i = 0; i < line.size();) {
        Char c = nextChar(line, i);
        const std::string_view raw = line.substr(i, c.length);
        i += c.length;
        ++column;
        const bool shown = c.cp >= kFirstShownChar && c.cp <= kLastShownChar;
        if (shown) {
            out.text += static_cast<char>(c.cp);
        } else {
            // Under ascii, an invalid UTF-8 byte is read as Windows-1252, so text saved in that
            // encoding can still be mapped or folded.
            const uint32_t cp = ascii && c.cp == kNoCodepoint ? fromCp1252(c.byte) : c.cp;
            const uint8_t paged = toCodePage(cp, codePage);
            const char* folded = ascii ? asciiFold(cp) : nullptr;
            if (paged != 0) {
                out.text += static_cast<char>(paged);
            } else if (folded) {
                out.text += folded;
            } else {
                const std::string where =
                    codePage == CodePage::None
                        ? " is not printable ASCII (32-126)"
                        : " is neither printable ASCII (32-126) nor in code page " +
                              std::to_string(static_cast<int>(codePage));
                // The fault's line number is filled in by prepareCaption. Foldability is tested on
                // c.cp, the decoded character, so an invalid byte is never marked foldable.
                out.fault = CaptionFault{
                    0, column, describe(c, raw) + where, false, asciiFold(c.cp) != nullptr, false};
                return out;
            }
        }
        // Length is counted in stored bytes after folding, so a fold to "..." uses three; the
        // check runs after each character, so the column is the one that crossed the limit.
        if (out.text.size() > kMaxCaptionLineLength) {
            out.fault =
                CaptionFault{0,
                             column,
                             "the line is longer than " + std::to_string(kMaxCaptionLineLength) +
                                 " characters, which the game cannot show",
                             true,
                             false,
                             false};
            return out;
        }
    }
    return out;
}

// Each stored byte becomes one character; unassigned bytes and control characters, tab included,
// become U+FFFD, so the output holds no control characters.
std::string captionBytesAsUtf8(std::string_view bytes, CodePage codePage) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const uint32_t cp = fromCodePage(static_cast<uint8_t>(ch), codePage);
        const bool control = cp < kFirstShownChar || cp == 0x7F;
        appendUtf8(out, cp == kNoCodepoint || control ? 0xFFFDu : cp);
    }
    return out;
}

// Every line is checked even after a fault, so lineCount and text cover the whole input; only the
// first fault is kept, with its line counted from 1. Lines are joined by CR LF with no final
// break, and no code page is passed.
CaptionPrepared prepareCaption(std::string_view input, bool ascii) {
    CaptionPrepared out;
    out.text.reserve(input.size() + 8);
    forEachCaptionLine(input, [&](std::string_view line) {
        CaptionLineCheck checked = checkCaptionLine(line, ascii);
        ++out.lineCount;
        if (checked.fault && !out.fault) {
            out.fault = std::move(checked.fault);
            out.fault->line = out.lineCount;
        }
        if (out.lineCount > 1) out.text += "\r\n";
        out.text += checked.text;
    });
    return out;
}

// A UTF-8 mark is dropped; a UTF-16 mark picks the byte order and the text is re-encoded. Without
// a mark the bytes pass unchanged and unchecked. Only one final break is removed, so of two final
// breaks, one stays.
Result<std::string> decodeCaptionFile(std::string_view bytes) {
    std::string text;
    const bool le = bytes.starts_with("\xFF\xFE"), be = bytes.starts_with("\xFE\xFF");
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        text.assign(bytes.substr(3));
    } else if (le || be) {
        // UTF-16, as Notepad saves "Unicode": re-encoded as UTF-8.
        text.reserve(bytes.size());
        if (bytes.size() % 2 != 0)
            return Result<std::string>::failure("UTF-16 text of an odd number of bytes");
        auto unit = [&](size_t at) {
            const uint8_t a = static_cast<uint8_t>(bytes[at]),
                          b = static_cast<uint8_t>(bytes[at + 1]);
            return static_cast<uint32_t>(le ? a | (b << 8) : (a << 8) | b);
        };
        for (size_t at = 2; at < bytes.size(); at += 2) {
            uint32_t cp = unit(at);
            if (cp >= 0xD800 && cp <= 0xDBFF && at + 2 < bytes.size() && unit(at + 2) >= 0xDC00 &&
                unit(at + 2) <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate is
                // joined only when a low one follows; any other surrogate fails with its byte
                // offset.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
                at += 2;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                return Result<std::string>::failure(
                    "UTF-16 text with an unpaired surrogate at byte " + std::to_string(at));
            }
            appendUtf8(text, cp);
        }
    } else {
        text.assign(bytes);
    }
    // Editors end a file with a line break; it is not an empty last line.
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n') || text.ends_with('\r'))
        text.pop_back();
    return Result<std::string>::of(std::move(text));
}

// Reads decimal seconds with at most one point as an integer and a power-of-ten scale, then
// rescales: "2.8" gives value 28, scale 10, result 2,800,000 µs. Digits after the sixth decimal
// are checked but dropped, so "0.2000009" gives 200,000. A sign, a second point, empty text or a
// lone "." fails, while "0" passes and is left to callers.
Result<uint64_t> parseCaptionSeconds(std::string_view item) {
    constexpr uint64_t kScale = 1000000;  // microseconds; digits past them change no fifth
    uint64_t value = 0, scale = 1;
    bool digits = false, point = false, ok = true;
    for (char c : item) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || value > kMaxLineSeconds * kScale) {
            ok = false;
            break;
        }
        digits = true;
        if (point && scale == kScale) continue;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (point) scale *= 10;
    }
    if (!ok || !digits || value > kMaxLineSeconds * scale)
        return Result<uint64_t>::failure("\"" + std::string(item) +
                                         "\" is not a time in seconds (0.2 to " +
                                         std::to_string(kMaxLineSeconds) + ")");
    return Result<uint64_t>::of(value * (kScale / scale));
}

// Nearest fifth, halves up: 2,900,000 µs (14.5 fifths) gives 15, and 50,000 µs gives 0.
uint64_t roundedFifths(uint64_t micros) { return (micros + kMicrosPerFifth / 2) / kMicrosPerFifth; }

// "0.3,2" gives {2, 10}. An empty item, such as one after a trailing comma, fails in
// parseCaptionSeconds, and unlike --round a time that rounds to zero fails instead of becoming one
// fifth.
Result<std::vector<uint32_t>> parseCaptionTimes(std::string_view list) {
    using Times = Result<std::vector<uint32_t>>;
    std::vector<uint32_t> fifths;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string_view item = list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        Result<uint64_t> micros = parseCaptionSeconds(item);
        if (!micros.ok()) return Times::failure(micros.status.why);
        const uint64_t rounded = roundedFifths(micros.value);
        if (rounded < 1)
            return Times::failure("\"" + std::string(item) +
                                  "\" s rounds to no time; the shortest is 0.2 s");
        fifths.push_back(static_cast<uint32_t>(rounded));
        if (comma == std::string_view::npos) return Times::of(std::move(fifths));
        start = comma + 1;
    }
}

// Splits totalFifths in proportion to line lengths (equally when all are empty) by rounding each
// cumulative end to the nearest fifth and taking differences. Lengths {10, 30} with 20 fifths give
// ends 5 and 20, so shares 5 and 15. The clamp to at least one second can make the shares sum to
// more than totalFifths: lengths {1, 1} with 3 fifths give {5, 5}.
std::vector<uint32_t> fitCaptionTimes(std::span<const size_t> lineLengths, uint64_t totalFifths) {
    std::vector<uint32_t> out;
    out.reserve(lineLengths.size());
    uint64_t sum = 0;
    for (size_t n : lineLengths) sum += n;
    // Cumulative rounding keeps the total exact before the one-second floor.
    uint64_t cumulative = 0, endBefore = 0;
    for (size_t i = 0; i < lineLengths.size(); ++i) {
        cumulative += sum ? lineLengths[i] : 1;
        const uint64_t weight = sum ? sum : lineLengths.size();
        const uint64_t end = (totalFifths * cumulative * 2 + weight) / (weight * 2);
        const uint64_t share = std::clamp<uint64_t>(end - endBefore, kFifthsPerSecond,
                                                    kMaxLineSeconds * kFifthsPerSecond);
        out.push_back(static_cast<uint32_t>(share));
        endBefore = end;
    }
    return out;
}

// Rescales times to sum to totalFifths with each line at least one fifth: times {1, 3} with 8
// fifths give ends 2 and 8, so shares 2 and 6. With n fifths or fewer, or no lines, every line
// gets exactly one.
std::vector<uint32_t> scaleCaptionTimes(std::span<const uint64_t> times, uint64_t totalFifths) {
    const size_t n = times.size();
    std::vector<uint32_t> out(n, 1);
    if (n == 0 || totalFifths <= n) return out;
    totalFifths = std::min<uint64_t>(totalFifths, kMaxLineSeconds * kFifthsPerSecond);
    // Shares in long double: times in microseconds times a day's fifths pass 64 bits.
    long double sum = 0;
    for (uint64_t t : times) sum += static_cast<long double>(t);
    // Cumulative rounding keeps the total exact.
    long double cumulative = 0;
    uint64_t endBefore = 0;
    for (size_t i = 0; i < n; ++i) {
        cumulative += sum > 0 ? static_cast<long double>(times[i]) : 1.0L;
        const long double weight = sum > 0 ? sum : static_cast<long double>(n);
        const auto end = static_cast<uint64_t>(
            std::llround(static_cast<long double>(totalFifths) * cumulative / weight));
        out[i] = static_cast<uint32_t>(end > endBefore ? end - endBefore : 0);
        endBefore = std::max(end, endBefore);
    }
    // A line rounded to nothing takes a fifth from the longest.
    for (uint32_t& f : out) {
        if (f != 0) continue;
        *std::max_element(out.begin(), out.end()) -= 1;
        f = 1;
    }
    return out;
}

}  // namespace pw
