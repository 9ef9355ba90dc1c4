// The command line against careless use and hostile files: outputs that
// cannot all be written, outputs that are inputs, inputs that are not files
// or are far larger than they honestly need to be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "archive_fixture.h"
#include "file_io.h"
#include "fixtures.h"
#include "game_archive_fixture.h"
#include "placeholder.h"
#include "run_cli.h"
#include "sample_id.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::quote;
using fx::RunResult;
using fx::snapshot;

namespace {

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
    EXPECT_TRUE(contains(list.out, "4 identifiers")) << list.out;
}

}  // namespace

namespace {

// ESC, CSI and NEL as they were written into the names below.
bool holdsRawControl(const std::string& s) {
    return s.find_first_of("\x1b\x9b\x85") != std::string::npos;
}

// Names in a listing are outside input: shown escaped, refused by extract.
TEST(SafePrinting, ListingNamesAreShownEscapedAndC1IsRefused) {
    PackFolder f;
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    fx::writeText(f.tmp / "names.txt",
                  "a\x1b[2J\nb\xc2\x9b"
                  "31m\nc\x85x\n");
    std::filesystem::remove_all(f.tmp / "snd");
    std::filesystem::create_directory(f.tmp / "snd");
    for (const char* n : {"a\x1b[2J.cau",
                          "b\xc2\x9b"
                          "31m.cau",
                          "c\x85x.cau"})
        fx::writeFile(f.tmp / "snd" / n, fx::cauFile(fx::pcmHeader(), fx::pattern(28)));
    RunResult packed = packwright(f.tmp, "pack snd x.tpa");
    EXPECT_EQ(packed.code, 1) << "control bytes in names are refused";
    EXPECT_TRUE(contains(packed.err, "a\\x1b[2J.cau")) << packed.err;
    EXPECT_FALSE(holdsRawControl(packed.err)) << packed.err;

    // An archive made elsewhere with such names: list shows them escaped,
    // extract writes every one under its id and echoes the name escaped.
    std::filesystem::remove_all(f.tmp / "snd");
    std::filesystem::create_directory(f.tmp / "snd");
    for (const char* n : {"p.cau", "q.cau", "r.cau"})
        fx::writeFile(f.tmp / "snd" / n, fx::cauFile(fx::pcmHeader(), fx::pattern(28)));
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    // Rewrite the ids of entries 1-3 to those of the hostile names.
    Bytes archive = fx::readFile(f / "x.tpa");
    const char* hostile[] = {"a\x1b[2J",
                             "b\xc2\x9b"
                             "31m",
                             "c\x85x"};
    for (int i = 0; i < 3; ++i) {
        uint32_t id = pw::computeSampleId(hostile[i]);
        for (int k = 0; k < 4; ++k)
            archive[24 + 56 * (i + 1) + k] = static_cast<uint8_t>(id >> (8 * k));
    }
    fx::writeFile(f / "x.tpa", archive);
    RunResult list = packwright(f.tmp, "list snd/x.tpa --names names.txt");
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_TRUE(contains(list.out, "a\\x1b[2J")) << list.out;
    EXPECT_TRUE(contains(list.out, "b\\xc2\\x9b31m")) << list.out;
    EXPECT_TRUE(contains(list.out, "c\\x85x")) << list.out;
    EXPECT_FALSE(holdsRawControl(list.out)) << list.out;
    RunResult json = packwright(f.tmp, "list snd/x.tpa --names names.txt --json");
    EXPECT_TRUE(contains(json.out, "b\\u009B31m")) << json.out;
    RunResult ex = packwright(f.tmp, "extract snd/x.tpa -o out --names names.txt");
    EXPECT_EQ(ex.code, 0) << ex.err;
    EXPECT_TRUE(contains(ex.out, "3 written, 0 kept, 3 renamed")) << ex.out;
    EXPECT_TRUE(contains(ex.err, "a\\x1b[2J")) << ex.err;
    EXPECT_FALSE(holdsRawControl(ex.err)) << ex.err;
}

TEST(Collisions, TwoInputsForOneOutputAreRefusedNamingBoth) {
    fx::TempDir tmp;
    std::filesystem::create_directory(tmp / "snd");
    fx::writeFile(tmp / "snd" / "a.wav", fx::pcmWav(fx::pattern(8, 1)));
    fx::writeFile(tmp / "snd" / "a.WAV", fx::pcmWav(fx::pattern(8, 2)));
    fx::writeFile(tmp / "snd" / "b.wav", fx::pcmWav(fx::pattern(8, 3)));
    RunResult dir = packwright(tmp, "dir2caus snd");
    EXPECT_EQ(dir.code, 1);
    EXPECT_TRUE(contains(dir.out, "2 converted, 0 skipped, 1 failed")) << dir.out;
    EXPECT_TRUE(contains(dir.err, "a.wav") && contains(dir.err, "a.WAV")) << dir.err;
    std::filesystem::remove(tmp / "snd" / "a.cau");
    std::filesystem::remove(tmp / "snd" / "a.CAU");

    RunResult two = packwright(tmp, "wav2cau snd/a.wav snd/a.WAV snd/b.wav");
    EXPECT_EQ(two.code, 1);
    EXPECT_TRUE(contains(two.err, "snd/a.WAV") && contains(two.err, "snd/a.wav")) << two.err;
    EXPECT_TRUE(contains(two.out, "snd/b.wav -> snd/b.cau")) << two.out;
    // The first one's output is the one that stays.
    Bytes a = fx::readFile(tmp / "snd" / "a.cau");
    EXPECT_EQ(Bytes(a.end() - 8, a.end()), fx::pattern(8, 1));
}

}  // namespace

