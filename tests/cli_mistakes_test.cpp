// The mistakes of a first day, run as a user makes them: each must say what
// went wrong and what to do, in words, with the right exit code, and leave
// nothing changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "build_info.h"
#include "fixtures.h"
#include "run_cli.h"
#include "sample_names.h"

using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

// The id of a name, as the hex text the CLI prints.
std::string idOf(const std::string& name) { return pw::sampleIdHex(pw::computeSampleId(name)); }

// x.wav, and in s/: door.wav, door.cau, demo.tpa and its listing.
void makeFolder(const fx::TempDir& tmp) {
    fx::writeFile(tmp / "x.wav", fx::pcmWav(fx::pattern(4000), 1));
    std::filesystem::create_directories(tmp / "s");
    fx::writeFile(tmp / "s/door.wav", fx::pcmWav(fx::pattern(4000, 3), 1));
    // wav2cau writes s/door.cau beside the WAV, and -q keeps the setup quiet.
    ASSERT_EQ(packwright(tmp, "-q wav2cau s/door.wav").code, 0);
    // The archive and its listing land inside s/.
    ASSERT_EQ(packwright(tmp, "-q pack s demo.tpa").code, 0);
}

// One command line and what it must print: the exit code, strings that must appear in stdout or
// stderr, and strings that must not.
struct Mistake {
    const char* args;
    int code;
    std::vector<std::string> says;  // each on stderr, or stdout for a success
    // Defaulted so that cases can leave it out.
    std::vector<std::string> never = {};
};

// Runs the cases in order on the same folder. Both streams are searched together, so a message may
// go to either. Only failing runs are checked to leave the tree unchanged.
void expectAll(const fx::TempDir& tmp, const std::vector<Mistake>& mistakes) {
    for (const Mistake& m : mistakes) {
        const auto before = fx::snapshot(tmp.path);
        const RunResult r = packwright(tmp, m.args);
        EXPECT_EQ(r.code, m.code) << m.args << "\n" << r.err;
        const std::string shown = r.out + r.err;
        for (const std::string& s : m.says)
            EXPECT_TRUE(contains(shown, s)) << m.args << "\n" << shown;
        for (const std::string& s : m.never)
            EXPECT_FALSE(contains(shown, s)) << m.args << "\n" << shown;
        if (m.code != 0) {
            EXPECT_EQ(fx::snapshot(tmp.path), before) << m.args;
        }
    }
}

// As the cases show, a command line that cannot be parsed exits 2, a command that ran and failed
// exits 1, and success exits 0. frobnicate gets no suggestion at all.
TEST(Mistakes, TyposAndTheFormsOfHelp) {
    fx::TempDir tmp;
    makeFolder(tmp);
    expectAll(tmp,
              {
                  {"wavtocau x.wav", 2, {"unknown command \"wavtocau\"; did you mean wav2cau?"}},
                  {"Pack s t.tpa", 2, {"unknown command \"Pack\"; did you mean pack?"}},
                  {"-q extrct s/demo.tpa", 2, {"did you mean extract?"}},
                  {"x.wav",
                   2,
                   {"x.wav is a WAV file; the command comes first: packwright wav2cau x.wav"}},
                  {"s/demo.tpa", 2, {"packwright list s/demo.tpa"}},
                  {"frobnicate", 2, {"unknown command \"frobnicate\"", "--help"}, {"did you mean"}},
                  {"help", 0, {"wav2cau", "dir2caus", "names"}, {"subcommand is required"}},
                  {"help pack", 0, {"Usage:", "pack [OPTIONS] DIR [NAME]"}, {"is required"}},
                  {"help pakc", 2, {"did you mean pack?"}},
                  {"version", 0, {PW_VERSION_TEXT}},
                  {"-v", 0, {PW_VERSION_TEXT}},
              });
}

