/*
 * Reads caption sheets and SubRip files into SheetLine records, and writes lines back out as both.
 * Each reader walks its text with forEachCaptionLine and counts every line, blank or comment
 * included, so its messages can name "line N". The readers only split the time from the text;
 * prepareSheetLines then turns each time into fifths and each text into stored bytes. parseSrt
 * turns cue spans into display times in seconds, so its output goes through prepareSheetLines the
 * same way a sheet's lines do.
 */
#include "caption_sheet.h"

#include <cstdio>

namespace pw {

namespace {
std::string lineText(size_t n) { return "line " + std::to_string(n); }

// Only spaces and tabs count as blank; an empty line is blank too.
bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::string_view trimmed(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Milliseconds as SubRip writes them: 00:01:02,300.
std::string srtClock(uint64_t ms) {
    // Hours are not wrapped at 24: 90,061,300 ms gives "25:01:01,300".
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu,%03llu",
                  static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60),
                  static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return buf;
}

// Always three decimals, in the form parseCaptionSeconds reads: 2500 gives "2.500" and 40 gives
// "0.040".
std::string msSeconds(uint64_t ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    return buf;
}

// "00:01:02,300" (or with a '.') as milliseconds; false for anything else.
bool parseClock(std::string_view s, uint64_t& ms) {
    // sscanf needs a terminated string, hence the copy below. %*1[,.] matches the separator
    // without assigning it, so a full match returns 4, and %n must reach the text's end, so
    // nothing may follow the milliseconds.
    unsigned h = 0, m = 0, sec = 0, milli = 0;
    int used = 0;
    const std::string text(s);
    if (std::sscanf(text.c_str(), "%u:%2u:%2u%*1[,.]%3u%n", &h, &m, &sec, &milli, &used) != 4 ||
        static_cast<size_t>(used) != text.size() || m > 59 || sec > 59)
        return false;
    // Fewer than three digits of milliseconds are tenths or hundredths.
    const size_t digits = text.size() - text.find_last_of(",.") - 1;
    // For "00:00:01,5" digits is 1 and milli goes 5, 50, 500; a separator is known to exist once
    // the scan has matched.
    for (size_t d = digits; d < 3; ++d) milli *= 10;
    // 01:02:03,004 gives ((1 × 60 + 2) × 60 + 3) × 1000 + 4 = 3,723,004.
    ms = ((uint64_t{h} * 60 + m) * 60 + sec) * 1000 + milli;
    return true;
}

// The cue's text without formatting tags: <i>, </b>, <font ...> and {\an8}.
std::string withoutTags(std::string_view s, bool& removed) {
    // A '<' starts a tag only when a letter, after an optional '/', comes before the next '>', so
    // "a < b", "<3" and "</>" stay as text. A '{' followed by a backslash runs to the next '}'.
    // Unclosed tags are kept. `removed` is only ever set, so the caller must start it false.
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i);
            const size_t name = i + 1 + (i + 1 < s.size() && s[i + 1] == '/' ? 1 : 0);
            if (close != std::string_view::npos && name < close &&
                ((s[name] >= 'a' && s[name] <= 'z') || (s[name] >= 'A' && s[name] <= 'Z'))) {
                removed = true;
                i = close + 1;
                continue;
            }
        }
        if (s[i] == '{' && i + 1 < s.size() && s[i + 1] == '\\') {
            if (const size_t close = s.find('}', i); close != std::string_view::npos) {
                removed = true;
                i = close + 1;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Line `n` of a block: its time, one space, its text.
SheetLine sheetLine(size_t n, std::string_view line) {
    // Splits at the first space only, so the text keeps any later spaces. With no space the whole
    // line becomes the time and the text is empty, and prepareSheetLines judges both.
    const size_t space = line.find(' ');
    SheetLine l;
    l.line = n;
    l.time = std::string(line.substr(0, space));
    if (space != std::string_view::npos) l.text = std::string(line.substr(space + 1));
    return l;
}

// number is the cue's position among the cues read, not the number written in the file, which is
// only checked to be digits; start and end are milliseconds.
struct Cue {
    size_t number = 0;  // as counted in the file, from 1
    size_t line = 0;    // of its timing line
    uint64_t start = 0, end = 0;
    std::string text;
};
}  // namespace

// Once error is set, the remaining lines are only counted, so the first fault is the one reported.
// Only a '[' in the very first column opens a block.
Result<std::vector<SheetBlock>> parseCaptionSheet(std::string_view text) {
    using Blocks = Result<std::vector<SheetBlock>>;
    std::vector<SheetBlock> blocks;
    std::string error;
    size_t n = 0;
    forEachCaptionLine(text, [&](std::string_view line) {
        ++n;
        if (!error.empty() || blank(line) || line.starts_with('#')) return;
        if (line.starts_with('[')) {
            const std::string_view head = trimmed(line);
            // size() < 3 rejects "[]", so a label has at least one character; "[A] x" fails
            // because the trimmed head must end in ']'.
            if (!head.ends_with(']') || head.size() < 3) {
                error = lineText(n) + ": a block starts with [NAME] on a line of its own";
                return;
            }
            blocks.push_back({n, std::string(head.substr(1, head.size() - 2)), {}});
            return;
        }
        if (blocks.empty()) {
            error = lineText(n) + ": a caption line before the first [NAME]";
            return;
        }
        // Times and texts are not checked here; that waits for prepareSheetLines. A block may stay
        // empty.
        blocks.back().lines.push_back(sheetLine(n, line));
    });
    if (!error.empty()) return Blocks::failure(error);
    return Blocks::of(std::move(blocks));
}

// Unlike parseCaptionSheet, a line starting with '[' is a caption line here, and nothing fails.
std::vector<SheetLine> parseSheetLines(std::string_view text) {
    std::vector<SheetLine> lines;
    size_t n = 0;
    forEachCaptionLine(text, [&](std::string_view line) {
        ++n;
        if (!blank(line) && !line.starts_with('#')) lines.push_back(sheetLine(n, line));
    });
    return lines;
}

// Stops at the first faulty line; notes already added for earlier lines remain. texts and fifths
// grow together, one entry per input line.
Result<TimedLines> prepareSheetLines(std::span<const SheetLine> lines, const LineRules& rules,
                                     std::vector<std::string>& notes) {
    using Lines = Result<TimedLines>;
    TimedLines out;
    uint64_t bytes = 0;
    for (const SheetLine& l : lines) {
        const Result<uint64_t> micros = parseCaptionSeconds(l.time);
        if (!micros.ok())
            return Lines::failure(lineText(l.line) + ": " + micros.status.why +
                                  "; a caption line is its time in seconds, a space and its text");
        uint64_t fifths = roundedFifths(micros.value);
        // Rounding to the nearest fifth moves a time by at most half a fifth, so a note can come
        // only from the floor of one fifth: with rules.round, 0.05 s becomes 0.2 s, moved by 0.15
        // s. Zero always fails, and its message carries no --round hint.
        if (micros.value % kMicrosPerFifth != 0 || micros.value == 0) {
            if (!rules.round || micros.value == 0)
                return Lines::failure(lineText(l.line) + ": " + l.time +
                                      " s is not a positive multiple of 0.2 s, the game's unit" +
                                      (micros.value == 0 ? "" : " (--round rounds it)"));
            fifths = std::max<uint64_t>(fifths, 1);
            const uint64_t stored = fifths * kMicrosPerFifth;
            const uint64_t moved =
                stored > micros.value ? stored - micros.value : micros.value - stored;
            if (moved > kMicrosPerFifth / 2)
                notes.push_back(lineText(l.line) + ": " + l.time + " s rounded to " +
                                sheetTime(static_cast<uint32_t>(fifths)) + " s");
        }
        const CaptionLineCheck check = checkCaptionLine(l.text, rules.ascii, rules.codePage);
        if (check.fault) {
            std::string why = lineText(l.line) + ", column " + std::to_string(check.fault->column) +
                              ": " + check.fault->why;
            if (check.fault->foldable && !rules.ascii) why += "; --ascii replaces it";
            return Lines::failure(why);
        }
        // The tag and the terminator of each line, and the block's own fields.
        bytes += check.text.size() + 5;
        // Checked after each line, so the line reported is the first whose bytes pass the limit.
        if (bytes + 12 > kMaxCaptionBytes)
            return Lines::failure(lineText(l.line) + ": the captions of this sound pass " +
                                  std::to_string(kMaxCaptionBytes >> 20) + " MiB");
        out.texts.push_back(check.text);
        out.fifths.push_back(static_cast<uint32_t>(fifths));
    }
    return Lines::of(std::move(out));
}

std::string sheetTime(uint32_t fifths) {
    // Fifths are whole tenths times two: one decimal says it exactly.
    const uint64_t tenths = uint64_t{fifths} * 2;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string sheetBlockText(std::string_view label, std::span<const std::string> texts,
                           std::span<const uint32_t> fifths) {
    std::string out = "[" + std::string(label) + "]\n";
    // A text past the end of fifths gets "0.0", which prepareSheetLines rejects when the block is
    // read back. Each line ends in LF, the last one included.
    for (size_t i = 0; i < texts.size(); ++i)
        out += sheetTime(i < fifths.size() ? fifths[i] : 0) + " " + texts[i] + "\n";
    return out;
}

std::string sheetLinesText(std::span<const std::string> texts, std::span<const uint32_t> fifths) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i ? "\r\n" : "") + sheetTime(i < fifths.size() ? fifths[i] : 0) + " " + texts[i];
    return out;
}

std::string srtText(std::span<const std::string> texts, std::span<const uint32_t> fifths) {
    std::string out;
    uint64_t start = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Cues run back to back at 200 ms a fifth: fifths {14, 5} give 00:00:00,000 -->
        // 00:00:02,800 and 00:00:02,800 --> 00:00:03,800.
        const uint64_t end = start + uint64_t{i < fifths.size() ? fifths[i] : 0} * 200;
        out += std::to_string(i + 1) + "\r\n" + srtClock(start) + " --> " + srtClock(end) + "\r\n" +
               texts[i] + "\r\n\r\n";
        start = end;
    }
    return out;
}