namespace {

TEST(Exceptions, OutOfMemoryIsAMessageNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under ulimit -v";
#endif
    PackFolder f;
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    fx::writeFile(f.tmp / "names.txt", {});
    std::filesystem::resize_file(f.tmp / "names.txt", 60u << 20);
    RunResult r = packwright(f.tmp, "list snd/x.tpa --names names.txt", "ulimit -v 40000;");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "out of memory")) << r.err;
}

}  // namespace

namespace {

TEST(SmallItems, MessagesSayWhatIsWrong) {
    fx::TempDir tmp;
    Bytes late;  // data first, the format chunk after it
    fx::putChunk(late, "data", fx::pattern(8));
    fx::putChunk(late, "fmt ", fx::fmtBody({}));
    fx::writeFile(tmp / "late.wav", fx::riff(late));
    RunResult r = packwright(tmp, "wav2cau late.wav");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "format chunk comes after the data")) << r.err;

    PackFolder f;
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    r = packwright(f.tmp, "extract snd/x.tpa -o snd/a.cau/sub");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "cannot be made one (Not a directory)")) << r.err;
}

TEST(SmallItems, AReplacedOutputKeepsItsPermissionBits) {
    PackFolder f;
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    fx::writeFile(f.tmp / "door.wav", fx::pcmWav(fx::pattern(8)));
    fx::writeFile(f.tmp / "door.cau", fx::pattern(4));
    chmod((f.tmp / "door.cau").c_str(), 0640);
    chmod((f / "x.tpa").c_str(), 0600);
    ASSERT_EQ(packwright(f.tmp, "wav2cau door.wav").code, 0);
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    struct stat st;
    ASSERT_EQ(stat((f.tmp / "door.cau").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(stat((f / "x.tpa").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file cut short under a copy (another program rewriting it) must fail the
// copy, not be padded out to the length read earlier.
TEST(SmallItems, ASourceThatShrinksWhileCopiedIsAnError) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "in", fx::pattern(100000));
    pw::InFile in;
    ASSERT_TRUE(in.open((tmp / "in").string()).ok());
    std::filesystem::resize_file(tmp / "in", 1000);
    pw::AtomicOutFile out;
    ASSERT_TRUE(out.open((tmp / "out").string()).ok());
    std::vector<uint8_t> buffer;
    pw::Status s = pw::copyBytes(in, out, 100000, buffer);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(contains(s.why, "changed while it was read")) << s.why;
}

}  // namespace

namespace {

// Temporaries a killed run left: only ours, and only old ones, are removed
// by the next run that writes into the folder.
TEST(Interrupts, StaleTemporariesOfOurPatternAreSweptAfterAnHour) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "door.wav", fx::pcmWav(fx::pattern(8)));
    const auto now = std::filesystem::file_time_type::clock::now();
    struct Case {
        const char* name;
        std::chrono::minutes age;
        bool swept;
    };
    const Case cases[] = {
        {".door.cau.pw0123456789ab.tmp", std::chrono::minutes(90), true},
        {".other.tpa.pwfedcba987654.tmp", std::chrono::minutes(61), true},
        {".door.cau.pw0123456789ac.tmp", std::chrono::minutes(10), false},  // a live run's
        {".door.cau.pwnothex000000.tmp", std::chrono::minutes(90), false},
        {".notes.tmp", std::chrono::minutes(90), false},
    };
    for (const Case& c : cases) {
        fx::writeFile(tmp / c.name, fx::pattern(3));
        std::filesystem::last_write_time(tmp / c.name, now - c.age);
    }
    ASSERT_EQ(packwright(tmp, "wav2cau door.wav").code, 0);
    for (const Case& c : cases)
        EXPECT_EQ(!std::filesystem::exists(tmp / c.name), c.swept) << c.name;
}

}  // namespace