// Each file given to the wrong command is named with its actual kind and with the command or
// argument order that takes it. The cases that list `internals` also require that the text "format
// tag" never appears.
TEST(Mistakes, TheWrongKindOfFileIsNamedWithTheCommandThatTakesIt) {
    fx::TempDir tmp;
    makeFolder(tmp);
    fx::writeText(tmp / "notes.txt", "nothing a command reads\n");
    const char* internals = "format tag";
    expectAll(
        tmp,
        {
            {"add x.wav s/demo.tpa",
             1,
             {"x.wav is a WAV file, not a TPA archive; the archive comes first"},
             {internals}},
            {"add s/door.cau s/demo.tpa",
             1,
             {"s/door.cau is a CAU sound", "the archive comes first"}},
            {"verify s/door.cau", 1, {"s/door.cau is a CAU sound, not a TPA archive; use info"}},
            {"list s/door.wav", 1, {"is a WAV file, not a TPA archive; convert it with wav2cau"}},
            {"cau2wav x.wav", 1, {"x.wav is a WAV file, not a CAU sound; convert it with wav2cau"}},
            {"list s/demo_SampleIDs.txt", 1, {"is a listing", "--names"}, {internals}},
            {"extract s/demo_SampleIDs.txt -o out", 1, {"is a listing"}},
            {"remove s/door.wav door", 1, {"is a WAV file, not a TPA archive"}},
            {"pack s/demo.tpa folder",
             1,
             {"s/demo.tpa is a TPA archive, not a folder; the folder of CAU files comes first"},
             {"-o folder"}},
            {"pack nodir t.tpa", 1, {"the folder nodir does not exist"}},
            {"info s/demo.tpa",
             1,
             {"is a TPA archive, not a CAU sound or a WAV file; list, verify"}},
            {"wav2cau s/door.cau", 1, {"is a CAU sound, not a WAV file", "cau2wav"}},
            {"adpcm s/demo.tpa -o y.wav", 1, {"is a TPA archive, not a WAV file"}},
            // A file of no known kind is left to the reader's own words.
            {"info notes.txt", 1, {"neither a CAU sound nor a WAV file"}},
        });
}

// The path must appear once: after a system error, the message ends with the error text, not with
// the path again.
TEST(Mistakes, MessagesNameTheFileOnceAndTheMissingFolder) {
    fx::TempDir tmp;
    makeFolder(tmp);
    // A missing folder in an output path gets this message, with its trailing slash and hint; a
    // missing input folder gets the shorter message below.
    const char* noFolder = "the folder nodir/ does not exist; make it first";
    expectAll(tmp, {
                       {"wav2cau nosuch.wav",
                        1,
                        {"nosuch.wav: not converted: No such file or directory"},
                        {"nosuch.wav: not converted: nosuch.wav"}},
                       {"adpcm nosuch.wav -o y.wav", 1, {"nosuch.wav: not encoded: No such file"}},
                       {"wav2cau x.wav -o nodir/x.cau", 1, {noFolder}},
                       {"adpcm x.wav -o nodir/y.wav", 1, {noFolder}},
                       {"cau2wav s/door.cau -o nodir/d.wav", 1, {noFolder}},
                       {"pack s -o nodir/x.tpa", 1, {noFolder}},
                       {"pack nodir x.tpa", 1, {"the folder nodir does not exist"}},
                       // Counts take their plural.
                       {"list s/demo.tpa", 0, {"2 identifiers, 2 sounds"}},
                   });
    // s holds one CAU file, door.cau, so the summary uses the singular.
    const RunResult r = packwright(tmp, "pack s one.tpa");
    EXPECT_TRUE(contains(r.out, "s/one.tpa: 1 sound, ")) << r.out;
}

// For a name with non-ASCII bytes, hash shows both the UTF-8 id and the Windows-1252 id, and add
// and rename warn with both. ASCII names get neither.
TEST(Mistakes, NamesOutsideAsciiAreWarnedAndHashedBothWays) {
    fx::TempDir tmp;
    makeFolder(tmp);
    fx::writeFile(tmp / "T\xC3\xBCre.wav", fx::pcmWav(fx::pattern(4000, 5), 1));
    // "Türe" as UTF-8 and as Windows-1252 bytes.
    const std::string utf8 = idOf("T\xC3\xBCre"), ansi = idOf("T\xFCre");
    expectAll(tmp, {
                       {"hash T\xC3\xBCre", 0, {utf8 + "  T\xC3\xBCre", "Windows-1252: " + ansi}},
                       {"hash Door", 0, {"Door"}, {"Windows-1252"}},
                   });
    // The archive comes first, then the file to add.
    RunResult r = packwright(tmp, "add s/demo.tpa T\xC3\xBCre.wav");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "holds letters outside ASCII; its id " + utf8)) << r.err;
    EXPECT_TRUE(contains(r.err, "(Windows-1252: " + ansi + ")")) << r.err;
    r = packwright(tmp, "rename s/demo.tpa door D\xC3\xB6r");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "rename: \"D\xC3\xB6r\" holds letters outside ASCII")) << r.err;
    // Renaming back to an ASCII name gives no warning.
    r = packwright(tmp, "rename s/demo.tpa D\xC3\xB6r door");
    EXPECT_FALSE(contains(r.err, "outside ASCII")) << r.err;
}

