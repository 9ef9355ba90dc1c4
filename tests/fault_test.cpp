// What users need when things go wrong: a full disk, a run killed halfway, and
// inputs that are not what they claim. Each must end with a clear message, the
// previous outputs intact and nothing stray left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <iterator>
#include <map>

#include "archive_fixture.h"
#include "fixtures.h"
#include "paths.h"
#include "run_cli.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::quote;
using fx::RunResult;
using fx::shell;
using fx::snapshot;

namespace {

TEST(Faults, FullDiskKeepsPreviousOutputs) {
    fx::TempDir tmp;
    std::filesystem::create_directory(tmp / "snd");
    for (const char* n : {"a.cau", "b.cau", "c.cau"})
        fx::writeFile(tmp / "snd" / n, fx::cauFile(fx::pcmHeader(), fx::pattern(100000)));
    fx::writeFile(tmp / "snd" / "x.tpa", fx::pattern(5));
    fx::writeFile(tmp / "snd" / "x_SampleIDs.txt", fx::pattern(6));
    fx::writeFile(tmp / "snd" / "big.wav", fx::pcmWav(fx::pattern(300000)));
    fx::writeFile(tmp / "snd" / "big.cau", fx::cauFile(fx::pcmHeader(), fx::pattern(7)));
    // The program ignores SIGXFSZ, so a write past the limit is an error, as on a full disk.
    const std::string limit = "ulimit -f 128;";
    for (const char* args : {"pack snd x.tpa", "dir2caus snd"}) {
        auto before = snapshot(tmp.path);
        RunResult r = packwright(tmp, args, limit);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(snapshot(tmp.path), before) << args;
    }
}

// What a stopped pack leaves under the archive's and the listing's names.
enum class Left { Old, NewArchive, New };

// The signals as a shell started with `trap '' INT TERM`, or nohup, hands
// them on: ignored, through every exec. The runs must not inherit that.
class HostileParentSignals {
public:
    HostileParentSignals() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (size_t i = 0; i < std::size(kIgnored); ++i) sigaction(kIgnored[i], &ignore, &was_[i]);
    }
    ~HostileParentSignals() {
        for (size_t i = 0; i < std::size(kIgnored); ++i) sigaction(kIgnored[i], &was_[i], nullptr);
    }
    HostileParentSignals(const HostileParentSignals&) = delete;
    HostileParentSignals& operator=(const HostileParentSignals&) = delete;

private:
    static constexpr int kIgnored[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction was_[std::size(kIgnored)] = {};
};

void writePackInputs(const fx::TempDir& tmp) {
    std::filesystem::create_directory(tmp / "snd");
    uint8_t seed = 1;
    for (const char* n : {"a.cau", "b.cau", "c.cau"})
        fx::writeFile(tmp / "snd" / n, fx::cauFile(fx::pcmHeader(), fx::pattern(3000, seed++)));
    fx::writeFile(tmp / "snd" / "x.tpa", fx::pattern(999));
    fx::writeText(tmp / "snd" / "x_SampleIDs.txt", "INGAME SAMPLE: old\r\n");
}

// Hidden files named as temporaries: removed from `files`, and counted.
int takeTemporaries(std::map<std::string, Bytes>& files) {
    int n = 0;
    for (auto it = files.begin(); it != files.end();) {
        const std::string name = pw::fileNameOf(it->first);
        if (name[0] == '.' && pw::endsWithNoCase(name, ".tmp")) {
            it = files.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

// pack stopped at a chosen call by a signal it catches or by SIGKILL. Before
// the archive's rename both old files stay; once the renames begin, a caught
// signal waits until the listing is replaced as well, so the archive never
// stands beside a listing of other sounds. Only SIGKILL can cut the pair
// apart, or leave temporary files, and a later run still succeeds.
TEST(Faults, KilledPackLeavesThePreviousArchive) {
    fx::TempDir ref;
    writePackInputs(ref);
    ASSERT_EQ(packwright(ref, "pack snd x.tpa").code, 0);
    const Bytes newArchive = fx::readFile(ref / "snd" / "x.tpa");
    const Bytes newListing = fx::readFile(ref / "snd" / "x_SampleIDs.txt");

    struct Case {
        int sig;
        const char* killAt;  // see kill_at.cpp
        Left left;
    };
    const Case cases[] = {
        {SIGTERM, "copy:2", Left::Old},
        {SIGINT, "copy:2", Left::Old},
        {SIGHUP, "copy:2", Left::Old},
        {SIGKILL, "copy:2", Left::Old},
        {SIGKILL, "rename:1", Left::Old},
        {SIGTERM, "rename:1", Left::New},
        // Between the archive's rename and the listing's.
        {SIGTERM, "renamed:1", Left::New},
        {SIGINT, "renamed:1", Left::New},
        {SIGHUP, "renamed:1", Left::New},
        {SIGKILL, "renamed:1", Left::NewArchive},
        {SIGTERM, "renamed:2", Left::New},
    };
    const HostileParentSignals hostile;
    for (const Case& c : cases) {
        fx::TempDir tmp;
        writePackInputs(tmp);
        const auto before = snapshot(tmp.path);
        const std::string what =
            std::string("killed at ") + c.killAt + " by signal " + std::to_string(c.sig);
        // Not under `timeout`, which sets the signals up afresh for its child
        // and so would hide what the run inherits from this process.
        RunResult r = shell(tmp, std::string("PW_KILL_AT=") + c.killAt +
                                     " PW_KILL_SIGNAL=" + std::to_string(c.sig) +
                                     " LD_PRELOAD=" KILL_AT_LIB
                                     " ASAN_OPTIONS=verify_asan_link_order=0 " PACKWRIGHT_BIN
                                     " pack snd x.tpa");
        // A caught signal ends the run with the usual 128 + signal code.
        EXPECT_EQ(r.code, 128 + c.sig) << what << ": " << r.err;
        auto after = snapshot(tmp.path);
        const int temporaries = takeTemporaries(after);
        if (c.sig != SIGKILL) {
            EXPECT_EQ(temporaries, 0) << what;
            // Said last, and true: only a run that put nothing in place says
            // nothing was changed.
            EXPECT_TRUE(contains(r.err, c.left == Left::Old
                                            ? "packwright: interrupted; nothing was changed\n"
                                            : "packwright: interrupted; what was finished is kept"))
                << what << ": " << r.err;
        } else {
            EXPECT_GT(temporaries, 0) << what << ": it was not stopped halfway";
        }
        auto expected = before;
        if (c.left != Left::Old) expected["snd/x.tpa"] = newArchive;
        if (c.left == Left::New) expected["snd/x_SampleIDs.txt"] = newListing;
        EXPECT_EQ(after, expected) << what;

        // Whatever the stopped run left does not stand in the way of the next.
        r = packwright(tmp, "pack snd x.tpa");
        EXPECT_EQ(r.code, 0) << what << ": " << r.err;
        EXPECT_EQ(fx::readFile(tmp / "snd" / "x.tpa"), newArchive) << what;
        EXPECT_EQ(fx::readFile(tmp / "snd" / "x_SampleIDs.txt"), newListing) << what;
    }
}

// Every command that writes an archive, stopped dead at a chosen call: before
// the archive's rename the old archive and listing are as they were, byte for
// byte; after it the new archive is whole. A later run succeeds.
TEST(Faults, KilledEditsLeaveTheOldArchive) {
    struct Case {
        const char* args;
        const char* killAt;  // see kill_at.cpp
        bool archiveOld;     // killed before the archive's rename
        uint32_t entries;    // in the archive the run writes
    };
    const Case cases[] = {
        {"pack snd -o s.tpa", "copy:2", true, 4},
        {"add s.tpa --replace door.cau", "write:1", true, 4},
        // The converted sound's own rename comes first.
        {"add s.tpa creak.wav", "rename:2", true, 5},
        {"remove s.tpa voice", "write:1", true, 3},
        {"rename s.tpa door gate", "rename:1", true, 4},
        {"rename s.tpa door gate", "rename:2", false, 4},
        {"set s.tpa door --volume -3", "write:1", true, 4},
        {"captions s.tpa --apply lines.txt", "write:1", true, 4},
        // A second id on door's sound stores nothing more.
        {"alias s.tpa door gate", "rename:2", false, 4},
    };
    for (const Case& c : cases) {
        fx::TempDir tmp;
        std::filesystem::create_directory(tmp / "snd");
        uint8_t seed = 1;
        for (const char* n : {"a.cau", "b.cau", "c.cau"})
            fx::writeFile(tmp / "snd" / n, fx::cauFile(fx::pcmHeader(), fx::pattern(3000, seed++)));
        fx::writeFile(tmp / "door.cau", fx::cauFile(fx::pcmHeader(), fx::pattern(5000, 7)));
        fx::writeFile(tmp / "creak.wav", fx::pcmWav(fx::pattern(4000, 8)));
        fx::writeFile(tmp / "s.tpa", fx::tpaArchive(fx::threeSounds()));
        fx::writeText(tmp / "s_SampleIDs.txt",
                      "INGAME SAMPLE: door\r\nINGAME SAMPLE: voice\r\nINGAME SAMPLE: wind\r\n");
        fx::writeText(tmp / "lines.txt", "[voice]\n1.0 Who is there?\n");
        const auto before = snapshot(tmp.path);

        RunResult r =
            packwright(tmp, c.args,
                       std::string("PW_KILL_AT=") + c.killAt +
                           " LD_PRELOAD=" KILL_AT_LIB " ASAN_OPTIONS=verify_asan_link_order=0");
        const std::string what = std::string(c.args) + " killed at " + c.killAt;
        ASSERT_EQ(r.code, 128 + SIGKILL) << what << ": " << r.err;
        auto after = snapshot(tmp.path);
        // Whatever else is left is a temporary file, hidden and named so; at
        // least one shows the run was stopped in the middle of its writing.
        EXPECT_GT(takeTemporaries(after), 0) << what;
        if (c.archiveOld) {
            EXPECT_EQ(after, before) << what;
        } else {
            EXPECT_EQ(after["s_SampleIDs.txt"], before.at("s_SampleIDs.txt")) << what;
            const Bytes& archive = after["s.tpa"];
            EXPECT_EQ(fx::u32At(archive, 4), c.entries) << what;
            EXPECT_EQ(packwright(tmp, "verify s.tpa").code, 0) << what;
        }
        if (!c.archiveOld) continue;
        // The leftovers do not stand in the way of the next run.
        r = packwright(tmp, c.args);
        EXPECT_EQ(r.code, 0) << what << ": " << r.err;
        EXPECT_EQ(fx::u32At(fx::readFile(tmp / "s.tpa"), 4), c.entries) << what;
        EXPECT_EQ(packwright(tmp, "verify s.tpa").code, 0) << what;
    }
}

TEST(Faults, BadInputsGetAClearMessageAndChangeNothingElse) {
    const std::string longName = std::string(246, 'n') + ".wav";  // 250 characters
    Bytes streamed = fx::pcmWav(fx::pattern(20));
    streamed[40] = streamed[41] = streamed[42] = streamed[43] = 0xFF;
    struct Case {
        const char* what;
        std::string name;
        std::function<void(const std::filesystem::path&)> make;
        int code;
        const char* message;  // part of stderr
    };
    const Case cases[] = {
        {"empty file", "empty.wav", [](auto& p) { fx::writeFile(p, {}); }, 1,
         "not a WAV file (too short to be one)"},
        {"ten bytes", "short.wav", [](auto& p) { fx::writeFile(p, fx::pattern(10)); }, 1,
         "too short"},
        {"a folder", "x.wav", [](auto& p) { std::filesystem::create_directory(p); }, 1,
         "is a folder"},
        {"a FIFO", "y.wav", [](auto& p) { mkfifo(p.c_str(), 0644); }, 1, "not a regular file"},
        {"high bytes in the name", "d\xE9j\xE0.wav",
         [](auto& p) { fx::writeFile(p, fx::pcmWav(fx::pattern(8))); }, 0, ""},
        {"a 250-character name", longName,
         [](auto& p) { fx::writeFile(p, fx::pcmWav(fx::pattern(8))); }, 0, ""},
        {"data size 0xFFFFFFFF", "stream.wav", [&](auto& p) { fx::writeFile(p, streamed); }, 0, ""},
    };
    for (const Case& c : cases) {
        fx::TempDir tmp;
        std::filesystem::create_directory(tmp / "snd");
        fx::writeFile(tmp / "snd" / "keep.txt", fx::pattern(4));
        c.make(tmp / "snd" / c.name);
        auto before = snapshot(tmp.path);
        for (const std::string& args :
             {"wav2cau " + quote("snd/" + c.name), std::string("dir2caus snd")}) {
            RunResult r = packwright(tmp, args);
            EXPECT_EQ(r.code, c.code) << c.what << ": " << args << "\n" << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
            if (c.code != 0) {
                EXPECT_NE(r.err.find(c.name), std::string::npos) << c.what << ": " << r.err;
            }
            auto after = snapshot(tmp.path);
            std::string cau = "snd/" + pw::dirCauNameFor(c.name);
            if (c.code == 0) {
                ASSERT_TRUE(after.count(cau)) << c.what;
                Bytes out = after[cau];
                EXPECT_EQ(fx::u32At(out, 16) + 36, out.size())
                    << c.what;  // header describes the file
                after.erase(cau);
            }
            EXPECT_EQ(after, before) << c.what << ": " << args;
        }
    }
}

}  // namespace