namespace {

struct Cost {
    int code = -1;
    double seconds = 0;  // user + system
    long peakKiB = 0;
    std::string out;
};

// Runs packwright in `dir` and measures that one process: its peak resident
// memory and the processor time it used. A run that would go on past a
// minute of processor time is stopped, and fails.
Cost measured(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    const std::filesystem::path outFile = dir / "cost.out";
    // The child's peak counts the pages it had from this process before
    // exec: give back what the fixtures freed first.
    malloc_trim(0);
    pid_t pid = fork();
    if (pid == 0) {
        std::filesystem::current_path(dir);
        const struct rlimit cpu = {60, 60};
        setrlimit(RLIMIT_CPU, &cpu);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv{const_cast<char*>("packwright")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PACKWRIGHT_BIN, argv.data());
        _exit(127);
    }
    Cost c;
    int status = 0;
    struct rusage use = {};
    wait4(pid, &status, 0, &use);
    c.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.seconds = use.ru_utime.tv_sec + use.ru_stime.tv_sec +
                (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    c.peakKiB = use.ru_maxrss;
    c.out = fx::readText(outFile);
    std::filesystem::remove(outFile);
    return c;
}

constexpr uint64_t kBig = uint64_t{256} << 20;

// An archive header for `count` entries in a file of `size` bytes; the
// caller writes the entries, and whatever is left stays zero (sparse).
Bytes archiveHead(uint32_t count, uint64_t size) {
    Bytes b;
    for (uint32_t v : {0x150u, count, 24u, 0u, static_cast<uint32_t>(size), count})
        fx::putU32(b, v);
    return b;
}

void putEntry(Bytes& b, uint32_t id, uint64_t offset, uint64_t size, const Bytes& header) {
    for (uint32_t v : {id, static_cast<uint32_t>(offset), static_cast<uint32_t>(size), 0u, 0u})
        fx::putU32(b, v);
    b.insert(b.end(), header.begin(), header.begin() + 36);
}

// Files shaped to cost far more than their size: readers must stay within
// what the input honestly needs.
TEST(BoundedCost, HostileShapesStayWithinMemoryAndTime) {
    fx::TempDir tmp;
    const auto sparse = [&](const std::string& name, const Bytes& head, uint64_t size) {
        fx::writeFile(tmp / name, head);
        std::filesystem::resize_file(tmp / name, size);
    };
    // 4.8 million entries of zeros: every one is wrong in several ways.
    sparse("zeros.tpa", archiveHead(static_cast<uint32_t>((kBig - 24) / 56), kBig), kBig);

    // One sound whose caption block of zeros fills the file: empty lines.
    const uint64_t indexEnd = 24 + 2 * 56;
    const uint64_t block = ((kBig - indexEnd - 36 - 12) / 5) * 5 + 12;
    Bytes sound = fx::cauFile(fx::pcmHeader(1, 8), {});
    fx::putU32At(sound, 8, static_cast<uint32_t>(36 + block));  // headerSize
    fx::putU32At(sound, 32, 36);                                // captionOffset
    fx::putU32At(sound, 16, 0);                                 // dataSize
    Bytes caption = sound;
    caption.resize(36);
    fx::putU32(caption, static_cast<uint32_t>(block - 4));
    fx::putU32(caption, static_cast<uint32_t>((block - 12) / 5));
    {
        const Bytes placeholder = fx::cauFile(fx::pcmHeader(), {});
        Bytes head = archiveHead(2, indexEnd + 36 + block);
        putEntry(head, pw::kPlaceholderId, indexEnd, 0, placeholder);
        putEntry(head, 1, indexEnd, 36 + block, caption);
        head.insert(head.end(), caption.begin(), caption.end());
        sparse("caption.tpa", head, indexEnd + 36 + block);
        sparse("caption.cau", caption, 36 + block);
    }

    // 50 entries over one 10 MB caption block.
    {
        const uint64_t small = ((10'000'000 - 12) / 5) * 5 + 12;
        Bytes c = caption;
        fx::putU32At(c, 8, static_cast<uint32_t>(36 + small));
        fx::putU32At(c, 36, static_cast<uint32_t>(small - 4));
        fx::putU32At(c, 40, static_cast<uint32_t>((small - 12) / 5));
        const uint64_t end = 24 + 51 * 56;
        Bytes head = archiveHead(51, end + 36 + small);
        putEntry(head, pw::kPlaceholderId, end, 0, fx::cauFile(fx::pcmHeader(), {}));
        for (uint32_t i = 1; i <= 50; ++i) putEntry(head, i, end, 36 + small, c);
        head.insert(head.end(), c.begin(), c.end());
        sparse("shared.tpa", head, end + 36 + small);
    }

    // 100,000 identifiers over 2,000 sounds, as instanced sounds are shared.
    {
        fx::GameLayout g;
        for (int s = 0; s < 2000; ++s)
            g.sounds.push_back(fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(100, 3)));
        for (size_t s = 0; s < 2000; ++s) g.fileOrder.push_back(s);
        for (uint32_t i = 0; i < 100'000; ++i)
            g.ids.push_back({pw::computeSampleId("s" + std::to_string(i)), i % 2000});
        fx::writeFile(tmp / "instanced.tpa", fx::gameArchive(g).bytes);
    }

    // A listing at its size cap, for an archive of three sounds.
    PackFolder f;
    ASSERT_EQ(packwright(f.tmp, "pack snd x.tpa").code, 0);
    std::filesystem::copy_file(f / "x.tpa", tmp / "x.tpa");
    {
        std::string text;
        for (int i = 0; text.size() < 64'000'000; ++i) {
            text += "INGAME SAMPLE: name" + std::to_string(i) + "\r\n";
            if (i == 1'000'000) text += "INGAME SAMPLE: b\r\n";
        }
        fx::writeText(tmp / "big.txt", text);
    }

    struct Case {
        std::vector<std::string> args;
        int code;
        long peakMiB;
        const char* shown;     // in the output
        const char* notShown;  // not in it
    };
    const Case cases[] = {
        // The loader refuses copies without the magic: once the index breaks
        // nothing more of it is kept, only counted.
        {{"verify", "zeros.tpa"},
         1,
         64,
         "bad-cau-magic: 4793389 more of these not shown",
         "entry 101: "},
        {{"list", "zeros.tpa"}, 1, 64, "not a usable archive", "entry 101:"},
        // Empty lines are well formed; the sounds are empty.
        {{"verify", "caption.tpa"}, 1, 64, "empty-data", "bad-caption"},
        // Its 53 million lines are counted; a voice-over's worth are shown,
        // exported and checked.
        {{"info", "caption.cau"}, 0, 64, "and 53682958 more lines not shown", "bad-caption"},
        {{"captions", "caption.tpa"}, 0, 64, "only the first 4096 of its 53687054", "bad-caption"},
        {{"captions", "caption.tpa", "--check"}, 1, 64, "and 4091 more empty lines", "bad-caption"},
        // Fifty identifiers, one 10 MB caption block read once.
        {{"verify", "shared.tpa"},
         1,
         64,
         "note: shared-sound: entries 1, 2, 3, 4, 5, 6, 7, 8 and 42 more",
         "bad-caption"},
        {{"verify", "instanced.tpa"},
         0,
         32,
         "instanced.tpa: no problems, 2001 notes",
         "instanced.tpa: bad-"},
        // The listing is read whole (its cap bounds it); nothing more per name.
        {{"list", "x.tpa", "--names", "big.txt"}, 0, 64 + 61, "-       b\n", "name1"},
    };
    for (const Case& c : cases) {
        Cost cost = measured(tmp.path, c.args);
        std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(cost.code, c.code) << what << "\n" << cost.out.substr(0, 2000);
        // The sanitizers' own memory and slowness swamp the figures; there
        // the shapes are run for what the sanitizers find.
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(cost.peakKiB, c.peakMiB * 1024) << what;
        EXPECT_LT(cost.seconds, 5.0) << what;
#endif
        EXPECT_LT(cost.out.size(), 200'000u) << what;
        EXPECT_TRUE(contains(cost.out, c.shown)) << what << "\n" << cost.out.substr(0, 2000);
        EXPECT_FALSE(contains(cost.out, c.notShown)) << what;
        std::printf("%s: %.2f s, %ld MiB\n", what.c_str(), cost.seconds, cost.peakKiB / 1024);
    }
}

}  // namespace
