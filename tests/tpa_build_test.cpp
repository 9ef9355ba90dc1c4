/*
 * Checks the TPA packer end to end. Each test fills a temporary folder with .cau files next to a
 * placeholder file, runs one of the build entry points, then reads back the archive and its
 * _SampleIDs.txt listing and compares fields at fixed offsets. The written archive is a 24-byte
 * header, then one 56-byte index entry per identifier with the placeholder as entry 0, then the
 * sound data. The cancel, fail and refuse cases check that no output is written and that an older
 * archive is left as it was. Lower layers are also tested on their own: the packedArchive model,
 * writing an edited model with writePackedArchive, appendWholeFile, and sortNamesFoldedUpper.
 */
#include "tpa_build.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "archive_fixture.h"
#include "file_io.h"
#include "fixtures.h"
#include "paths.h"
#include "placeholder.h"
#include "sample_id.h"

using fx::Bytes;
using fx::u32At;
using pw::BuildOutcome;

namespace {

// Per-test sandbox: the placeholder file sits at the temp root and an empty snd folder sits beside
// it. Sounds and outputs all go in snd, so the placeholder is never among the files a scan of that
// folder finds, and the root should end holding only these two names.
struct ArchiveDir {
    fx::TempDir tmp;
    std::string placeholder;
    ArchiveDir() {
        fx::TempDir* t = &tmp;
        placeholder = (t->path / "missing-src.cau").string();
        const auto& img = pw::placeholderImage();
        fx::writeFile(placeholder, Bytes(img.begin(), img.end()));
        std::filesystem::create_directory(tmp / "snd");
    }
    // Ends in a slash because every caller appends a bare file name to it by string concatenation.
    std::string dir() const { return (tmp.path / "snd").string() + "/"; }
    void add(const std::string& name, const Bytes& b) const { fx::writeFile(dir() + name, b); }
    pw::BuildResult build(const std::vector<std::string>& names,
                          const std::string& tpa = "x.tpa") const {
        // The archive and listing land in snd. The base name passed on is the one tpaBaseNameOf
        // derives from the archive name, so x.tpa gives the listing x_SampleIDs.txt.
        return pw::buildTpaArchiveFrom(dir(), names, tpa, pw::tpaBaseNameOf(tpa), placeholder);
    }
};

TEST(TpaBuild, ThreeFilesByteForByte) {
    ArchiveDir d;
    const Bytes a = fx::pattern(100, 1), b = fx::pattern(200, 2), c = fx::pattern(300, 3);
    d.add("a.cau", a);
    d.add("b.cau", b);
    d.add("c.cau", c);
    pw::BuildResult r = d.build({"a.cau", "b.cau", "c.cau"});
    ASSERT_EQ(r.outcome, BuildOutcome::Built) << r.why;

    Bytes t = fx::readFile(d.dir() + "x.tpa");
    // Worked size: the 24-byte header plus 4 entries of 56 gives 248. Adding the 88236-byte
    // placeholder gives 88484, and adding 100 + 200 + 300 gives 89084.
    ASSERT_EQ(t.size(), 89084u);
    EXPECT_EQ(u32At(t, 0), 336u);     // formatTag
    EXPECT_EQ(u32At(t, 4), 4u);       // entryCount: 3 files + placeholder
    EXPECT_EQ(u32At(t, 8), 24u);      // headerLength
    EXPECT_EQ(u32At(t, 12), 0u);      // headerReserved
    EXPECT_EQ(u32At(t, 16), 89084u);  // archiveLength
    EXPECT_EQ(u32At(t, 20), 4u);      // entryCount2

    // at is the entry's place in the index, 24 + 56 × i. offset is 248 plus the sizes of the
    // entries before it.
    struct Entry {
        size_t at;
        uint32_t id, offset, size;
        const Bytes* data;
    };
    const auto& img = pw::placeholderImage();
    const Bytes placeholder(img.begin(), img.end());
    const Entry entries[] = {
        {24, 0xF0A07BD9u, 248, 88236, &placeholder},
        {80, pw::computeSampleId("a"), 88484, 100, &a},
        {136, pw::computeSampleId("b"), 88584, 200, &b},
        {192, pw::computeSampleId("c"), 88784, 300, &c},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.at);
        EXPECT_EQ(u32At(t, e.at + 0), e.id);      // sampleId
        EXPECT_EQ(u32At(t, e.at + 4), e.offset);  // fileOffset
        EXPECT_EQ(u32At(t, e.at + 8), e.size);    // fileSize
        EXPECT_EQ(u32At(t, e.at + 12), 0u);       // reserved1
        EXPECT_EQ(u32At(t, e.at + 16), 0u);       // reserved2
        // Bytes 20 to 56 of each entry hold the first 36 bytes of its sound, so the copy must
        // match the start of that sound's data.
        EXPECT_TRUE(std::equal(t.begin() + e.at + 20, t.begin() + e.at + 56,
                               e.data->begin()));  // cauHeader
        EXPECT_TRUE(std::equal(t.begin() + e.offset, t.begin() + e.offset + e.size,
                               e.data->begin()));  // data
    }
    // One CRLF line per packed file, extension dropped, in the order given; the placeholder is not
    // listed.
    EXPECT_EQ(fx::readText(d.dir() + "x_SampleIDs.txt"),
              "INGAME SAMPLE: a\r\nINGAME SAMPLE: b\r\nINGAME SAMPLE: c\r\n");
    // Nothing was written outside snd.
    EXPECT_EQ(d.tmp.names(), (std::vector<std::string>{"missing-src.cau", "snd"}));
}

