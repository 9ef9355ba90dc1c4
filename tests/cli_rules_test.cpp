// What the command line refuses or warns about so that the game finds and
// plays a sound, and so that no input is overwritten by its own output.
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "fixtures.h"
#include "run_cli.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

// Each case names as output a file that is one of its inputs: by the same path, by a "./" path, or
// through a hard link. Each run must fail, say "itself", and leave the input's bytes as they were.
TEST(CliRules, OutputThatIsAnInputIsRefused) {
    fx::TempDir tmp;
    const Bytes wav = fx::pcmWav(fx::pattern(8));
    const Bytes cau = fx::cauFile(fx::pcmHeader(), fx::pattern(8));
    fx::writeFile(tmp / "x.wav", wav);
    fx::writeFile(tmp / "a.cau", cau);
    // A hard link is the same file under another name, so a check of paths alone would not catch
    // it.
    std::filesystem::create_hard_link(tmp / "x.wav", tmp / "link.wav");
    std::filesystem::create_hard_link(tmp / "a.cau", tmp / "link.cau");
    std::filesystem::create_directory(tmp / "d");
    fx::writeFile(tmp / "d/y.wav", wav);
    // In d, y.cau is y.wav itself, so dir2caus writing y.cau would overwrite its own input.
    std::filesystem::create_hard_link(tmp / "d/y.wav", tmp / "d/y.cau");
    // The archive is named missing.cau. With --placeholder and -o ., the placeholder would be
    // written over the archive being read.
    fx::writeFile(tmp / "missing.cau", fx::tpaArchive(fx::threeSounds()));
    const Bytes archive = fx::readFile(tmp / "missing.cau");

    const std::tuple<const char*, const char*, const Bytes*> cases[] = {
        {"wav2cau x.wav -o x.wav", "x.wav", &wav},
        {"wav2cau x.wav -o ./x.wav", "x.wav", &wav},
        {"wav2cau x.wav -o link.wav", "x.wav", &wav},
        {"cau2wav a.cau -o a.cau", "a.cau", &cau},
        {"cau2wav a.cau -o link.cau", "a.cau", &cau},
        {"dir2caus d", "d/y.wav", &wav},
        {"extract missing.cau -o . --force --placeholder", "missing.cau", &archive},
    };
    for (const auto& [args, input, bytes] : cases) {
        RunResult r = packwright(tmp, args);
        EXPECT_EQ(r.code, 1) << args << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "itself")) << args << "\n" << r.err;
        EXPECT_EQ(fx::readFile(tmp / input), *bytes) << args;
    }
}

TEST(CliRules, DashOutputWritesStdout) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "a.cau", fx::cauFile(fx::pcmHeader(), fx::pattern(8)));
    fx::writeFile(tmp / "x.wav", fx::pcmWav(fx::pattern(4096)));
    // Each pair is the same command once with -o - and once with a file.
    const std::pair<const char*, const char*> cases[] = {
        {"cau2wav a.cau -o -", "cau2wav a.cau -o file.out"},
        {"adpcm x.wav -o -", "adpcm x.wav -o file.out"},
        {"wav2cau x.wav --caption Hi -o -", "wav2cau x.wav --caption Hi -o file.out"},
    };
    for (const auto& [toStdout, toFile] : cases) {
        RunResult piped = packwright(tmp, toStdout);
        // The file run comes after the piped one, so file.out cannot exist during the piped run.
        ASSERT_EQ(packwright(tmp, toFile).code, 0) << toFile;
        EXPECT_EQ(piped.code, 0) << toStdout << "\n" << piped.err;
        // The bytes sent to stdout must equal those written to the file.
        EXPECT_EQ(piped.out, fx::readText(tmp / "file.out")) << toStdout;
        std::filesystem::remove(tmp / "file.out");
    }
    // No file named "-" may be left behind.
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"a.cau", "x.wav"}));
}

TEST(CliRules, SoundsTheGamePlaysSilent) {
    fx::TempDir tmp;
    // Each WAV is written with the warning expected for it: a rate outside 100 to 100000 Hz, or 3
    // bytes of sound.
    const std::tuple<const char*, Bytes, const char*> wavs[] = {
        {"slow.wav", fx::pcmWav(fx::pattern(8), 1, 99, 8),
         "99 Hz; the game plays 100 to 100000 Hz"},
        {"fast.wav", fx::pcmWav(fx::pattern(8), 1, 100001, 8), "100001 Hz"},
        {"short.wav", fx::pcmWav(fx::pattern(3), 1, 22050, 8), "3 bytes of sound"},
    };
    for (const auto& [name, bytes, warning] : wavs) {
        fx::writeFile(tmp / name, bytes);
        RunResult r = packwright(tmp, std::string("wav2cau ") + name);
        // A warning leaves the exit code 0 and the CAU written.
        EXPECT_EQ(r.code, 0) << name;  // still written: the warning is the message
        EXPECT_TRUE(contains(r.err, std::string("warning: ") + name + ": " + warning)) << r.err;
    }
    // 100 Hz is inside the range and 4 bytes is enough, so no warning is printed.
    fx::writeFile(tmp / "ok.wav", fx::pcmWav(fx::pattern(4), 1, 100, 8));
    EXPECT_EQ(packwright(tmp, "wav2cau ok.wav").err, "");

    fx::writeFile(tmp / "a.tpa",
                  fx::tpaArchive({{"slow", fx::cauFile(fx::pcmHeader(1, 8, 99), fx::pattern(8))},
                                  {"short", fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(3))},
                                  {"door", fx::cauFile(fx::pcmHeader(), fx::pattern(4))}}));
    // The same faults inside an archive are problems for verify, so it exits 1 and counts two.
    RunResult r = packwright(tmp, "verify a.tpa");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "bad-rate: entry 1: 99 Hz")) << r.err;
    EXPECT_TRUE(contains(r.err, "short-sound: entry 2: 3 bytes")) << r.err;
    EXPECT_TRUE(contains(r.out, "2 problems")) << r.out;
}

}  // namespace

namespace {

// A listing that names what the archive lacks is stale: said, but the archive
// still verifies, since the game never reads the listing.
TEST(CliRules, VerifyWarnsOfListedNamesWithNoEntry) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "a.tpa",
                  fx::tpaArchive({{"door", fx::cauFile(fx::pcmHeader(), fx::pattern(4))}}));
    // The listing holds door, which the archive has; a name with an ESC byte, which it lacks; and
    // a bare id line, which no entry carries.
    fx::writeText(tmp / "a_SampleIDs.txt",
                  "INGAME SAMPLE: door\r\nINGAME SAMPLE: gh\x1b"
                  "ost\r\n0x0BADF00D\r\n");
    RunResult r = packwright(tmp, "verify a.tpa");
    EXPECT_EQ(r.code, 0) << r.err;
    // The ESC byte is echoed escaped as \x1b.
    EXPECT_TRUE(contains(r.err, "warning: a_SampleIDs.txt: listed name \"gh\\x1bost\"")) << r.err;
    // A line written as a bare id is reported by that id.
    EXPECT_TRUE(contains(r.err, "(sample id 0BADF00D) is in no entry")) << r.err;
    // door has an entry, so nothing is said about it.
    EXPECT_FALSE(contains(r.err, "door")) << r.err;
    EXPECT_TRUE(contains(r.out, "a.tpa: no problems")) << r.out;
}

}  // namespace
