// Captions through the command line: the text the game can show, caption
// files as editors save them, and the display times, checked byte for byte.
#include <gtest/gtest.h>

#include <utility>

#include "archive_fixture.h"
#include "fixtures.h"
#include "run_cli.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

using Lines = std::vector<std::pair<uint32_t, std::string>>;  // fifths, text

// The caption block from offset 36: length, count, the records, end marker.
Bytes captionBlock(const Lines& lines) {
    // Builds the expected block from offset 36. Each record is the display time in fifths of a
    // second as a 32-bit word, then the text, then a NUL. The length word counts the records plus
    // the 4-byte line count and the 4-byte end marker, so {{10, "Hi"}} gives 7 + 8 = 15.
    Bytes records;
    for (const auto& [fifths, text] : lines) {
        fx::putU32(records, fifths);
        records.insert(records.end(), text.begin(), text.end());
        records.push_back(0);
    }
    Bytes b;
    fx::putU32(b, static_cast<uint32_t>(records.size() + 8));
    fx::putU32(b, static_cast<uint32_t>(lines.size()));
    b.insert(b.end(), records.begin(), records.end());
    fx::putU32(b, 0);
    return b;
}

// Each case runs wav2cau on the same a.wav. Exit code 0 means the stored lines are compared byte
// for byte; any other code means err must appear in stderr and no a.cau may exist.
struct CaptionCase {
    const char* name;
    std::string args;  // after "wav2cau a.wav"
    std::string file;  // cap.txt, when the case reads one
    int code;
    Lines lines;      // the stored lines when the code is 0
    const char* err;  // in stderr otherwise
};

std::string line(size_t n, char c) { return std::string(n, c); }