// With no names given, buildTpaArchive lists the folder itself. Below three matches it cancels and
// says how many it found. The older archive and listing keep their bytes exactly.
TEST(TpaBuild, FewerThanThreeFilesTouchesNothing) {
    for (size_t n : {0, 1, 2}) {
        ArchiveDir d;
        d.add("x.tpa", fx::pattern(5));
        d.add("x_SampleIDs.txt", fx::pattern(6));
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i) {
            names.push_back("s" + std::to_string(i) + ".cau");
            d.add(names.back(), fx::pattern(40));
        }
        pw::BuildResult r = pw::buildTpaArchive(d.dir(), "x.tpa", "x", d.placeholder);
        EXPECT_EQ(r.outcome, BuildOutcome::Cancelled) << n;
        EXPECT_NE(r.why.find("found " + std::to_string(n)), std::string::npos) << r.why;
        EXPECT_EQ(fx::readFile(d.dir() + "x.tpa"), fx::pattern(5));
        EXPECT_EQ(fx::readFile(d.dir() + "x_SampleIDs.txt"), fx::pattern(6));
    }
}

TEST(TpaBuild, EnumeratesTheFolderItself) {
    ArchiveDir d;
    // Matching goes by the .cau extension in any letter case, while .txt and .caux are skipped.
    // That leaves 3 packed files, and the index count of 4 includes the placeholder.
    for (const char* n : {"one.cau", "Two.CAU", "three.Cau"}) d.add(n, fx::pattern(50));
    d.add("notes.txt", fx::pattern(3));
    d.add("x.caux", fx::pattern(3));
    pw::BuildResult r = pw::buildTpaArchive(d.dir(), "x.tpa", "x", d.placeholder);
    ASSERT_EQ(r.outcome, BuildOutcome::Built) << r.why;
    EXPECT_EQ(r.packed, 3u);
    EXPECT_EQ(u32At(fx::readFile(d.dir() + "x.tpa"), 4), 4u);
}

TEST(TpaBuild, NamesKeepTheirCaseInTheListingButNotInTheId) {
    ArchiveDir d;
    for (const char* n : {"Door.CAU", "b.cau", "missing.cau"}) d.add(n, fx::pattern(40));
    ASSERT_EQ(d.build({"Door.CAU", "b.cau", "missing.cau"}).outcome, BuildOutcome::Built);
    Bytes t = fx::readFile(d.dir() + "x.tpa");
    // The id comes from the lower-cased stem, so Door.CAU gets the id of door while the listing
    // keeps Door.
    EXPECT_EQ(u32At(t, 80), pw::computeSampleId("door"));
    EXPECT_EQ(u32At(t, 192), 0xF0A07BD9u);  // packed like any other, same id as entry 0
    EXPECT_EQ(fx::readText(d.dir() + "x_SampleIDs.txt"),
              "INGAME SAMPLE: Door\r\nINGAME SAMPLE: b\r\nINGAME SAMPLE: missing\r\n");
}

