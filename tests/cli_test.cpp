// Runs build/packwright as a user would, on scratch folders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "archive_fixture.h"
#include "fixtures.h"
#include "placeholder.h"
#include "run_cli.h"
#include "sample_id.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::quote;
using fx::RunResult;
using fx::shell;

namespace {

// Offset 16 is the format chunk's size field: 12 bytes of RIFF header plus the 4-byte "fmt " tag
// come before it.
Bytes oddWav() {
    Bytes b = fx::pcmWav(fx::pattern(4));
    b[16] = 18;  // an 18-byte format chunk
    return b;
}

// The 18-byte size runs the format chunk into the data chunk's header.
const char* kBrokenText =
    "odd.wav: a broken WAV file (no data chunk); the game plays 8- or 16-bit PCM or IMA ADPCM, "
    "mono or stereo; export it again from the editor";

TEST(Cli, HelpVersionAndUsageErrors) {
    fx::TempDir tmp;
    // Each row gives the arguments, the expected exit code, and text expected in stdout or stderr.
    // Usage errors exit with 2.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"--version", 0, "1.0.1.2"},
        {"--help", 0, "pack"},
        {"wav2cau --help", 0, "--caption-file"},
        {"dir2caus --help", 0, "doorwav -> doorcau"},
        {"pack --help", 0, "--placeholder"},
        {"", 2, ""},
        {"frobnicate", 2, ""},
        {"wav2cau", 2, ""},
        {"wav2cau --bogus a.wav", 2, ""},
        {"wav2cau --caption x --caption-file y a.wav", 2, ""},
        {"wav2cau -o x.cau a.wav b.wav", 2, ""},
        {"pack .", 2, ""},
        {"pack . out/", 2, "file name"},
    };
    for (const auto& [args, code, text] : cases) {
        RunResult r = packwright(tmp, args);
        EXPECT_EQ(r.code, code) << args << "\n" << r.err;
        // Help may go to either stream, so both streams are searched.
        EXPECT_TRUE(contains(r.out + r.err, text)) << args;
    }
}

TEST(Cli, Wav2CauWritesBesideOrAtOutput) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "door.wav", fx::pcmWav(fx::pattern(10)));
    fx::writeFile(tmp / "bang.WAV", fx::imaWav(fx::pattern(1028), 2049));
    // The 46-byte result shows that this 500-byte file is overwritten, not kept or appended to.
    fx::writeFile(tmp / "door.cau", fx::pattern(500));  // replaced
    RunResult r = packwright(tmp, "wav2cau door.wav bang.WAV");
    EXPECT_EQ(r.code, 0) << r.err;
    // The upper-case .WAV extension still maps to bang.cau.
    EXPECT_TRUE(contains(r.out, "door.wav -> door.cau"));
    EXPECT_EQ(fx::readFile(tmp / "door.cau").size(), 46u);
    // bang.cau carries 36 bytes beyond its 1028 sample bytes. door.cau's 46 bytes are those same
    // 36 plus its 10.
    EXPECT_EQ(fx::readFile(tmp / "bang.cau").size(), 36u + 1028);

    std::filesystem::create_directory(tmp / "out");
    // -q leaves stdout empty, and -o writes under a new name into a folder that already exists.
    r = packwright(tmp, "-q wav2cau door.wav -o out/x.cau --caption 'Hi'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The caption adds 19 bytes over the 46 of the uncaptioned door.cau.
    EXPECT_EQ(fx::readFile(tmp / "out" / "x.cau").size(), 55u + 10);
}

TEST(Cli, CaptionFileLineBreaksAreNormalised) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "a.wav", fx::pcmWav(fx::pattern(4)));
    fx::writeText(tmp / "cap.txt", "Hi\nYo");  // an LF-only file
    RunResult r = packwright(tmp, "wav2cau a.wav --caption-file cap.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    Bytes cau = fx::readFile(tmp / "a.cau");
    EXPECT_EQ(fx::u32At(cau, 8), 62u);  // as for Hi CR LF Yo
    // A caption file that cannot be read fails the command with exit 1 and names the file.
    r = packwright(tmp, "wav2cau a.wav --caption-file absent.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "absent.txt"));
}

TEST(Cli, Wav2CauRejectionsNameTheFileAndKeepTheOldCau) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "bad.wav", fx::imaWav(fx::pattern(512), 1017, 512));
    fx::writeFile(tmp / "odd.wav", oddWav());
    std::filesystem::create_directory(tmp / "dir.wav");
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"--exact bad.wav", "bad.cau",
         "bad.wav: IMA ADPCM in blocks of 512 bytes, mono; the game plays IMA ADPCM in blocks of "
         "1028 bytes (mono) or 2056 (stereo); drop --exact to convert it"},
        {"odd.wav", "odd.cau", kBrokenText},
        {"dir.wav", "dir.cau", "is a folder"},
        {"gone.wav", "gone.cau", "No such file"},
    };
    for (const auto& [wav, cau, text] : cases) {
        // A 3-byte CAU is written first, and each failure must leave it untouched.
        fx::writeFile(tmp / cau, fx::pattern(3));
        RunResult r = packwright(tmp, std::string("wav2cau ") + wav);
        EXPECT_EQ(r.code, 1) << wav;
        // The WAV's name is rebuilt from the CAU's: "bad.cau" keeps "bad." and gains "wav".
        EXPECT_TRUE(contains(r.err, std::string(cau, std::strlen(cau) - 3) + "wav")) << r.err;
        EXPECT_TRUE(contains(r.err, text)) << r.err;
        EXPECT_EQ(fx::readFile(tmp / cau), fx::pattern(3)) << wav;
    }
    // An unreadable file is never blamed on its format.
    EXPECT_FALSE(contains(packwright(tmp, "wav2cau gone.wav").err, "Incorrect"));
}