TEST(CliCaption, TextFilesAndTimesGiveTheseBytes) {
    fx::TempDir tmp;
    // Ten seconds: 8-bit mono at 1000 Hz.
    const Bytes data = fx::pattern(10000);
    // Ten seconds is 50 fifths, the span that --caption-fit shares out in the cases below.
    fx::writeFile(tmp / "a.wav", fx::pcmWav(data, 1, 1000, 8));
    // Text is read as UTF-8 unless a byte-order mark says UTF-16. A leading UTF-8 mark and one
    // final break are dropped. Only printable ASCII 32-126 is stored, up to 255 characters a line.
    // --ascii maps UTF-8 or Windows-1252 punctuation, accents and tabs to ASCII, and still refuses
    // what it cannot map.
    const std::string file = "--caption-file cap.txt";
    const CaptionCase cases[] = {
        {"defaults",
         "--caption $'Who\\'s there?\\nOnly the wind.'",
         "",
         0,
         {{10, "Who's there?"}, {14, "Only the wind."}},
         ""},
        {"accented letter refused",
         "--caption $'caf\\xc3\\xa9'",
         "",
         1,
         {},
         "--caption: line 1, column 4: U+00E9 \"\xc3\xa9\" is not printable ASCII (32-126); "
         "--ascii replaces it"},
        {"tab refused", file, "ok\n\tb", 1, {}, "cap.txt: line 2, column 1: a tab"},
        {"control byte refused", file, "a\x01", 1, {}, "line 1, column 2: control character 0x01"},
        {"Windows-1252 byte refused", file, "\x93Hi\x94", 1, {}, "byte 0x93 (not UTF-8)"},
        {"255 characters fit", file, line(255, 'x'), 0, {{10, line(255, 'x')}}, ""},
        {"256 characters refused",
         file,
         "ok\n" + line(256, 'x'),
         1,
         {},
         "cap.txt: line 2, column 256: the line is longer than 255"},
        {"UTF-8 byte-order mark dropped", file, "\xEF\xBB\xBFHi", 0, {{10, "Hi"}}, ""},
        {"UTF-16 little-endian",
         file,
         std::string("\xFF\xFEH\0i\0\r\0\n\0Y\0o\0", 14),
         0,
         {{10, "Hi"}, {14, "Yo"}},
         ""},
        {"UTF-16 big-endian with --ascii",
         file + " --ascii",
         std::string("\xFE\xFF\x20\x1C\0H\0i\x20\x1D", 10),
         0,
         {{10, "\"Hi\""}},
         ""},
        {"UTF-16 cut in half", file, std::string("\xFF\xFEH\0i", 5), 1, {}, "odd number"},
        {"final break dropped", file, "Hi\r\n", 0, {{10, "Hi"}}, ""},
        {"only one final break dropped", file, "Hi\n\n", 0, {{10, "Hi"}, {14, ""}}, ""},
        {"--ascii on UTF-8",
         file + " --ascii",
         "\xe2\x80\x9cWho\xe2\x80\x99s\xe2\x80\x9d \xe2\x80\x94 Ren\xc3\xa9\xe2\x80\xa6\tend",
         0,
         {{10, "\"Who's\" -- Rene... end"}},
         ""},
        {"--ascii on Windows-1252",
         file + " --ascii",
         "\x93Hi\x94 \x85 \xC6",
         0,
         {{10, "\"Hi\" ... AE"}},
         ""},
        {"--ascii keeps the rule for what it cannot map",
         file + " --ascii",
         "5 \xe2\x82\xac",
         1,
         {},
         "line 1, column 3: U+20AC"},
        {"--caption-times",
         "--caption $'A\\nB\\nC' --caption-times 1.5,3,0.3",
         "",
         0,
         {{8, "A"}, {15, "B"}, {2, "C"}},
         ""},
        {"--caption-times too few",
         "--caption $'A\\nB' --caption-times 1",
         "",
         2,
         {},
         "1 time for 2 caption lines"},
        {"--caption-times not a number",
         "--caption A --caption-times 1e3",
         "",
         2,
         {},
         "\"1e3\" is not a time"},
        {"--caption-times of no time",
         "--caption A --caption-times 0.05",
         "",
         2,
         {},
         "rounds to no time"},
        {"--caption-times without a caption", "--caption-times 1", "", 2, {}, "need a caption"},
        {"--caption-fit by characters",
         "--caption $'Hello there\\nBye' --caption-fit",
         "",
         0,
         {{39, "Hello there"}, {11, "Bye"}},
         ""},
        {"--caption-fit gives a second at least",
         "--caption $'A\\nabcdefghijklmnopqrst' --caption-fit",
         "",
         0,
         {{5, "A"}, {48, "abcdefghijklmnopqrst"}},
         ""},
        {"both timing options", "--caption A --caption-fit --caption-times 1", "", 2, {}, ""},
    };
    // a.cau is removed first so that a file left by an earlier passing case cannot satisfy a later
    // check. cap.txt is rewritten for every case, used or not.
    for (const CaptionCase& c : cases) {
        std::filesystem::remove(tmp / "a.cau");
        fx::writeText(tmp / "cap.txt", c.file);
        RunResult r = packwright(tmp, "wav2cau a.wav " + c.args);
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.err)) << c.name << "\n" << r.err;
        if (c.code != 0) {
            EXPECT_FALSE(std::filesystem::exists(tmp / "a.cau")) << c.name;
            continue;
        }
        const Bytes cau = fx::readFile(tmp / "a.cau");
        const Bytes block = captionBlock(c.lines);
        // The file is the 36-byte header, then the caption block, then the WAV's sample bytes
        // unchanged.
        ASSERT_EQ(cau.size(), 36 + block.size() + data.size()) << c.name;
        // Offset 8 holds the header size H and offset 32 the caption offset, 36 in every case
        // here.
        EXPECT_EQ(fx::u32At(cau, 8), 36 + block.size()) << c.name;
        EXPECT_EQ(fx::u32At(cau, 32), 36u) << c.name;
        EXPECT_EQ(Bytes(cau.begin() + 36, cau.begin() + 36 + block.size()), block) << c.name;
        EXPECT_EQ(Bytes(cau.end() - data.size(), cau.end()), data) << c.name;
    }
}