TEST(TpaBuild, ListingNameDropsTheLastFourCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"sounds.tpa", "sounds_SampleIDs.txt"},
        {"x.dat", "x_SampleIDs.txt"},
        {"ab", "ab_SampleIDs.txt"},  // too short to lose four: kept whole
        {"_header.tpa", "_header_SampleIDs.txt"},
    };
    for (const auto& [tpa, listing] : cases) {
        // A fresh folder per case, so files left by an earlier case cannot satisfy the existence
        // checks.
        ArchiveDir d;
        for (const char* n : {"a.cau", "b.cau", "c.cau"}) d.add(n, fx::pattern(40));
        ASSERT_EQ(d.build({"a.cau", "b.cau", "c.cau"}, tpa).outcome, BuildOutcome::Built) << tpa;
        EXPECT_TRUE(std::filesystem::exists(d.dir() + tpa)) << tpa;
        EXPECT_TRUE(std::filesystem::exists(d.dir() + listing)) << tpa;
    }
}

// Bytes 44 to 80 are entry 0's header copy (24 + 20). A placeholder file that is missing, or
// shorter than 36 bytes, falls back to the first 36 bytes of the built-in image. A file of 36
// bytes supplies them instead.
TEST(TpaBuild, EntryZeroHeaderFallsBackToTheBuiltInOne) {
    const auto& img = pw::placeholderImage();
    Bytes custom = fx::pattern(36, 9);
    const std::pair<const char*, Bytes> cases[] = {
        {"missing file", {}}, {"short file", fx::pattern(10)}, {"custom", custom}};
    for (const auto& [what, content] : cases) {
        ArchiveDir d;
        if (std::string(what) == "missing file")
            std::filesystem::remove(d.placeholder);
        else
            fx::writeFile(d.placeholder, content);
        for (const char* n : {"a.cau", "b.cau", "c.cau"}) d.add(n, fx::pattern(40));
        ASSERT_EQ(d.build({"a.cau", "b.cau", "c.cau"}).outcome, BuildOutcome::Built) << what;
        Bytes t = fx::readFile(d.dir() + "x.tpa");
        const uint8_t* want = std::string(what) == "custom" ? custom.data() : img.data();
        EXPECT_TRUE(std::equal(t.begin() + 44, t.begin() + 80, want)) << what;
        // The data of entry 0 is always the built-in sound.
        EXPECT_TRUE(std::equal(img.begin(), img.end(), t.begin() + 248)) << what;
    }
}

TEST(TpaBuild, ShortAndEmptyFilesArePackedWhole) {
    ArchiveDir d;
    d.add("a.cau", fx::pattern(10));
    d.add("b.cau", {});
    d.add("c.cau", fx::pattern(40));
    ASSERT_EQ(d.build({"a.cau", "b.cau", "c.cau"}).outcome, BuildOutcome::Built);
    Bytes t = fx::readFile(d.dir() + "x.tpa");
    // Entry a sits at 80, and its header copy is the 10 bytes the file has, zero-filled up to 36.
    Bytes entryA(t.begin() + 80 + 20, t.begin() + 80 + 56);
    Bytes want = fx::pattern(10);
    want.resize(36, 0);  // the rest of the header copy is zeros
    EXPECT_EQ(entryA, want);
    EXPECT_EQ(u32At(t, 136 + 8), 0u);                 // b's fileSize
    // An empty file adds nothing to the running offset, so b and c start at the same byte.
    EXPECT_EQ(u32At(t, 136 + 4), u32At(t, 192 + 4));  // b's offset is c's
    EXPECT_EQ(u32At(t, 16), t.size());
}

