// Caption sheets and SubRip files read back into lines the game can show:
// malformed sheets named by line, times and text by the game's rules, code
// pages, and SubRip cue layouts as editors save them (gaps, overlaps, tags,
// CRLF and LF, a byte-order mark). Then the archive model giving one id new
// captions while the sample data and the ids that share its sound stay.
#include <gtest/gtest.h>

#include "archive.h"
#include "archive_fixture.h"
#include "archive_writer.h"
#include "byte_source.h"
#include "caption_sheet.h"
#include "sample_names.h"

namespace {

using fx::Bytes;

// One caption line with its time in fifths, so a whole expected list can be compared with one
// EXPECT_EQ.
struct Timed {
    uint32_t fifths;
    std::string text;
    bool operator==(const Timed&) const = default;
};

// Zips the parallel texts and fifths of a TimedLines; it indexes fifths by the count of texts, so
// both vectors must be at least that long.
std::vector<Timed> timed(const pw::TimedLines& t) {
    std::vector<Timed> out;
    for (size_t i = 0; i < t.texts.size(); ++i) out.push_back({t.fifths[i], t.texts[i]});
    return out;
}

// Lines are counted from 1 over every physical line, comments and blanks included. CRLF and LF
// both end a line. Only the first space after a time is the separator. Whitespace after "]" is
// allowed, and a block with no lines is still returned.
TEST(CaptionSheet, BlocksAndCommentsReadByLine) {
    const std::string text =
        "# captions of Stream.tpa\r\n"
        "[VA24]\r\n"
        "2.0 Welcome to Isla Sorna.\r\n"
        "2.8  two spaces keep one\n"
        "\n"
        "  \t\n"
        "[0x43B9FE3C]  \n"
        "1.6\n"
        "#2.0 not a line\n"
        "[empty]\n";
    pw::Result<std::vector<pw::SheetBlock>> r = pw::parseCaptionSheet(text);
    ASSERT_TRUE(r.ok()) << r.status.why;
    ASSERT_EQ(r.value.size(), 3u);
    EXPECT_EQ(r.value[0].label, "VA24");
    EXPECT_EQ(r.value[0].line, 2u);
    ASSERT_EQ(r.value[0].lines.size(), 2u);
    EXPECT_EQ(r.value[0].lines[1].line, 4u);
    EXPECT_EQ(r.value[0].lines[1].time, "2.8");
    EXPECT_EQ(r.value[0].lines[1].text, " two spaces keep one");
    EXPECT_EQ(r.value[1].label, "0x43B9FE3C");
    ASSERT_EQ(r.value[1].lines.size(), 1u);
    // A time with nothing after it is a line whose text is empty.
    EXPECT_EQ(r.value[1].lines[0].text, "");
    EXPECT_TRUE(r.value[2].lines.empty());
}

TEST(CaptionSheet, MalformedSheetsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.0 before any block\n", "line 1: a caption line before the first [NAME]"},
        {"# fine\n[VA24\n", "line 2: a block starts with [NAME]"},
        {"[]\n", "line 1: a block starts with [NAME]"},
    };
    for (const auto& [text, want] : cases) {
        pw::Result<std::vector<pw::SheetBlock>> r = pw::parseCaptionSheet(text);
        ASSERT_FALSE(r.ok()) << text;
        // rfind at position 0 returning 0 checks that the reason begins with the expected text.
        EXPECT_EQ(r.status.why.rfind(want, 0), 0u) << r.status.why;
    }
}