// Works in two passes: a three-state walk fills cues, then each cue's display time runs to the
// next cue's start. A blank line ends a cue's text, and blank lines elsewhere are skipped. A file
// with no cues gives no lines.
Result<std::vector<SheetLine>> parseSrt(std::string_view text, std::vector<std::string>& notes) {
    using Lines = Result<std::vector<SheetLine>>;
    std::vector<Cue> cues;
    std::string error;
    // Each cue: its number, its timing line, then its text up to a blank line.
    enum class At { Number, Timing, Text } at = At::Number;
    size_t n = 0;
    forEachCaptionLine(text, [&](std::string_view line) {
        ++n;
        if (!error.empty()) return;
        if (at == At::Text) {
            if (blank(line)) {
                at = At::Number;
                return;
            }
            Cue& c = cues.back();
            // Each further line of a cue adds its own note, so a three-line cue gives two.
            if (!c.text.empty()) {
                c.text += ' ';
                notes.push_back("cue " + std::to_string(c.number) + " (" + lineText(c.line) +
                                "): its lines are joined by a space into one caption line");
            }
            c.text += trimmed(line);
            return;
        }
        if (blank(line)) return;
        const std::string_view t = trimmed(line);
        if (at == At::Number) {
            if (t.find_first_not_of("0123456789") != std::string_view::npos) {
                error = lineText(n) + ": expected the number of a cue";
                return;
            }
            Cue c;
            c.number = cues.size() + 1;
            cues.push_back(std::move(c));
            at = At::Timing;
            return;
        }
        // "00:00:01,000 --> 00:00:02,500", maybe followed by a position.
        Cue& c = cues.back();
        c.line = n;
        const size_t arrow = t.find("-->");
        // Anything after the end time, such as a position, is cut at its first space; without an
        // arrow the end is empty and the cue fails.
        std::string_view endText =
            arrow == std::string_view::npos ? std::string_view{} : trimmed(t.substr(arrow + 3));
        endText = endText.substr(0, endText.find(' '));
        if (arrow == std::string_view::npos || !parseClock(trimmed(t.substr(0, arrow)), c.start) ||
            !parseClock(endText, c.end)) {
            error = lineText(n) + ": expected the cue's times, as 00:00:01,000 --> 00:00:02,500";
            return;
        }
        // A cue of zero length fails too.
        if (c.end <= c.start) {
            error = lineText(n) + ": cue " + std::to_string(c.number) + " ends before it starts";
            return;
        }
        at = At::Text;
    });
    // A file may end inside a cue's text, but not between a cue's number and its times.
    if (error.empty() && at == At::Timing) error = lineText(n) + ": the last cue has no times";
    if (!error.empty()) return Lines::failure(error);

    std::vector<SheetLine> out;
    auto cueText = [](const Cue& c) {
        return "cue " + std::to_string(c.number) + " (" + lineText(c.line) + ")";
    };
    if (!cues.empty() && cues[0].start != 0)
        notes.push_back(cueText(cues[0]) + " starts at " + srtClock(cues[0].start) +
                        "; the game shows the first line from the sound's start, so every cue "
                        "comes " +
                        msSeconds(cues[0].start) + " s earlier");
    for (size_t i = 0; i < cues.size(); ++i) {
        const Cue& c = cues[i];
        // Gaps lengthen a cue and overlaps shorten it: cues 1.000-2.500 and 3.000-4.000 give
        // "2.000" for the first, with the 0.5 s gap noted, and "1.000" for the last, which keeps
        // its own end.
        uint64_t until = c.end;
        if (i + 1 < cues.size()) {
            const Cue& next = cues[i + 1];
            // Equal starts pass here but give a time of "0.000", which prepareSheetLines rejects.
            if (next.start < c.start)
                return Lines::failure(lineText(next.line) + ": cue " + std::to_string(next.number) +
                                      " starts before cue " + std::to_string(c.number) +
                                      "; the game shows the lines one after another");
            if (next.start > c.end)
                notes.push_back(cueText(c) + " ends at " + srtClock(c.end) + ", " +
                                msSeconds(next.start - c.end) + " s before the next cue; it stays" +
                                " until " + srtClock(next.start) + " in the game");
            else if (next.start < c.end)
                notes.push_back(cueText(c) + " ends at " + srtClock(c.end) +
                                ", after the next cue starts; it ends at " + srtClock(next.start) +
                                " in the game, " + msSeconds(c.end - next.start) + " s sooner");
            until = next.start;
        }
        bool tags = false;
        SheetLine l;
        l.line = c.line;
        // A time such as 2.500 s is off the 0.2 s grid, so prepareSheetLines rejects it unless
        // rules.round is set.
        l.time = msSeconds(until - c.start);
        l.text = withoutTags(c.text, tags);
        if (tags) notes.push_back(cueText(c) + ": formatting tags removed");
        out.push_back(std::move(l));
    }
    return Lines::of(std::move(out));
}

}  // namespace pw