TEST(TpaBuild, FailureLeavesThePreviousArchiveAndNoTemporaryFile) {
    ArchiveDir d;
    d.add("x.tpa", fx::pattern(5));
    d.add("a.cau", fx::pattern(40));
    d.add("b.cau", fx::pattern(40));
    // A folder named c.cau passes the name filter but cannot be packed as a file. The build fails
    // naming it, x.tpa keeps its 5 bytes, and no other output is left behind.
    std::filesystem::create_directory(d.dir() + "c.cau");  // a folder that matches
    pw::BuildResult r = pw::buildTpaArchive(d.dir(), "x.tpa", "x", d.placeholder);
    EXPECT_EQ(r.outcome, BuildOutcome::Failed);
    EXPECT_NE(r.why.find("c.cau"), std::string::npos) << r.why;
    EXPECT_EQ(fx::readFile(d.dir() + "x.tpa"), fx::pattern(5));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d.dir()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.cau", "b.cau", "c.cau", "x.tpa"}));
}

TEST(TpaBuild, AFifoNamedCauIsRefusedWithoutWaiting) {
    ArchiveDir d;
    for (const char* n : {"a.cau", "b.cau"}) d.add(n, fx::pattern(40));
    // Opening a FIFO for reading blocks until a writer appears, so the test only returns if the
    // build rejects c.cau by its file type.
    ASSERT_EQ(mkfifo((d.dir() + "c.cau").c_str(), 0644), 0);
    pw::BuildResult r = d.build({"a.cau", "b.cau", "c.cau"});
    EXPECT_EQ(r.outcome, BuildOutcome::Failed);
    EXPECT_NE(r.why.find("c.cau: not a regular file"), std::string::npos) << r.why;
    EXPECT_FALSE(std::filesystem::exists(d.dir() + "x.tpa"));
}

// The model of a pack, before anything is read: the placeholder, then each
// file in the order given, sized, with the window program's zero floats.
TEST(PackedArchive, FieldByField) {
    ArchiveDir d;
    const Bytes custom = fx::pattern(36, 9);
    fx::writeFile(d.placeholder, custom);
    d.add("Door.CAU", fx::pattern(40));
    d.add("0x43B9FE3C.cau", fx::pattern(7));
    d.add("b.cau", {});
    const std::vector<std::string> names = {"Door.CAU", "0x43B9FE3C.cau", "b.cau"};
    // idNames decides whether a stem spelled as a hex id is taken as that id or hashed like any
    // other name.
    for (bool idNames : {false, true}) {
        SCOPED_TRACE(idNames);
        const pw::Result<pw::Archive> packed =
            pw::packedArchive(d.dir(), names, d.placeholder, idNames);
        ASSERT_TRUE(packed.ok());
        const pw::Archive& a = packed.value;
        ASSERT_EQ(a.ids.size(), 4u);
        ASSERT_EQ(a.sounds.size(), 4u);
        EXPECT_TRUE(a.collisions.empty());
        // placeholder() gives the index of the placeholder identifier, which is first in ids.
        EXPECT_EQ(a.placeholder(), 0u);

        const pw::Identifier& ph = a.ids[0];
        EXPECT_EQ(ph.id, pw::kPlaceholderId);
        EXPECT_EQ(Bytes(ph.header.begin(), ph.header.end()), custom);
        // The placeholder's header copy comes from the placeholder file, while its sound data is
        // the built-in image of kPlaceholderSize bytes.
        EXPECT_FALSE(ph.headerFromSound);
        EXPECT_EQ(a.sounds[ph.sound].origin, pw::SoundOrigin::Placeholder);
        EXPECT_EQ(a.sounds[ph.sound].size, pw::kPlaceholderSize);

        const struct {
            pw::SampleId id;
            const char* name;
            uint32_t size;
        } want[] = {
            {pw::computeSampleId("door"), "Door", 40},
            {idNames ? 0x43B9FE3Cu : pw::computeSampleId("0x43B9FE3C"), "0x43B9FE3C", 7},
            {pw::computeSampleId("b"), "b", 0},
        };
        for (size_t i = 0; i < std::size(want); ++i) {
            SCOPED_TRACE(want[i].name);
            const pw::Identifier& id = a.ids[i + 1];
            EXPECT_EQ(id.id, want[i].id);
            EXPECT_EQ(id.name, want[i].name);
            EXPECT_EQ(id.attenuation, 0u);
            EXPECT_EQ(id.volume, 0u);
            EXPECT_TRUE(id.headerFromSound);  // not read yet: the copy takes it
            // sharing lists the identifiers that play a sound; here each file's sound is played by
            // its own identifier alone.
            EXPECT_EQ(a.sharing(id.sound), (std::vector<size_t>{i + 1}));
            const pw::ArchiveSound& s = a.sounds[id.sound];
            EXPECT_EQ(s.origin, pw::SoundOrigin::File);
            EXPECT_EQ(s.path, d.dir() + names[i]);
            EXPECT_EQ(s.size, want[i].size);
        }
    }
    // A name with no file behind it fails the whole model, and the status names that file.
    const pw::Status s =
        pw::packedArchive(d.dir(), {"b.cau", "gone.cau"}, d.placeholder, false).status;
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.why.find("gone.cau"), std::string::npos) << s.why;
}