TEST(CaptionSheet, TimesAndTextFollowTheGamesRules) {
    struct Case {
        const char* time;
        std::string text;
        pw::LineRules rules;
        std::vector<Timed> want;  // empty: refused
        const char* why = "";     // the start of the reason, after "line 7"
        size_t notes = 0;
    };
    // From the cases below, the first LineRules field lets times be rounded to a fifth, the second
    // folds letters to ASCII, and the third picks the code page the text is stored in.
    const pw::LineRules plain, round{true, false, pw::CodePage::None},
        ascii{false, true, pw::CodePage::None}, cp1252{false, false, pw::CodePage::Windows1252},
        cp1251{false, false, pw::CodePage::Windows1251},
        cp1252ascii{false, true, pw::CodePage::Windows1252};
    // Times are seconds times five: "2.8" is 14 and "12" is 60. With rounding, 2.5 s (12.5 fifths)
    // becomes 13. 0.05 s is raised to 1 fifth with one note, but 0 is refused even then. Columns
    // count characters, not bytes: the accented letter in "café" is column 4.
    const Case cases[] = {
        {"2.8", "Hello", plain, {{14, "Hello"}}},
        {"0.2", "", plain, {{1, ""}}},
        {"12", "x", plain, {{60, "x"}}},
        {"2.5", "x", plain, {}, ": 2.5 s is not a positive multiple of 0.2 s"},
        {"2.5", "x", round, {{13, "x"}}},  // moved by 0.1 s: no note
        {"0.05", "x", round, {{1, "x"}}, "", 1},
        {"0", "x", round, {}, ": 0 s is not a positive multiple"},
        {"-1", "x", plain, {}, ": \"-1\" is not a time"},
        {"two", "x", plain, {}, ": \"two\" is not a time"},
        {"1.0", "caf\xC3\xA9", plain, {}, ", column 4: U+00E9"},
        {"1.0", "caf\xC3\xA9", ascii, {{5, "cafe"}}},
        {"1.0", "caf\xC3\xA9 \xE2\x80\x9Cno\xE2\x80\x9D", cp1252, {{5, "caf\xE9 \x93no\x94"}}},
        {"1.0",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         cp1251,
         {{5, "\xCF\xF0\xE8\xE2\xE5\xF2"}}},
        // The last byte of the width table is 0xFE: 1251's 0xFF ("я") is past it.
        {"1.0", "\xD1\x8F", cp1251, {}, ", column 1: U+044F"},
        // What the code page lacks is folded where asked, else refused.
        {"1.0",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         cp1252ascii,
         {},
         ", column 1: U+0141"},
        {"1.0", "\xE2\x80\xA6\xC3\xB3", cp1252ascii, {{5, "\x85\xF3"}}},
        {"1.0", "a\tb", plain, {}, ", column 2: a tab"},
        {"1.0", std::string(255, 'a'), plain, {{5, std::string(255, 'a')}}},
        {"1.0", std::string(256, 'a'), plain, {}, ", column 256: the line is longer than 255"},
    };
    for (const Case& c : cases) {
        const std::vector<pw::SheetLine> lines = {{7, c.time, c.text}};
        std::vector<std::string> notes;
        pw::Result<pw::TimedLines> r = pw::prepareSheetLines(lines, c.rules, notes);
        const std::string label = std::string(c.time) + " " + c.text;
        if (c.want.empty()) {
            ASSERT_FALSE(r.ok()) << label;
            EXPECT_EQ(r.status.why.rfind(std::string("line 7") + c.why, 0), 0u) << r.status.why;
        } else {
            ASSERT_TRUE(r.ok()) << label << ": " << r.status.why;
            EXPECT_EQ(timed(r.value), c.want) << label;
        }
        // The number of notes is checked for refused lines as well.
        EXPECT_EQ(notes.size(), c.notes) << label;
    }
}

TEST(CaptionSheet, LinesOfOneBlockWithoutItsNameReadBack) {
    // As a window's box holds one sound's lines: no [NAME], counted from 1.
    const std::vector<std::string> texts = {"Who goes there?", " two spaces keep one", ""};
    const std::vector<uint32_t> fifths = {10, 14, 1};
    const std::string text = pw::sheetLinesText(texts, fifths);
    EXPECT_EQ(text, "2.0 Who goes there?\r\n2.8  two spaces keep one\r\n0.2 ");
    std::vector<pw::SheetLine> lines = pw::parseSheetLines("# mine\r\n\r\n" + text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].line, 3u);
    std::vector<std::string> notes;
    pw::Result<pw::TimedLines> back = pw::prepareSheetLines(lines, {}, notes);
    ASSERT_TRUE(back.ok()) << back.status.why;
    EXPECT_EQ(back.value.texts, texts);
    EXPECT_EQ(back.value.fifths, fifths);
    // A block's head is no caption line here: its "time" is named.
    lines = pw::parseSheetLines("[VA24]\n2.0 Hello");
    back = pw::prepareSheetLines(lines, {}, notes);
    ASSERT_FALSE(back.ok());
    EXPECT_EQ(back.status.why.rfind("line 1: ", 0), 0u) << back.status.why;
    EXPECT_TRUE(pw::parseSheetLines("").empty());
}