TEST(Cli, Dir2CausSummaryAndSkippedFiles) {
    fx::TempDir tmp;
    std::filesystem::create_directory(tmp / "snd");
    fx::writeFile(tmp / "snd" / "door.wav", fx::pcmWav(fx::pattern(10)));
    fx::writeFile(tmp / "snd" / "bang.WAV", fx::imaWav(fx::pattern(1028), 2049));
    // doorwav has no dot, yet it ends in "wav" and is converted to doorcau, as the dir2caus help
    // text shows.
    fx::writeFile(tmp / "snd" / "doorwav", fx::pcmWav(fx::pattern(10)));
    RunResult r = packwright(tmp, "dir2caus snd");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress line when stderr is not a terminal
    EXPECT_TRUE(contains(r.out, "3 converted, 0 skipped, 0 failed")) << r.out;
    EXPECT_TRUE(std::filesystem::exists(tmp / "snd" / "doorcau"));

    fx::writeFile(tmp / "snd" / "odd.wav", oddWav());
    std::filesystem::create_directory(tmp / "snd" / "sub.wav");
    // The trailing slash is accepted. The second run reports three converted, with odd.wav and the
    // folder sub.wav making up the one skipped and one failed. Any failure makes the exit code 1.
    r = packwright(tmp, "dir2caus snd/");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out, "3 converted, 1 skipped, 1 failed")) << r.out;
    EXPECT_TRUE(contains(r.err, kBrokenText)) << r.err;
    EXPECT_TRUE(contains(r.err, "sub.wav")) << r.err;
    // A failed conversion writes no CAU.
    EXPECT_FALSE(std::filesystem::exists(tmp / "snd" / "odd.cau"));

    // A missing folder exits with 1 and is named in the error.
    r = packwright(tmp, "dir2caus nowhere");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "nowhere"));
}

struct PackDir {
    fx::TempDir tmp;
    // Each file gets the next seed, so sizes (4 + seed bytes) and contents differ between files.
    // The comma operator bumps the seed inside the loop's single statement.
    PackDir(std::initializer_list<const char*> names) {
        std::filesystem::create_directory(tmp / "snd");
        uint8_t seed = 1;
        for (const char* n : names)
            fx::writeFile(tmp / "snd" / n,
                          fx::cauFile(fx::pcmHeader(), fx::pattern(4 + seed, seed))),
                ++seed;
    }
    // Paths given to this operator resolve inside snd.
    std::filesystem::path operator/(const std::string& n) const { return tmp / "snd" / n; }
};

TEST(Cli, PackTakesNamesInFoldedOrder) {
    PackDir d({"zeta.cau", "Alpha.CAU", "beta.cau", "_x.cau"});
    RunResult r = packwright(d.tmp, "pack snd sounds.tpa --placeholder " PLACEHOLDER_CAU);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "4 sounds")) << r.out;
    // Names sort case-folded to upper case, where "_" (0x5F) comes after "Z" (0x5A), so _x is
    // last. The listing drops the extension and ends lines with CRLF.
    EXPECT_EQ(fx::readText(d / "sounds_SampleIDs.txt"),
              "INGAME SAMPLE: Alpha\r\nINGAME SAMPLE: beta\r\nINGAME SAMPLE: zeta\r\n"
              "INGAME SAMPLE: _x\r\n");
    Bytes t = fx::readFile(d / "sounds.tpa");
    // The identifier at offset 80 is computed from the lower-cased name.
    EXPECT_EQ(fx::u32At(t, 80), pw::computeSampleId("alpha"));
    // The u32 at offset 16 holds the archive's total size.
    EXPECT_EQ(fx::u32At(t, 16), t.size());
}

