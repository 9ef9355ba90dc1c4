// The command line against careless use and hostile files: outputs that
// cannot all be written, outputs that are inputs, inputs that are not files
// or are far larger than they honestly need to be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "archive_fixture.h"
#include "fixtures.h"
#include "run_cli.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::quote;
using fx::RunResult;

namespace {

std::map<std::string, Bytes> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        std::string rel = std::filesystem::relative(e.path(), dir).string();
        files[rel] = e.is_regular_file() ? fx::readFile(e.path()) : Bytes{'<', 'd', 'i', 'r', '>'};
    }
    return files;
}

// A folder of three small CAU files with an old archive and listing beside them.
struct PackFolder {
    fx::TempDir tmp;
    explicit PackFolder(const std::string& archive = "x.tpa") {
        std::filesystem::create_directory(tmp / "snd");
        for (const char* n : {"a.cau", "b.cau", "c.cau"})
            fx::writeFile(tmp / "snd" / n, fx::cauFile(fx::pcmHeader(), fx::pattern(28)));
        fx::writeFile(tmp / "snd" / archive, fx::pattern(5));
    }
    std::filesystem::path operator/(const std::string& n) const { return tmp / "snd" / n; }
};

TEST(PackCommit, AFailureBeforeTheRenamesChangesNothing) {
    const std::string longName = std::string(246, 'n') + ".tpa";  // its listing name is 260 bytes
    struct Case {
        const char* what;
        std::string archive;
        std::function<void(PackFolder&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"listing name taken by a folder", "x.tpa",
         [](PackFolder& f) { std::filesystem::create_directory(f / "x_SampleIDs.txt"); },
         "x_SampleIDs.txt: is a folder"},
        {"listing name too long", longName, [](PackFolder&) {}, "name too long"},
    };
    for (const Case& c : cases) {
        PackFolder f(c.archive);
        c.spoil(f);
        auto before = snapshot(f.tmp.path);
        RunResult r = packwright(f.tmp, "pack snd " + quote(c.archive));
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_TRUE(contains(r.err, c.message)) << c.what << ": " << r.err;
        EXPECT_TRUE(contains(r.err, "nothing was changed")) << c.what << ": " << r.err;
        EXPECT_EQ(snapshot(f.tmp.path), before) << c.what;
    }
}

TEST(PackCommit, AFailureBetweenTheRenamesSaysTheArchiveWasReplaced) {
    PackFolder f;
    fx::writeFile(f / "x_SampleIDs.txt", fx::pattern(6));
    RunResult r =
        packwright(f.tmp, "pack snd x.tpa",
                   "LD_PRELOAD=" FAIL_RENAME_LIB " ASAN_OPTIONS=verify_asan_link_order=0");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "archive replaced; listing not written: ")) << r.err;
    EXPECT_TRUE(contains(r.err, "No space left on device")) << r.err;
    EXPECT_FALSE(contains(r.err, "nothing was changed")) << r.err;
    Bytes archive = fx::readFile(f / "x.tpa");
    EXPECT_EQ(fx::u32At(archive, 4), 4u);  // the new archive: placeholder and three sounds
    EXPECT_EQ(fx::readFile(f / "x_SampleIDs.txt"), fx::pattern(6));
    for (const auto& e : std::filesystem::directory_iterator(f.tmp / "snd"))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST(PackCommit, NeverPacksOverOneOfItsInputs) {
    for (const char* args : {"pack snd b.cau", "pack snd B.CAU", "pack snd -o snd/c.cau"}) {
        const std::string name = args;
        PackFolder f;
        auto before = snapshot(f.tmp.path);
        RunResult r = packwright(f.tmp, args);
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_TRUE(contains(r.err, "is one of the CAU files being packed"))
            << name << ": " << r.err;
        EXPECT_EQ(snapshot(f.tmp.path), before) << name;
    }
}

}  // namespace

namespace {

// Caption files, listings and name lists: only regular files, within a cap.
TEST(SmallTextInputs, OnlyRegularFilesWithinTheirCap) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;  // at tmp/in
        const char* message;
    };
    const Case cases[] = {
        {"a folder", [](auto& p) { std::filesystem::create_directory(p); }, "is a folder"},
        {"a FIFO", [](auto& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
        {"a device", [](auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"past the cap",
         [](auto& p) { fx::writeFile(p, {}), std::filesystem::resize_file(p, 65u << 20); },
         "at most"},
    };
    for (const Case& c : cases) {
        PackFolder f;
        fx::writeFile(f.tmp / "door.wav", fx::pcmWav(fx::pattern(8)));
        RunResult built = packwright(f.tmp, "pack snd x.tpa");
        ASSERT_EQ(built.code, 0) << built.err;
        c.make(f.tmp / "in");
        auto before = snapshot(f.tmp.path);
        for (const char* args : {"wav2cau door.wav --caption-file in", "list snd/x.tpa --names in",
                                 "extract snd/x.tpa -o out --names in"}) {
            RunResult r = packwright(f.tmp, args);
            EXPECT_EQ(r.code, 1) << c.what << ": " << args;
            EXPECT_TRUE(contains(r.err, "in: ")) << c.what << ": " << args << ": " << r.err;
            EXPECT_TRUE(contains(r.err, c.message)) << c.what << ": " << args << ": " << r.err;
            EXPECT_EQ(snapshot(f.tmp.path), before) << c.what << ": " << args;
        }
    }
}

TEST(SmallTextInputs, TheCapsAreStatedAndTheCompanionListingIsOnlyWarnedAbout) {
    PackFolder f;
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    fx::writeFile(f.tmp / "door.wav", fx::pcmWav(fx::pattern(8)));
    fx::writeFile(f.tmp / "cap.txt", {});
    std::filesystem::resize_file(f.tmp / "cap.txt", (16u << 20) + 1);
    RunResult caption = packwright(f.tmp, "wav2cau door.wav --caption-file cap.txt");
    EXPECT_EQ(caption.code, 1);
    EXPECT_TRUE(contains(caption.err, "at most 16 MiB")) << caption.err;

    std::filesystem::resize_file(f / "x_SampleIDs.txt", (64u << 20) + 1);
    RunResult list = packwright(f.tmp, "list snd/x.tpa");
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_TRUE(contains(list.err, "at most 64 MiB")) << list.err;
    EXPECT_TRUE(contains(list.out, "4 entries")) << list.out;
}

}  // namespace