// captionBytesAsUtf8 turns stored bytes into editable text, and checkCaptionLine with folding off
// turns that text back into the same bytes with no fault.
TEST(CaptionSheet, StoredBytesComeBackAsTheTextTheyWereMadeFrom) {
    // What an export writes applies back to the same bytes.
    const std::pair<pw::CodePage, std::string> cases[] = {
        {pw::CodePage::Windows1252, "caf\xE9 \x93quoted\x94 \x85"},
        {pw::CodePage::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9 5"},
        {pw::CodePage::None, "plain ASCII"},
    };
    for (const auto& [page, bytes] : cases) {
        const std::string text = pw::captionBytesAsUtf8(bytes, page);
        const pw::CaptionLineCheck back = pw::checkCaptionLine(text, false, page);
        EXPECT_FALSE(back.fault) << text;
        EXPECT_EQ(back.text, bytes);
    }
    // Controls would break the sheet's lines.
    EXPECT_EQ(pw::captionBytesAsUtf8("a\rb", pw::CodePage::None),
              "a\xEF\xBF\xBD"
              "b");
    // sheetTime writes fifths as seconds with one decimal: 14 is 2.8, and 50 is "10.0", not "10".
    EXPECT_EQ(pw::sheetTime(14), "2.8");
    EXPECT_EQ(pw::sheetTime(1), "0.2");
    EXPECT_EQ(pw::sheetTime(50), "10.0");
}

// One SubRip case. The bom flag puts a UTF-8 byte-order mark before the file. The notes only have
// to contain each expected part, one for one and in order.
struct SrtCase {
    const char* name;
    bool bom;
    std::string file;
    std::vector<std::pair<std::string, std::string>> want;  // time, text
    std::vector<std::string> notes;                         // a part of each note, in order
};

// Each line lasts from its cue's start to the next cue's start, and the last one to its own end.
// The late first cue moves every cue 1 s earlier, so 3.000 to 00:01:03,2 (63.2 s) gives 60.200. A
// lone "<" is kept as text, and the position after the times is accepted.
TEST(SubRip, CueLayoutsBecomeLinesShownBackToBack) {
    const SrtCase cases[] = {
        {"as exported, CR LF",
         false,
         "1\r\n00:00:00,000 --> 00:00:02,000\r\nWelcome.\r\n\r\n"
         "2\r\n00:00:02,000 --> 00:00:04,800\r\nKeep your hands inside.\r\n\r\n",
         {{"2.000", "Welcome."}, {"2.800", "Keep your hands inside."}},
         {}},
        {"LF, a byte-order mark, no final blank line",
         true,
         "1\n00:00:00,000 --> 00:00:01,600\nOver here!\n",
         {{"1.600", "Over here!"}},
         {}},
        {"a gap: the line stays until the next starts",
         false,
         "1\n00:00:00,000 --> 00:00:01,000\nOne\n\n2\n00:00:01,500 --> 00:00:02,000\nTwo\n",
         {{"1.500", "One"}, {"0.500", "Two"}},
         {"cue 1 (line 2) ends at 00:00:01,000, 0.500 s before the next cue"}},
        {"an overlap: the line ends when the next starts",
         false,
         "1\n00:00:00,000 --> 00:00:02,000\nOne\n\n2\n00:00:01,400 --> 00:00:03,000\nTwo\n",
         {{"1.400", "One"}, {"1.600", "Two"}},
         {"after the next cue starts; it ends at 00:00:01,400 in the game, 0.600 s sooner"}},
        {"a late first cue, two text lines, tags, a position and '.' milliseconds",
         false,
         "7\n00:00:01.000 --> 00:00:03.000 X1:10 X2:20\n<i>Run,</i>\n{\\an8}<font "
         "color=\"red\">now!</font>\n\n8\n00:00:03,000 --> 00:01:03,2\nLong < short\n",
         {{"2.000", "Run, now!"}, {"60.200", "Long < short"}},
         {"joined by a space", "every cue comes 1.000 s earlier", "formatting tags removed"}},
    };
    for (const SrtCase& c : cases) {
        // The text has to be decoded first so that the byte-order mark does not reach parseSrt.
        pw::Result<std::string> text =
            pw::decodeCaptionFile(c.bom ? "\xEF\xBB\xBF" + c.file : c.file);
        ASSERT_TRUE(text.ok());
        std::vector<std::string> notes;
        pw::Result<std::vector<pw::SheetLine>> r = pw::parseSrt(text.value, notes);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.status.why;
        std::vector<std::pair<std::string, std::string>> got;
        for (const pw::SheetLine& l : r.value) got.emplace_back(l.time, l.text);
        EXPECT_EQ(got, c.want) << c.name;
        ASSERT_EQ(notes.size(), c.notes.size()) << c.name;
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_NE(notes[i].find(c.notes[i]), std::string::npos) << c.name << ": " << notes[i];
    }
}

// Times without milliseconds, a cue ending before it starts, a cue starting before the one before
// it, and a number with no times after it are each refused, naming the line where they are found.
TEST(SubRip, FilesThatAreNotSubRipAreRefusedByLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"hello\n", "line 1: expected the number of a cue"},
        {"1\n00:00:01 --> 00:00:02\nx\n", "line 2: expected the cue's times"},
        {"1\n00:00:02,000 --> 00:00:01,000\nx\n", "line 2: cue 1 ends before it starts"},
        {"1\n00:00:02,000 --> 00:00:03,000\nx\n\n2\n00:00:01,000 --> 00:00:04,000\ny\n",
         "line 6: cue 2 starts before cue 1"},
        {"1\n", "line 2: the last cue has no times"},
    };
    for (const auto& [file, want] : cases) {
        std::vector<std::string> notes;
        pw::Result<std::vector<pw::SheetLine>> r = pw::parseSrt(file, notes);
        ASSERT_FALSE(r.ok()) << file;
        EXPECT_EQ(r.status.why.rfind(want, 0), 0u) << r.status.why;
    }
}