TEST(CliCaption, StdinInAndStdoutOut) {
    fx::TempDir tmp;
    const Bytes data = fx::pattern(8);
    fx::writeFile(tmp / "a.wav", fx::pcmWav(data));
    // A UTF-16 little-endian caption ("Hi" and one break) comes from stdin and the .cau goes to
    // stdout. The directory listing afterwards shows that neither a.cau nor a file named "-" was
    // created.
    fx::writeText(tmp / "cap.txt", std::string("\xFF\xFEH\0i\0\n\0", 8));
    RunResult r = fx::shell(tmp, std::string("{ ") + PACKWRIGHT_BIN +
                                     " wav2cau a.wav --caption-file - -o - < cap.txt; }");
    EXPECT_EQ(r.code, 0) << r.err;
    const Bytes block = captionBlock({{10, "Hi"}});
    ASSERT_EQ(r.out.size(), 36 + block.size() + data.size());
    EXPECT_EQ(r.out.substr(0, 4), "WBOR");
    EXPECT_EQ(r.out.substr(36, block.size()), std::string(block.begin(), block.end()));
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"a.wav", "cap.txt"}));

    // A WAV that does not convert writes nothing to stdout.
    fx::writeFile(tmp / "b.wav", fx::pattern(50));
    r = packwright(tmp, "wav2cau b.wav -o -");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
}

// info lists each line's span from the stored fifths, 10 for the first line and then 14 for each
// later one. It reports problems on stderr without failing: the 0xE9 byte at column 4, the
// 300-character line at column 256 (the first past the limit), and 2.0 + 2.8 + 2.8 = 7.6 s of
// captions against 2 s of sound.
TEST(CliCaption, InfoReportsWhatTheGameCannotShow) {
    fx::TempDir tmp;
    const std::string tooLong(300, 'x');
    // Two seconds of sound under 2.0 + 2.8 s of captions stored as they came.
    const Bytes cau =
        fx::cauFile(fx::pcmHeader(1, 8, 1000), fx::pattern(2000), "Fine\r\ncaf\xe9\r\n" + tooLong);
    fx::writeFile(tmp / "a.cau", cau);
    RunResult r = packwright(tmp, "info a.cau");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "       0.0 -    2.0 s  Fine\n       2.0 -    4.8 s  caf"))
        << r.out;
    EXPECT_TRUE(contains(r.err, "caption line 2, column 4: byte 0xE9 (not UTF-8)")) << r.err;
    EXPECT_TRUE(contains(r.err, "caption line 3, column 256: the line is longer")) << r.err;
    EXPECT_TRUE(contains(r.err, "the captions last 7.6 s, longer than the sound's 2.000 s"))
        << r.err;
    // The JSON form carries the same spans as numbers.
    EXPECT_TRUE(contains(packwright(tmp, "info --json a.cau").out, "\"start\":2.0,\"end\":4.8"));
}

// add applies the same caption rules as wav2cau. With --ascii the tab becomes a space and 1.5 s
// becomes 8 fifths, and the result is read back through extract to stdout.
TEST(CliCaption, AddTakesTheSameRulesAndTimes) {
    fx::TempDir tmp;
    const Bytes data = fx::pattern(8);
    fx::writeFile(tmp / "talk.wav", fx::pcmWav(data));
    fx::writeFile(tmp / "s.tpa", fx::tpaArchive(fx::threeSounds()));
    const Bytes before = fx::readFile(tmp / "s.tpa");

    RunResult r = packwright(tmp, "add s.tpa talk.wav --caption $'a\\tb'");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "--caption: line 1, column 2: a tab")) << r.err;
    // The archive is compared with the bytes read before, so a refused add must leave it
    // untouched.
    EXPECT_EQ(fx::readFile(tmp / "s.tpa"), before);

    r = packwright(tmp, "add s.tpa talk.wav --caption $'a\\tb' --ascii --caption-times 1.5");
    ASSERT_EQ(r.code, 0) << r.err;
    r = packwright(tmp, "extract s.tpa talk -o -");
    const Bytes block = captionBlock({{8, "a b"}});
    ASSERT_EQ(r.out.size(), 36 + block.size() + data.size()) << r.err;
    EXPECT_EQ(r.out.substr(36, block.size()), std::string(block.begin(), block.end()));
}

}  // namespace