// dir2caus rebuilds each CAU file in s. Without --keep-captions it drops a caption and says how
// many lines were dropped.
TEST(Mistakes, DirToCausNamesTheCaptionsItReplacesAndCanKeepThem) {
    fx::TempDir tmp;
    makeFolder(tmp);
    fx::writeText(tmp / "cap.txt", "Who?\nMe.");
    // Gives door.cau two caption lines, at times 1.5 and 3.
    ASSERT_EQ(
        packwright(tmp, "-q wav2cau s/door.wav --caption-file cap.txt --caption-times 1.5,3").code,
        0);
    RunResult r = packwright(tmp, "dir2caus s");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err,
                         "s/door.cau: replaced by one without its 2 caption lines "
                         "(--keep-captions carries them over)"))
        << r.err;
    EXPECT_TRUE(contains(packwright(tmp, "info s/door.cau").out, "caption         none"));

    ASSERT_EQ(
        packwright(tmp, "-q wav2cau s/door.wav --caption-file cap.txt --caption-times 1.5,3").code,
        0);
    // Kept to show that carrying the captions over reproduces the same bytes.
    const fx::Bytes captioned = fx::readFile(tmp / "s/door.cau");
    r = packwright(tmp, "dir2caus --keep-captions s");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "s/door.cau: replaced; its 2 caption lines carried over")) << r.err;
    // The same lines and times: the same bytes as before.
    EXPECT_EQ(fx::readFile(tmp / "s/door.cau"), captioned);
    // Nothing said of a file without a caption.
    ASSERT_EQ(packwright(tmp, "-q dir2caus s").code, 0);
    r = packwright(tmp, "dir2caus s");
    EXPECT_FALSE(contains(r.err, "caption")) << r.err;
}

TEST(Mistakes, PackAndAddWarnOfCaptionLinesTheGameCannotShow) {
    fx::TempDir tmp;
    makeFolder(tmp);
    fx::writeFile(tmp / "s/voice.cau",
                  fx::cauFile(fx::pcmHeader(), fx::pattern(400, 5), "Who\x92s there?\r\nHello"));
    fx::writeFile(tmp / "talk.cau",
                  fx::cauFile(fx::pcmHeader(), fx::pattern(400, 6), "fine\r\n\tindented"));
    const char* unshowable = "the game shows only printable ASCII";
    // pack replaces s/demo.tpa and exits 0 despite the warning. door.cau has no caption and is not
    // named.
    RunResult r = packwright(tmp, "pack s demo.tpa");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "pack: s/voice.cau: caption line 1, column 4")) << r.err;
    EXPECT_TRUE(contains(r.err, unshowable)) << r.err;
    EXPECT_FALSE(contains(r.err, "door.cau")) << r.err;
    r = packwright(tmp, "add s/demo.tpa talk.cau");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "add: talk.cau: caption line 2, column 1")) << r.err;
    // verify says the same of the archive.
    r = packwright(tmp, "verify s/demo.tpa");
    EXPECT_TRUE(contains(r.out + r.err, "caption line 2, column 1")) << r.out << r.err;
}

// A repeat extract keeps every existing file and exits 0; the count reads in the singular for one
// file.
TEST(Mistakes, ExtractRunTwiceKeepsWhatIsThereAndSucceeds) {
    fx::TempDir tmp;
    makeFolder(tmp);
    ASSERT_EQ(packwright(tmp, "extract s/demo.tpa -o out").code, 0);
    const auto before = fx::snapshot(tmp / "out");
    const RunResult r = packwright(tmp, "extract s/demo.tpa -o out");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "all 1 file is there already and kept; --force writes them again"))
        << r.out;
    EXPECT_EQ(fx::snapshot(tmp / "out"), before);
}

// `info -` reads its input from stdin, and its messages then call the input stdin.
TEST(Mistakes, InfoReadsStdinAndListJsonGivesTheIdAsShown) {
    fx::TempDir tmp;
    makeFolder(tmp);
    struct Case {
        const char* input;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"s/door.cau", 0, "stdin: CAU sound, pcm"},
        {"x.wav", 0, "stdin: WAV file, converts as pcm"},
        {"s/demo.tpa", 1, "info: stdin is a TPA archive, not a CAU sound or a WAV file"},
    };
    for (const Case& c : cases) {
        // Run through the shell so that `<` feeds each file to the binary's stdin.
        const RunResult r =
            fx::shell(tmp, std::string("{ ") + PACKWRIGHT_BIN + " info - < " + c.input + "; }");
        EXPECT_EQ(r.code, c.code) << c.input << "\n" << r.err;
        EXPECT_TRUE(contains(r.out + r.err, c.says)) << c.input << "\n" << r.out << r.err;
    }
    // In --json the id appears twice: sampleId as a decimal number, and id as the hex text that
    // list prints.
    const RunResult r = packwright(tmp, "list s/demo.tpa --json");
    EXPECT_TRUE(contains(r.out, "\"sampleId\":" + std::to_string(pw::computeSampleId("door")) +
                                    ",\"id\":\"" + idOf("door") + "\""))
        << r.out;
}

}  // namespace