TEST(SubRip, WrittenFilesReadBackToTheSameLines) {
    const std::vector<std::string> texts = {"One", "", "Three"};
    const std::vector<uint32_t> fifths = {10, 1, 3000};
    const std::string srt = pw::srtText(texts, fifths);
    EXPECT_NE(srt.find("3\r\n00:00:02,200 --> 00:10:02,200\r\nThree\r\n"), std::string::npos)
        << srt;
    std::vector<std::string> notes;
    pw::Result<std::vector<pw::SheetLine>> r = pw::parseSrt(srt, notes);
    // A cue of no text is a blank line after its times: it reads as none.
    ASSERT_TRUE(r.ok()) << r.status.why;
    std::vector<std::string> times;
    for (const pw::SheetLine& l : r.value) times.push_back(l.time);
    // Back-to-back cues leave no gaps or overlaps to report, so reading them back gives no notes.
    EXPECT_EQ(times, (std::vector<std::string>{"2.000", "0.200", "600.000"}));
    EXPECT_TRUE(notes.empty());
}

// The model's caption edit, written and read back.
struct Written {
    Bytes bytes;
    pw::Archive archive;
};

// Writes the model to out.tpa in tmp, naming the archive the model was read from as sourcePath,
// then reads the written bytes back from memory. The checks are EXPECT, so the test goes on and
// reports a failed write at a later step.
Written writeAndRead(const pw::Archive& a, const fx::TempDir& tmp, const std::string& source) {
    pw::ArchiveTarget t;
    t.path = (tmp / "out.tpa").string();
    t.sourcePath = source;
    const pw::WriteResult w = pw::writeArchive(a, t);
    EXPECT_TRUE(w.status.ok()) << w.status.why;
    Written out;
    out.bytes = fx::readFile(tmp / "out.tpa");
    pw::MemorySource src(out.bytes.data(), out.bytes.size());
    pw::ArchiveRead r = pw::readArchive(src);
    EXPECT_TRUE(r.usable());
    out.archive = std::move(r.archive);
    return out;
}

// Finds the id in the archive read back, follows it to its sound, and copies that sound's offset
// and size range out of the file's bytes.
Bytes soundOf(const Written& w, pw::SampleId id) {
    const pw::Identifier& i = w.archive.ids[w.archive.find(id)];
    const pw::ArchiveSound& s = w.archive.sounds[i.sound];
    return Bytes(w.bytes.begin() + static_cast<std::ptrdiff_t>(s.offset),
                 w.bytes.begin() + static_cast<std::ptrdiff_t>(s.offset + s.size));
}