// The window program packs at least three files; the command line sets its
// own minimum. Below it nothing is written.
TEST(TpaBuild, MinimumNumberOfFiles) {
    // Worked cases: 2 files with a minimum of 3 cancel, and 0 files with a minimum of 0 build an
    // archive holding only the placeholder.
    const struct {
        size_t files, minFiles;
        BuildOutcome outcome;
    } cases[] = {
        {0, 0, BuildOutcome::Built},     {1, 1, BuildOutcome::Built},
        {2, 3, BuildOutcome::Cancelled}, {3, 3, BuildOutcome::Built},
        {0, 1, BuildOutcome::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " of at least " + std::to_string(c.minFiles));
        ArchiveDir d;
        std::vector<std::string> names;
        for (size_t i = 0; i < c.files; ++i) {
            names.push_back("s" + std::to_string(i) + ".cau");
            d.add(names.back(), fx::pattern(40));
        }
        pw::PackTarget t;
        t.archivePath = d.dir() + "x.tpa";
        t.listingPath = d.dir() + "x_SampleIDs.txt";
        t.minFiles = c.minFiles;
        const pw::BuildResult r = pw::buildTpaArchiveTo(d.dir(), names, t, d.placeholder);
        EXPECT_EQ(r.outcome, c.outcome) << r.why;
        if (c.outcome == BuildOutcome::Cancelled) {
            EXPECT_NE(r.why.find("found " + std::to_string(c.files)), std::string::npos) << r.why;
            EXPECT_FALSE(std::filesystem::exists(t.archivePath));
            EXPECT_FALSE(std::filesystem::exists(t.listingPath));
            continue;
        }
        EXPECT_EQ(r.packed, c.files);
        const Bytes tpa = fx::readFile(t.archivePath);
        // The length is the index for n files, plus the placeholder, plus 40 bytes per file. Field
        // 20 counts identifiers, which is n + 1.
        EXPECT_EQ(tpa.size(), pw::tpaIndexLength(c.files) + pw::kPlaceholderSize + 40 * c.files);
        EXPECT_EQ(r.archiveLength, tpa.size());
        EXPECT_EQ(u32At(tpa, 20), c.files + 1);
    }
}