TEST(Cli, PackUsesTheMissingCauBesideTheProgram) {
    PackDir d({"a.cau", "b.cau", "c.cau"});
    // Without --placeholder, pack still succeeds and prints nothing on stderr.
    RunResult r = packwright(d.tmp, "pack snd x.tpa");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Bytes t = fx::readFile(d / "x.tpa");
    const auto& img = pw::placeholderImage();
    // The placeholder image's first 36 bytes must land at offset 44.
    EXPECT_TRUE(std::equal(img.begin(), img.begin() + 36, t.begin() + 44));
}

// An add-on archive may hold a single sound; a folder with none packs nothing.
TEST(Cli, PackWithNoFilesChangesNothing) {
    PackDir d({});
    fx::writeFile(d / "x.tpa", fx::pattern(5));
    RunResult r = packwright(d.tmp, "pack snd x.tpa");
    // Exit 1 with nothing packed, and neither the old x.tpa nor a listing is touched.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "pack: nothing to pack: found 0 CAU files")) << r.err;
    // The window's outcome texts are the window's; the command line has its own.
    EXPECT_FALSE(contains(r.err, "canceled")) << r.err;
    EXPECT_EQ(fx::readFile(d / "x.tpa"), fx::pattern(5));
    EXPECT_FALSE(std::filesystem::exists(d / "x_SampleIDs.txt"));
}

TEST(Cli, FullDiskLeavesThePreviousFilesAndNoTemporary) {
    PackDir d({"a.cau", "b.cau", "c.cau"});
    fx::writeFile(d / "x.tpa", fx::pattern(5));
    fx::writeFile(d / "big.wav", fx::pcmWav(fx::pattern(200000)));
    const Bytes bigCau = fx::cauFile(fx::pcmHeader(), fx::pattern(6));
    fx::writeFile(d / "big.cau", bigCau);
    // 64 KiB per file at most; a write past it fails instead of killing the process.
    const std::string limit = "trap '' XFSZ; ulimit -f 64;";
    const std::pair<const char*, const char*> cases[] = {
        {"pack snd x.tpa", "x.tpa"},
        {"wav2cau snd/big.wav", "big.cau"},
    };
    for (const auto& [args, target] : cases) {
        // The target's bytes are saved before the run so they can be compared after the failure.
        Bytes before = fx::readFile(d / target);
        RunResult r = packwright(d.tmp, args, limit);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_TRUE(contains(r.err, target)) << r.err;
        // A failed write must leave the previous file exactly as it was.
        EXPECT_EQ(fx::readFile(d / target), before) << args;
    }
    std::vector<std::string> names;
    // Only the files made above may remain, so no temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(d.tmp.path / "snd"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"a.cau", "b.cau", "big.cau", "big.wav", "c.cau", "x.tpa"}));
}

}  // namespace

namespace {

TEST(Cli, ProgressShowsOnlyOnATerminal) {
    fx::TempDir tmp;
    std::filesystem::create_directory(tmp / "snd");
    for (int i = 0; i < 5; ++i)
        fx::writeFile(tmp / "snd" / ("s" + std::to_string(i) + ".wav"), fx::pcmWav(fx::pattern(8)));
    // Three blocks of IMA ADPCM, so the count is not just 1/1.
    fx::writeFile(tmp / "long.wav", fx::pcmWav(fx::pattern(3 * 2049 * 4), 2));
    std::filesystem::create_directory(tmp / "big");
    // The same file inside a folder shows that dir2caus reports progress within a single file too.
    fx::writeFile(tmp / "big" / "long.wav", fx::pcmWav(fx::pattern(3 * 2049 * 4), 2));
    const std::pair<const char*, const char*> cases[] = {
        {"dir2caus snd", "snd: 100% (5 of 5 files)"},
        // Inside a long file of a folder too.
        {"dir2caus --adpcm big", "big/long.wav: 33% (1 of 3 blocks)"},
        {"adpcm long.wav -o ima.wav", "long.wav: 33% (1 of 3 blocks)"},
        {"wav2cau --adpcm long.wav -o ima.cau", "long.wav: 100% (3 of 3 blocks)"},
    };
    for (const auto& [args, shown] : cases) {
        // script(1) gives the run a terminal for its output streams.
        const std::string run = std::string(PACKWRIGHT_BIN) + " ";
        // script copies everything written to the terminal, stderr included, to its own stdout, so
        // progress lands in tty.out.
        RunResult tty = shell(tmp, "script -qec " + quote(run + args) + " /dev/null");
        EXPECT_EQ(tty.code, 0) << args << "\n" << tty.out;
        EXPECT_TRUE(contains(tty.out, shown)) << args << "\n" << tty.out;
        // -q must hide progress even on a terminal.
        RunResult quiet = shell(tmp, "script -qec " + quote(run + "-q " + args) + " /dev/null");
        EXPECT_FALSE(contains(quiet.out, shown)) << args << "\n" << quiet.out;
        // Without a terminal, stderr must stay free of progress.
        RunResult piped = packwright(tmp, args);
        EXPECT_FALSE(contains(piped.err, shown)) << args << "\n" << piped.err;
    }
}

}  // namespace