TEST(CaptionEdit, OneIdGetsNewCaptionsBeforeTheSameData) {
    fx::TempDir tmp;
    const Bytes data = fx::pattern(400, 5);
    std::vector<fx::Sound> sounds = fx::threeSounds();
    fx::writeFile(tmp / "in.tpa", fx::tpaArchive(sounds, 3));
    pw::FileSource src;
    ASSERT_TRUE(src.open((tmp / "in.tpa").string()).ok());
    pw::ArchiveRead read = pw::readArchive(src);
    pw::Archive& a = read.archive;
    // A second id on voice's sound keeps the old captions.
    const size_t voice = a.find(pw::computeSampleId("voice"));
    // The copied Identifier keeps voice's sound index, so the alias shares the same sound entry.
    pw::Identifier alias = a.ids[voice];
    alias.id = pw::computeSampleId("voice_alt");
    alias.name = "voice_alt";
    a.ids.push_back(alias);

    pw::Result<pw::SoundCaptions> before = pw::readCaptions(a, voice, src);
    ASSERT_TRUE(before.ok());
    ASSERT_EQ(before.value.lines.size(), 2u);
    EXPECT_EQ(before.value.lines[1].text, "Hello");

    pw::EditNotes notes;
    const std::vector<std::string> texts = {"Hi", ""};
    const std::vector<uint32_t> fifths = {3, 7};
    ASSERT_TRUE(pw::setCaptions(a, voice, texts, fifths, src, notes).ok());
    // Editing voice must report, in one note, that voice_alt shares the sound and keeps the old
    // captions.
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_NE(notes.lines[0].find("voice_alt"), std::string::npos) << notes.lines[0];
    // Door had none: it gets some.
    const size_t door = a.find(pw::computeSampleId("door"));
    ASSERT_TRUE(pw::setCaptions(a, door, std::vector<std::string>{"Knock"},
                                std::vector<uint32_t>{5}, src, notes)
                    .ok());
    const Written w = writeAndRead(a, tmp, (tmp / "in.tpa").string());

    // 36-byte header, then the block as the game reads it, then the data.
    Bytes block;
    fx::putU32(block, 20);  // the bytes after this field, less the end marker's 4
    fx::putU32(block, 2);
    fx::putU32(block, 3);
    block.insert(block.end(), {'H', 'i', 0});
    fx::putU32(block, 7);
    block.push_back(0);
    fx::putU32(block, 0);
    const Bytes now = soundOf(w, pw::computeSampleId("voice"));
    // The sound is now the header, then the block, then the untouched data, in that order.
    ASSERT_EQ(now.size(), 36 + block.size() + data.size());
    EXPECT_EQ(Bytes(now.begin() + 36, now.begin() + 36 + static_cast<std::ptrdiff_t>(block.size())),
              block);
    EXPECT_EQ(Bytes(now.end() - static_cast<std::ptrdiff_t>(data.size()), now.end()), data);
    // Going by both written cases, the field at 8 gives where the data starts and the one at 32
    // gives where the block starts, or 0 with no block.
    EXPECT_EQ(fx::u32At(now, 8), 36 + block.size());
    EXPECT_EQ(fx::u32At(now, 32), 36u);
    // The index copy, which is what the game reads, says the same.
    const pw::Identifier& id = w.archive.ids[w.archive.find(pw::computeSampleId("voice"))];
    EXPECT_TRUE(std::equal(id.header.begin(), id.header.end(), now.begin()));

    // The alias and wind still have the bytes of the source archive.
    EXPECT_EQ(soundOf(w, pw::computeSampleId("voice_alt")), sounds[1].cau);
    EXPECT_EQ(soundOf(w, pw::computeSampleId("wind")), sounds[2].cau);
    const Bytes doorNow = soundOf(w, pw::computeSampleId("door"));
    EXPECT_EQ(fx::u32At(doorNow, 32), 36u);
    // Door gains a block at 36 and its own data still ends the sound.
    EXPECT_EQ(Bytes(doorNow.end() - 101, doorNow.end()), fx::pattern(101, 3));

    // No lines: no block, the data right after the header.
    pw::FileSource again;
    ASSERT_TRUE(again.open((tmp / "out.tpa").string()).ok());
    pw::Archive b = w.archive;
    const size_t v = b.find(pw::computeSampleId("voice"));
    ASSERT_TRUE(pw::setCaptions(b, v, {}, {}, again, notes).ok());
    fx::TempDir tmp2;
    const Written w2 = writeAndRead(b, tmp2, (tmp / "out.tpa").string());
    const Bytes bare = soundOf(w2, pw::computeSampleId("voice"));
    EXPECT_EQ(bare.size(), 36 + data.size());
    EXPECT_EQ(fx::u32At(bare, 8), 36u);
    EXPECT_EQ(fx::u32At(bare, 32), 0u);
    EXPECT_EQ(Bytes(bare.begin() + 36, bare.end()), data);
}

}  // namespace