// With checkCau every file that is no CAU sound is named, and nothing is
// written.
TEST(TpaBuild, CheckedPackNamesEveryFileItRefuses) {
    ArchiveDir d;
    // a and c are well-formed CAU files, while b and d are raw patterns. Only b and d are refused,
    // in name order. Nothing is written: x.tpa keeps its 5 bytes and the folder still holds its 5
    // files.
    d.add("a.cau", fx::cauFile(fx::pcmHeader(1, 16, 22050), fx::pattern(40)));
    d.add("b.cau", fx::pattern(40));
    d.add("c.cau", fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(30)));
    d.add("d.cau", fx::pattern(50, 3));
    d.add("x.tpa", fx::pattern(5));
    pw::PackTarget t;
    t.archivePath = d.dir() + "x.tpa";
    t.listingPath = d.dir() + "x_SampleIDs.txt";
    t.checkCau = true;
    const pw::BuildResult r =
        pw::buildTpaArchiveTo(d.dir(), {"a.cau", "b.cau", "c.cau", "d.cau"}, t, d.placeholder);
    EXPECT_EQ(r.outcome, BuildOutcome::Failed);
    ASSERT_EQ(r.refused.size(), 2u);
    EXPECT_NE(r.refused[0].find("b.cau: not a usable CAU file"), std::string::npos) << r.refused[0];
    EXPECT_NE(r.refused[1].find("d.cau: not a usable CAU file"), std::string::npos) << r.refused[1];
    EXPECT_EQ(fx::readFile(t.archivePath), fx::pattern(5));
    EXPECT_FALSE(std::filesystem::exists(t.listingPath));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir()), {}), 5);
}

// A pack's model changed before it is written (as a manifest does) is
// written as changed, and its listing follows the names.
TEST(TpaBuild, AChangedPackModelIsWrittenAsChanged) {
    ArchiveDir d;
    const std::vector<std::string> names = {"a.cau", "b.cau", "c.cau"};
    for (const std::string& n : names) d.add(n, fx::pattern(40));
    pw::Result<pw::Archive> packed = pw::packedArchive(d.dir(), names, d.placeholder, false);
    ASSERT_TRUE(packed.ok());
    pw::Archive& a = packed.value;
    // 0x3F000000 and 0xC0C00000 are the IEEE 754 single-precision bits of 0.5 and -6.0. They land
    // at +12 and +16 of entry 2.
    a.ids[2].attenuation = pw::bitsOfFloat(0.5f);
    a.ids[2].volume = pw::bitsOfFloat(-6.0f);
    // The alias copies entry 1, sound index included, so it adds an index entry but no data. Field
    // 4 counts the 4 distinct sounds, while field 20 counts the 5 identifiers.
    pw::Identifier alias = a.ids[1];
    alias.id = pw::computeSampleId("a_again");
    alias.name = "a_again";
    a.ids.push_back(alias);
    pw::PackTarget t;
    t.archivePath = d.dir() + "x.tpa";
    t.listingPath = d.dir() + "x_SampleIDs.txt";
    const pw::BuildResult r = pw::writePackedArchive(a, d.dir(), names, t);
    ASSERT_EQ(r.outcome, BuildOutcome::Built) << r.why;
    const Bytes tpa = fx::readFile(t.archivePath);
    EXPECT_EQ(u32At(tpa, 4), 4u);   // distinct sounds
    EXPECT_EQ(u32At(tpa, 20), 5u);  // identifiers
    EXPECT_EQ(u32At(tpa, pw::tpaEntryAt(2) + 12), 0x3F000000u);
    EXPECT_EQ(u32At(tpa, pw::tpaEntryAt(2) + 16), 0xC0C00000u);
    EXPECT_EQ(u32At(tpa, pw::tpaEntryAt(4)), pw::computeSampleId("a_again"));
    EXPECT_EQ(u32At(tpa, pw::tpaEntryAt(4) + 4), u32At(tpa, pw::tpaEntryAt(1) + 4));
    // The length is the index for 5 identifiers, the placeholder, and the three 40-byte files,
    // each stored once.
    EXPECT_EQ(tpa.size(), pw::tpaEntryAt(5) + pw::kPlaceholderSize + 3 * 40);
    EXPECT_EQ(fx::readText(t.listingPath),
              "INGAME SAMPLE: a\r\nINGAME SAMPLE: b\r\nINGAME SAMPLE: c\r\n"
              "INGAME SAMPLE: a_again\r\n");
}

