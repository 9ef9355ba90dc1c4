// What users need when things go wrong: a full disk, a run killed halfway, and
// inputs that are not what they claim. Each must end with a clear message, the
// previous outputs intact and nothing stray left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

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

bool matchesAPattern(const std::string& name) {
    return pw::endsWithNoCase(name, ".cau") || pw::endsWithNoCase(name, "wav");
}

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

TEST(Faults, KilledPackLeavesThePreviousArchive) {
    fx::TempDir tmp;
    std::filesystem::create_directory(tmp / "snd");
    for (int i = 0; i < 200; ++i)
        fx::writeFile(tmp / "snd" / ("s" + std::to_string(i) + ".cau"),
                      fx::cauFile(fx::pcmHeader(), fx::pattern(1 << 20, static_cast<uint8_t>(i))));
    const Bytes old = fx::pattern(999);
    fx::writeFile(tmp / "snd" / "x.tpa", old);
    int stoppedMidway = 0;
    struct Stop {
        int sig, delayMs;
    };
    // Caught signals first: what SIGKILL leaves would count against them.
    for (Stop stop : {Stop{SIGTERM, 15},
                      {SIGTERM, 40},
                      {SIGINT, 40},
                      {SIGHUP, 40},
                      {SIGKILL, 5},
                      {SIGKILL, 15},
                      {SIGKILL, 40}}) {
        const int delayMs = stop.delayMs;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::filesystem::current_path(tmp.path);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl(PACKWRIGHT_BIN, "packwright", "pack", "snd", "x.tpa",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, stop.sig);
        int status = 0;
        waitpid(pid, &status, 0);
        const bool caught = stop.sig != SIGKILL;
        // Caught once the program runs, with the usual 128 + signal code.
        if (caught && WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 128 + stop.sig);
        }
        Bytes now = fx::readFile(tmp / "snd" / "x.tpa");
        // The old archive, or (killed after the rename) the whole new one.
        if (now == old) {
            ++stoppedMidway;
        } else {
            EXPECT_EQ(fx::u32At(now, 4), 201u) << delayMs << " ms";
            EXPECT_EQ(fx::u32At(now, 16), now.size()) << delayMs << " ms";
        }
        for (const auto& e : std::filesystem::directory_iterator(tmp / "snd")) {
            std::string name = e.path().filename().string();
            if (name[0] == '.') {
                EXPECT_FALSE(matchesAPattern(name)) << name;
                // A signal it can catch leaves no temporary file at all.
                EXPECT_FALSE(caught) << name << " left after signal " << stop.sig;
            }
        }
        if (caught) {
            EXPECT_TRUE(std::filesystem::exists(tmp / "snd" / "x.tpa"));
        }
        fx::writeFile(tmp / "snd" / "x.tpa", old);
    }
    EXPECT_GT(stoppedMidway, 0);
    // A later run ignores whatever temporary files the killed ones left.
    RunResult r = packwright(tmp, "pack snd x.tpa");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("200 sounds"), std::string::npos) << r.out;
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
        {"add s.tpa --replace door.cau", "copy:2", true, 4},
        // The converted sound's own rename comes first.
        {"add s.tpa creak.wav", "rename:2", true, 5},
        {"remove s.tpa voice", "copy:2", true, 3},
        {"rename s.tpa door gate", "rename:1", true, 4},
        {"rename s.tpa door gate", "rename:2", false, 4},
        {"set s.tpa door --volume -3", "copy:1", true, 4},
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
        int temporaries = 0;
        for (auto it = after.begin(); it != after.end();) {
            const std::string name = pw::fileNameOf(it->first);
            if (!before.count(it->first) && name[0] == '.' && pw::endsWithNoCase(name, ".tmp")) {
                it = after.erase(it);
                ++temporaries;
            } else {
                ++it;
            }
        }
        EXPECT_GT(temporaries, 0) << what;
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