// The archive takes each file at the size found when it was listed: a file
// that has since grown is cut there, one that shrank is made up with zeros,
// so the index always describes the bytes that follow it.
TEST(FileIo, AppendWholeFileCopiesTheSizeItIsGiven) {
    fx::TempDir tmp;
    struct Case {
        size_t fileBytes, size;
    };
    // Case{100,60} cuts the file at 60, Case{100,150} adds 50 zeros, and Case{0,10} is all zeros.
    // The last case copies 3 MiB and pads it by 5.
    for (const Case& c : {Case{100, 100}, Case{100, 60}, Case{100, 150}, Case{20, 20}, Case{0, 10},
                          Case{3 << 20, (3 << 20) + 5}}) {
        const Bytes content = fx::pattern(c.fileBytes, 7);
        fx::writeFile(tmp / "in.cau", content);
        pw::AtomicOutFile out;
        ASSERT_TRUE(out.open((tmp / "out.bin").string()).ok());
        // Writing AB before and Z after shows the copy lands exactly between them, at the writer's
        // current position.
        ASSERT_TRUE(out.write("AB", 2).ok());
        std::array<uint8_t, 36> head{};
        std::vector<uint8_t> buffer;
        pw::Status s = pw::appendWholeFile((tmp / "in.cau").string(), c.size, head.data(),
                                           head.size(), out, buffer);
        ASSERT_TRUE(s.ok()) << s.why;
        ASSERT_TRUE(out.write("Z", 1).ok());
        ASSERT_TRUE(out.commit().ok());

        Bytes want = {'A', 'B'};
        Bytes body(content.begin(),
                   content.begin() + static_cast<long>(std::min(c.fileBytes, c.size)));
        body.resize(c.size, 0);
        want.insert(want.end(), body.begin(), body.end());
        want.push_back('Z');
        EXPECT_EQ(fx::readFile(tmp / "out.bin"), want) << c.fileBytes << " " << c.size;
        // head receives the first min(file, size, 36) bytes, with zeros after them.
        Bytes wantHead(
            content.begin(),
            content.begin() + static_cast<long>(std::min({c.fileBytes, c.size, size_t{36}})));
        wantHead.resize(36, 0);
        EXPECT_EQ(Bytes(head.begin(), head.end()), wantHead) << c.fileBytes << " " << c.size;
    }
    pw::AtomicOutFile out;
    ASSERT_TRUE(out.open((tmp / "out.bin").string()).ok());
    std::array<uint8_t, 36> head{};
    std::vector<uint8_t> buffer;
    // A missing input fails, naming the file.
    pw::Status s =
        pw::appendWholeFile((tmp / "gone.cau").string(), 10, head.data(), head.size(), out, buffer);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.why.find("gone.cau"), std::string::npos) << s.why;
}

TEST(TpaBuild, SortsLikeNtfs) {
    std::vector<std::string> names = {"b.cau", "_x.cau", "A.cau", "a2.cau", "Z.cau", "\xE9.cau"};
    // Letters are folded to upper case, then bytes are compared. A.cau comes before a2.cau because
    // '.' (0x2E) is below '2' (0x32), and byte 0xE9 sorts after '_'.
    pw::sortNamesFoldedUpper(names);
    // '_' (0x5F) sorts after the upper-case letters once a-z are folded to A-Z.
    EXPECT_EQ(names, (std::vector<std::string>{"A.cau", "a2.cau", "b.cau", "Z.cau", "_x.cau",
                                               "\xE9.cau"}));
}

}  // namespace

namespace {

TEST(TpaBuild, ArchivePastFourGibFailsBeforeWriting) {
    ArchiveDir d;
    for (const char* n : {"a.cau", "b.cau", "c.cau"}) {
        d.add(n, {});
        // Three 1500 MiB files make 4,718,592,000 bytes, more than a 32-bit length field holds.
        // The build fails with that limit in why before writing anything, so snd still holds only
        // the three files.
        std::filesystem::resize_file(d.dir() + n, 1500u << 20);  // sparse: no disk used
    }
    pw::BuildResult r = d.build({"a.cau", "b.cau", "c.cau"});
    EXPECT_EQ(r.outcome, BuildOutcome::Failed);
    EXPECT_NE(r.why.find("4,294,967,295"), std::string::npos) << r.why;
    EXPECT_FALSE(std::filesystem::exists(d.dir() + "x.tpa"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir()), {}), 3);
}

}  // namespace
