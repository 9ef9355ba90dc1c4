// Changing archives from the command line: ids that survive extract and pack
// without names, pack's refusals and NAME rules, add/remove/rename/set/alias
// on plain archives and on archives in the game's full layout, and extracting
// chosen entries. Every archive written is read back with the archive reader.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "archive.h"
#include "archive_fixture.h"
#include "byte_source.h"
#include "game_archive_fixture.h"
#include "run_cli.h"
#include "sample_names.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

// Every identifier of an archive file as (id, the bytes of its sound), in
// index order.
using Entries = std::vector<std::pair<pw::SampleId, Bytes>>;

// Reads exactly s.size bytes at s.offset. A failed read is reported, but the buffer is still
// returned.
Bytes soundBytes(pw::ByteSource& src, const pw::ArchiveSound& s) {
    Bytes data(s.size);
    EXPECT_TRUE(src.readAt(s.offset, data.data(), data.size()));
    return data;
}

// Read through a file source, so the bytes come from readAt on the file on disk. Each identifier
// adds its sound's bytes, so ids that share a sound repeat the same bytes.
Entries entriesOf(const std::filesystem::path& archive) {
    pw::FileSource src;
    EXPECT_TRUE(src.open(archive.string()).ok()) << archive;
    pw::ArchiveRead read = pw::readArchive(src);
    EXPECT_TRUE(read.usable()) << archive;
    Entries out;
    for (const pw::Identifier& i : read.archive.ids)
        out.emplace_back(i.id, soundBytes(src, read.archive.sounds[i.sound]));
    return out;
}

// Compares contents regardless of index order. If an id were repeated, only its first entry would
// be kept in the map.
std::map<pw::SampleId, Bytes> asSet(const Entries& e) { return {e.begin(), e.end()}; }

// The paths are sorted relative paths of regular files only, so results do not depend on the order
// of directory iteration.
std::vector<std::string> filesBelow(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

pw::SampleId id(const char* name) { return pw::computeSampleId(name); }

// A small 8-bit mono 11025 Hz CAU file. Different seeds give different sample bytes, so entries
// built from them can be told apart.
Bytes sound(uint8_t seed, size_t n = 50) {
    return fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(n, seed));
}

TEST(CliEdit, ExtractThenPackKeepsEveryIdWithoutAListing) {
    fx::TempDir tmp;
    // Names nobody knows: the archive alone carries the ids.
    fx::writeFile(tmp / "game.tpa", fx::tpaArchive(fx::threeSounds()));
    // No listing is present, so extract names each file by its id name. Entry 0 is not written as
    // missing.cau.
    RunResult r = packwright(tmp, "extract game.tpa -o out");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string door = pw::sampleIdName(id("door"));
    EXPECT_TRUE(std::filesystem::exists(tmp / "out" / (door + ".cau")));
    EXPECT_FALSE(std::filesystem::exists(tmp / "out/missing.cau"));

    // pack writes into the folder it packs. The entries are compared as sets because pack need not
    // keep the original index order.
    r = packwright(tmp, "pack out again.tpa");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asSet(entriesOf(tmp / "out/again.tpa")), asSet(entriesOf(tmp / "game.tpa")));
    // pack also writes a listing naming each id with its id name and CRLF endings.
    EXPECT_TRUE(
        contains(fx::readText(tmp / "out/again_SampleIDs.txt"), "INGAME SAMPLE: " + door + "\r\n"));
    // The listing written names the ids, so list and a second round trip agree.
    r = packwright(tmp, "list out/again.tpa");
    // list prints each name indented by two spaces, here the id name the new listing gives.
    EXPECT_TRUE(contains(r.out, "  " + door + "\n")) << r.out;
    EXPECT_EQ(packwright(tmp, "verify out/again.tpa").code, 0);
}

TEST(CliEdit, PackRefusesSharedIdsAndFilesThatAreNotCau) {
    const Bytes renamedWav = fx::pcmWav(fx::pattern(40));
    // Its caption block, read apart from the header, holds no record's end.
    Bytes endlessCaption = fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(50), "Hello");
    // Only the block from offset 36 up to the decoded header size is filled. The header still
    // decodes, so the refusal must come from reading the block.
    std::fill(endlessCaption.begin() + 36,
              endlessCaption.begin() + pw::decodeCauHeader(endlessCaption.data()).headerSize, 0xFF);
    struct Case {
        const char* what;
        // Each case adds these files beside three valid sounds. pack must exit with 1, name every
        // string in named, and write neither the archive nor its listing.
        std::vector<std::pair<const char*, Bytes>> files;  // beside a.cau, b.cau, c.cau
        std::vector<const char*> named;                    // in stderr
    };
    const Case cases[] = {
        {"the placeholder's name", {{"missing.cau", sound(9)}}, {"missing.cau", "placeholder"}},
        {"names that differ in case",
         {{"Door.cau", sound(9)}, {"door.cau", sound(8)}},
         {"Door.cau", "door.cau"}},
        {"a CRC collision",
         {{"plumless.cau", sound(9)}, {"buckeroo.cau", sound(8)}},
         {"plumless.cau", "buckeroo.cau"}},
        {"an id name and the name it stands for",
         {{"door.cau", sound(9)}, {"0x8AE5542D.cau", sound(8)}},
         {"door.cau", "0x8AE5542D.cau"}},
        {"five bytes of junk", {{"junk.cau", fx::pattern(5)}}, {"junk.cau"}},
        {"a renamed WAV", {{"wav.cau", renamedWav}}, {"wav.cau", "not a usable CAU file"}},
        {"two files that are not CAU",
         {{"junk.cau", fx::pattern(5)}, {"wav.cau", renamedWav}},
         {"junk.cau", "wav.cau"}},
        {"a caption block with no end",
         {{"talk.cau", endlessCaption}},
         {"talk.cau", "not a usable CAU file"}},
    };
    for (const Case& c : cases) {
        fx::TempDir tmp;
        std::filesystem::create_directory(tmp / "snd");
        // Seeds 1 to 3 keep a, b and c distinct from the cases' sounds, which use seeds 8 and 9.
        uint8_t seed = 1;
        for (const char* n : {"a.cau", "b.cau", "c.cau"})
            fx::writeFile(tmp / "snd" / n, sound(seed++));
        for (const auto& [name, bytes] : c.files) fx::writeFile(tmp / "snd" / name, bytes);
        RunResult r = packwright(tmp, "pack snd x.tpa");
        EXPECT_EQ(r.code, 1) << c.what;
        for (const char* n : c.named) EXPECT_TRUE(contains(r.err, n)) << c.what << ": " << r.err;
        // A refusal writes no partial archive or listing at all.
        EXPECT_FALSE(std::filesystem::exists(tmp / "snd/x.tpa")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(tmp / "snd/x_SampleIDs.txt")) << c.what;
    }
}

TEST(CliEdit, PackNameIsAFileNameAndOutputGoesWhereAsked) {
    struct Case {
        // Each case runs pack on the same three sounds in snd. It checks the exit code, a message,
        // and which files appear relative to the scratch folder.
        const char* args;
        int code;
        std::vector<const char*> written;  // relative to the scratch folder
        const char* message;
    };
    // NAME must be a bare file name, so a path is a usage error (code 2). A name without an
    // extension is kept as given, and the listing name drops the extension whatever its case. -o
    // takes either a full path or a folder, and a folder needs NAME. NAME together with a full -o
    // path is refused.
    const Case cases[] = {
        {"pack snd sub/mod.tpa", 2, {}, "snd/mod.tpa"},
        {"pack snd mymod", 0, {"snd/mymod", "snd/mymod_SampleIDs.txt"}, ""},
        {"pack snd m.TPA", 0, {"snd/m.TPA", "snd/m_SampleIDs.txt"}, ""},
        {"pack snd -o else/mod.tpa", 0, {"else/mod.tpa", "else/mod_SampleIDs.txt"}, ""},
        {"pack snd mod.tpa -o else/", 0, {"else/mod.tpa", "else/mod_SampleIDs.txt"}, ""},
        {"pack snd -o else/", 2, {}, "NAME"},
        {"pack snd mod.tpa -o else/x.tpa", 2, {}, "not both"},
    };
    for (const Case& c : cases) {
        fx::TempDir tmp;
        std::filesystem::create_directories(tmp / "snd");
        std::filesystem::create_directories(tmp / "else");
        uint8_t seed = 1;
        for (const char* n : {"a.cau", "b.cau", "c.cau"})
            fx::writeFile(tmp / "snd" / n, sound(seed++));
        RunResult r = packwright(tmp, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << c.args << ": " << r.err;
        for (const char* w : c.written)
            EXPECT_TRUE(std::filesystem::exists(tmp / w)) << c.args << " " << w;
        if (c.code != 0) {
            // filesBelow counts recursively, so 3 means only the three inputs exist and nothing
            // was written anywhere after a refusal.
            EXPECT_EQ(filesBelow(tmp.path).size(), 3u) << c.args;
        }
    }
}

// A packed archive with its listing: door, voice and wind as entries 1 to 3.
struct Archive {
    fx::TempDir tmp;
    Entries base;
    // Packs with -o into the scratch folder and then deletes snd. Before an edit the folder holds
    // only s.tpa, its listing and the case's inputs. base records entry 0, which is the
    // placeholder, then door, voice and wind.
    Archive() {
        std::filesystem::create_directories(tmp / "snd");
        for (const fx::Sound& s : fx::threeSounds())
            fx::writeFile(tmp / "snd" / (s.name + ".cau"), s.cau);
        RunResult r = packwright(tmp, "pack snd -o s.tpa");
        EXPECT_EQ(r.code, 0) << r.err;
        std::filesystem::remove_all(tmp / "snd");
        base = entriesOf(tmp / "s.tpa");
    }
};

TEST(CliEdit, EditsKeepEveryOtherEntryAndTheListingInStep) {
    // A WAV file is added as wav2cau converts it with the same options.
    auto viaWav2Cau = [](const Bytes& wav, const std::string& options) {
        fx::TempDir ref;
        fx::writeFile(ref / "in.wav", wav);
        EXPECT_EQ(packwright(ref, "wav2cau " + options + " in.wav").code, 0) << options;
        return fx::readFile(ref / "in.cau");
    };
    // A 16-bit mono WAV and a 24-bit 48000 Hz stereo one. The second must be converted, and add
    // reports that conversion on stderr.
    const Bytes pcm16 = fx::pcmWav(fx::pattern(4000, 3), 1, 22050, 16);
    const Bytes daw24 = fx::pcmWav(fx::pattern(6000, 4), 2, 48000, 24);
    const Bytes captionedIma = viaWav2Cau(pcm16, "--adpcm --caption Hi");
    const Bytes ready24 = viaWav2Cau(daw24, ""), mono24 = viaWav2Cau(daw24, "--mono");
    const Bytes newDoor = sound(21), creak = sound(20);
    struct Case {
        std::string args;
        std::vector<std::pair<const char*, Bytes>> inputs;
        int code;
        // Entries after a successful edit, as (sample name, bytes) with an
        // empty bytes meaning "as before"; the listing names them in order.
        std::vector<std::pair<const char*, Bytes>> after;
        std::vector<const char*> errors;  // in stderr
    };
    // Notable cases: an existing name needs --replace; --exact refuses a WAV that needs
    // converting; names that differ only in case clash; a bare hex name is taken as an id, so
    // 12345678 becomes 0x12345678; and Wind clashes with entry 3 (wind). The placeholder is
    // refused by name and by its hex form.
    const Case cases[] = {
        {"add s.tpa creak.cau",
         {{"creak.cau", creak}},
         0,
         {{"door", {}}, {"voice", {}}, {"wind", {}}, {"creak", creak}},
         {}},
        {"add s.tpa door.cau",
         {{"door.cau", newDoor}},
         1,
         {},
         {"door.cau", "entry 1 (door)", "--replace"}},
        {"add s.tpa --replace door.cau",
         {{"door.cau", newDoor}},
         0,
         {{"door", newDoor}, {"voice", {}}, {"wind", {}}},
         {}},
        {"add s.tpa --adpcm --caption Hi creak.wav",
         {{"creak.wav", pcm16}},
         0,
         {{"door", {}}, {"voice", {}}, {"wind", {}}, {"creak", captionedIma}},
         {}},
        {"add s.tpa daw.wav",
         {{"daw.wav", daw24}},
         0,
         {{"door", {}}, {"voice", {}}, {"wind", {}}, {"daw", ready24}},
         {"daw.wav: 24-bit 48000 Hz stereo -> 16-bit stereo (dithered)"}},
        {"add s.tpa --replace --mono door.wav",
         {{"door.wav", daw24}},
         0,
         {{"door", mono24}, {"voice", {}}, {"wind", {}}},
         {"door.wav: 24-bit 48000 Hz stereo -> 16-bit mono (dithered)"}},
        {"add s.tpa --exact daw.wav", {{"daw.wav", daw24}}, 1, {}, {"daw.wav", "drop --exact"}},
        {"add s.tpa 0x12345678.cau",
         {{"0x12345678.cau", creak}},
         0,
         {{"door", {}}, {"voice", {}}, {"wind", {}}, {"0x12345678", creak}},
         {}},
        {"add s.tpa creak.cau Creak.cau",
         {{"creak.cau", creak}, {"Creak.cau", newDoor}},
         1,
         {},
         {"creak.cau", "Creak.cau"}},
        {"add s.tpa --replace missing.cau",
         {{"missing.cau", creak}},
         1,
         {},
         {"missing.cau", "placeholder"}},
        {"add s.tpa junk.cau",
         {{"junk.cau", fx::pattern(5)}},
         1,
         {},
         {"junk.cau", "not a usable CAU"}},
        {"add s.tpa door.txt", {{"door.txt", creak}}, 1, {}, {"door.txt"}},
        {"remove s.tpa voice", {}, 0, {{"door", {}}, {"wind", {}}}, {}},
        {"remove s.tpa " + pw::sampleIdHex(id("wind")), {}, 0, {{"door", {}}, {"voice", {}}}, {}},
        {"remove s.tpa missing", {}, 1, {}, {"placeholder"}},
        {"remove s.tpa f0a07bd9", {}, 1, {}, {"placeholder"}},
        {"remove s.tpa door gone", {}, 1, {}, {"gone"}},
        {"rename s.tpa door gate", {}, 0, {{"gate", {}}, {"voice", {}}, {"wind", {}}}, {}},
        {"rename s.tpa door 12345678",
         {},
         0,
         {{"0x12345678", {}}, {"voice", {}}, {"wind", {}}},
         {}},
        {"rename s.tpa door Wind", {}, 1, {}, {"door", "Wind", "entry 3 (wind)"}},
        {"rename s.tpa missing gate", {}, 1, {}, {"placeholder"}},
    };
    for (const Case& c : cases) {
        Archive a;
        for (const auto& [name, bytes] : c.inputs) fx::writeFile(a.tmp / name, bytes);
        const Bytes oldArchive = fx::readFile(a.tmp / "s.tpa");
        const Bytes oldListing = fx::readFile(a.tmp / "s_SampleIDs.txt");
        // Names before the run. Afterwards the folder must list the same names, so inputs stay and
        // no temporary file remains, whether the edit succeeded or not.
        std::vector<std::string> files = a.tmp.names();
        RunResult r = packwright(a.tmp, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        for (const char* e : c.errors) EXPECT_TRUE(contains(r.err, e)) << c.args << ": " << r.err;
        EXPECT_EQ(a.tmp.names(), files) << c.args;  // nothing left behind
        // After a refusal, the archive and the listing must be byte for byte as they were.
        if (c.code != 0) {
            EXPECT_EQ(fx::readFile(a.tmp / "s.tpa"), oldArchive) << c.args;
            EXPECT_EQ(fx::readFile(a.tmp / "s_SampleIDs.txt"), oldListing) << c.args;
            continue;
        }
        // Entry 0 and every entry not edited keep their bytes.
        Entries want{a.base[0]};
        std::string listing;
        for (const auto& [name, bytes] : c.after) {
            Bytes data = bytes;
            // An empty bytes means unchanged. The old entry is found by the id of the name; a
            // renamed door (gate, 0x12345678) has no old entry under its new id, so it falls back
            // to base[1], door's bytes.
            if (data.empty()) {
                // "As before": the entry of that name, or of door for a renamed one.
                for (size_t i = 1; i < a.base.size(); ++i)
                    if (a.base[i].first == pw::sampleIdOfName(name)) data = a.base[i].second;
                if (data.empty()) data = a.base[1].second;
            }
            want.emplace_back(pw::sampleIdOfName(name), data);
            // The listing must name the ids in the order of after, with CRLF endings.
            listing += std::string("INGAME SAMPLE: ") + name + "\r\n";
        }
        // The comparison is in order, so an edit keeps index order and appends new ids at the end.
        EXPECT_EQ(entriesOf(a.tmp / "s.tpa"), want) << c.args;
        EXPECT_EQ(fx::readText(a.tmp / "s_SampleIDs.txt"), listing) << c.args;
        RunResult v = packwright(a.tmp, "verify s.tpa");
        EXPECT_EQ(v.code, 0) << c.args << ": " << v.out;
    }
}

// Edits copy the entries that lie back to back as one run, in stretches; with
// or without gaps between them, every entry kept has its own bytes afterwards.
TEST(CliEdit, EditsKeepEachEntrysBytesWhateverTheOldLayout) {
    std::vector<fx::Sound> sounds = fx::threeSounds();
    // Larger than one copy stretch, so a run is copied in pieces.
    sounds.push_back({"rain", fx::cauFile(fx::pcmHeader(), fx::pattern((17u << 20) + 3, 11))});
    sounds.push_back({"bell", sound(12)});
    struct Layout {
        const char* what;
        size_t gap;
    };
    // The gap is passed to tpaArchive: 0 packs the sounds back to back, and 7 leaves bytes between
    // them.
    const Layout layouts[] = {{"back to back", 0}, {"with gaps", 7}};
    const Bytes creak = sound(20);
    for (const Layout& l : layouts) {
        // Each layout gets an append and a removal from the middle of the run.
        for (const char* edit : {"add s.tpa creak.cau", "remove s.tpa voice"}) {
            fx::TempDir tmp;
            fx::writeFile(tmp / "s.tpa", fx::tpaArchive(sounds, l.gap));
            fx::writeFile(tmp / "creak.cau", creak);
            Entries want;
            for (auto& e : entriesOf(tmp / "s.tpa"))
                if (e.first != id("voice") || edit[0] == 'a') want.push_back(std::move(e));
            if (edit[0] == 'a') want.emplace_back(id("creak"), creak);
            RunResult r = packwright(tmp, edit);
            ASSERT_EQ(r.code, 0) << l.what << ", " << edit << ": " << r.err;
            // Compared with == inside EXPECT_TRUE, so a failure does not print the 17 MB entry.
            EXPECT_TRUE(entriesOf(tmp / "s.tpa") == want) << l.what << ", " << edit;
            RunResult v = packwright(tmp, "verify s.tpa");
            EXPECT_EQ(v.code, 0) << l.what << ", " << edit << ": " << v.out;
        }
    }
}

TEST(CliEdit, WithoutAListingNoneIsMade) {
    Archive a;
    std::filesystem::remove(a.tmp / "s_SampleIDs.txt");
    fx::writeFile(a.tmp / "creak.cau", sound(20));
    RunResult r = packwright(a.tmp, "add s.tpa creak.cau");
    EXPECT_EQ(r.code, 0) << r.err;
    // With no listing beside it, add creates none. Stdout reports the new count and the archive's
    // size in bytes, and only creak.cau and s.tpa remain.
    EXPECT_EQ(r.out, "s.tpa: added creak; 4 sounds, " +
                         std::to_string(std::filesystem::file_size(a.tmp / "s.tpa")) + " bytes\n");
    EXPECT_EQ(a.tmp.names(), (std::vector<std::string>{"creak.cau", "s.tpa"}));
}

TEST(CliEdit, ExtractChosenEntriesToFilesStdoutOrWav) {
    Archive a;
    const Bytes& door = a.base[1].second;
    const std::string windHex = pw::sampleIdHex(id("wind"));
    // One entry is chosen by name and one by hex id. The hex one is written as wind.cau because
    // the listing names it, and voice is not written.
    RunResult r = packwright(a.tmp, "extract s.tpa door " + windHex + " -o out");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "2 written")) << r.out;
    EXPECT_EQ(fx::readFile(a.tmp / "out/door.cau"), door);
    EXPECT_TRUE(std::filesystem::exists(a.tmp / "out/wind.cau"));
    EXPECT_FALSE(std::filesystem::exists(a.tmp / "out/voice.cau"));

    // -o - writes the single entry's raw CAU bytes to stdout.
    r = packwright(a.tmp, "extract s.tpa door -o -");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Bytes(r.out.begin(), r.out.end()), door);

    // --wav writes what cau2wav writes, to a file or to stdout.
    ASSERT_EQ(packwright(a.tmp, "cau2wav out/door.cau -o ref.wav").code, 0);
    r = packwright(a.tmp, "extract s.tpa door --wav -o wav");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readFile(a.tmp / "wav/door.wav"), fx::readFile(a.tmp / "ref.wav"));
    r = packwright(a.tmp, "extract s.tpa door --wav -o -");
    EXPECT_EQ(Bytes(r.out.begin(), r.out.end()), fx::readFile(a.tmp / "ref.wav"));

    // Stdout takes exactly one entry, so two entries or none is a usage error (code 2). An unknown
    // name fails with 1. In every case nothing is printed and no output folder is made, so door is
    // not written either.
    const std::pair<const char*, int> refused[] = {
        {"extract s.tpa door voice -o -", 2},
        {"extract s.tpa -o -", 2},
        {"extract s.tpa door nothere -o none", 1},
    };
    for (const auto& [args, code] : refused) {
        r = packwright(a.tmp, args);
        EXPECT_EQ(r.code, code) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_FALSE(std::filesystem::exists(a.tmp / "none")) << args;
    }
    // Entry 0 when asked for, by name.
    r = packwright(a.tmp, "extract s.tpa missing -o ph");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readFile(a.tmp / "ph/missing.cau"), a.base[0].second);
}

// Effects.tpa in small (game_archive_fixture.h) with a listing that names its
// ids, and what an edit is expected to leave of it.
struct WantId {
    std::string name;
    // These defaults are the floats a new id gets when add is given none, as in "a new id gets the
    // usual floats".
    float attenuation = 1.0f, volume = 0.0f;
    int sound = 0;  // ids with one number share one stored sound
    Bytes bytes;    // that sound's CAU file
};
struct WantArchive {
    // In index order. Names may repeat, as with the repeated speech case.
    std::vector<WantId> ids;
    std::vector<pw::CollisionRecord> collisions;

    // The last id of `name`, the one the game plays.
    WantId& last(const std::string& name) {
        // Searches from the end because the game plays the last id of a repeated name. If the name
        // is absent, a failure is recorded and the first id is returned so the caller can go on.
        for (size_t i = ids.size(); i-- > 0;)
            if (ids[i].name == name) return ids[i];
        ADD_FAILURE() << name << " is not in the expected archive";
        return ids.front();
    }
    // Removes only the last id of that name, matching what remove does to a repeated id.
    void eraseLast(const std::string& name) {
        for (size_t i = ids.size(); i-- > 0;)
            if (ids[i].name == name) {
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        ADD_FAILURE() << name << " is not in the expected archive";
    }
    void renameInCollisions(const std::string& from, const std::string& to) {
        // Every occurrence of the old id in any record's sounds takes the new id, matching what
        // rename does to collisions.
        for (pw::CollisionRecord& r : collisions)
            for (pw::SampleId& s : r.sounds)
                if (s == pw::computeSampleId(from)) s = pw::computeSampleId(to);
    }
};

struct Effects {
    fx::GameLayout layout = fx::effectsLayout();
    // names[i] is the name of layout.ids[i]. addId appends to both, keeping them aligned, and the
    // listing and want() depend on that.
    std::vector<std::string> names = {"roar", "hit", "roar_far", "scrape", "speech"};
    Effects() {
        // A value kept bit for bit, as a float round trip might not.
        layout.ids[1].volume = -0.0f;
    }
    void addId(const std::string& name, size_t sound, float attenuation, float volume) {
        layout.ids.push_back({pw::computeSampleId(name), sound, attenuation, volume});
        names.push_back(name);
    }
    // Each id takes its layout sound index as its expected sound number, plus that sound's bytes.
    // Ids on one stored sound therefore get one number.
    WantArchive want() const {
        WantArchive w;
        for (size_t i = 0; i < layout.ids.size(); ++i) {
            const fx::GameId& g = layout.ids[i];
            w.ids.push_back({names[i], g.attenuation, g.volume, static_cast<int>(g.sound),
                             layout.sounds[g.sound]});
        }
        w.collisions = layout.collisions;
        return w;
    }
};

// The listing for `names`, without a line for the placeholder.
std::string listingOf(const std::vector<std::string>& names) {
    std::string out;
    // Only the first "missing" is skipped. Any later id of that name gets a listing line of its
    // own.
    bool placeholderSkipped = false;
    for (const std::string& n : names) {
        if (n == "missing" && !placeholderSkipped) {
            placeholderSkipped = true;
            continue;
        }
        out += pw::listingLine(n);
    }
    return out;
}

// Field by field: each id, its floats' bits, its header copy and its sound's
// bytes, which ids share a sound, the collision records, and that nothing
// else is stored.
void expectArchive(const std::filesystem::path& path, const WantArchive& w,
                   const std::string& what) {
    pw::FileSource src;
    ASSERT_TRUE(src.open(path.string()).ok()) << what;
    pw::ArchiveRead read = pw::readArchive(src);
    ASSERT_TRUE(read.usable()) << what;
    const pw::Archive& a = read.archive;
    ASSERT_EQ(a.ids.size(), w.ids.size()) << what;
    // The first id of each expected number fixes which stored sound that number maps to. Every
    // later id with the number must land on that same stored sound.
    std::map<int, size_t> stored;  // expected sound number -> the model's sound
    uint64_t soundBytesTotal = 0;
    for (size_t i = 0; i < w.ids.size(); ++i) {
        const WantId& want = w.ids[i];
        const pw::Identifier& got = a.ids[i];
        const std::string at = what + ", id " + std::to_string(i) + " (" + want.name + ")";
        EXPECT_EQ(got.id, pw::sampleIdOfName(want.name)) << at;
        EXPECT_EQ(got.attenuation, pw::bitsOfFloat(want.attenuation)) << at;
        EXPECT_EQ(got.volume, pw::bitsOfFloat(want.volume)) << at;
        // The index's header copy must be the start of the expected CAU file.
        EXPECT_TRUE(std::equal(got.header.begin(), got.header.end(), want.bytes.begin())) << at;
        EXPECT_EQ(soundBytes(src, a.sounds[got.sound]), want.bytes) << at;
        auto [it, added] = stored.try_emplace(want.sound, got.sound);
        EXPECT_EQ(it->second, got.sound) << at << ": does not share the sound it should";
        // Each stored sound's bytes are counted once, for the file-size check below.
        if (added) soundBytesTotal += want.bytes.size();
    }
    std::set<size_t> distinct;
    for (const pw::Identifier& i : a.ids) distinct.insert(i.sound);
    // Together with the check above, this makes expected sound numbers and stored sounds match one
    // to one.
    EXPECT_EQ(distinct.size(), stored.size()) << what << ": ids share sounds they should not";
    EXPECT_EQ(a.collisions, w.collisions) << what;
    // The size must equal the space up to the entry after the last id, plus each sound once, plus
    // the collision records. Any bytes no id plays would make the file larger.
    EXPECT_EQ(a.fileSize, pw::tpaEntryAt(w.ids.size()) + soundBytesTotal +
                              uint64_t{pw::kCollisionRecordSize} * w.collisions.size())
        << what << ": the archive stores more or less than its ids play";
}

TEST(CliEdit, GameLayoutEditsKeepEverythingTheyDoNotChange) {
    const Bytes creak = fx::cauFile(fx::pcmHeader(1, 16, 22050), fx::pattern(80, 21));
    const Bytes newRoar = fx::cauFile(fx::pcmHeader(1, 16, 22050), fx::pattern(120, 22));
    // A 1,023-byte name is accepted by alias. At 1,024 bytes, rename and alias refuse and quote
    // the limit as "1,023".
    const std::string name1023(1023, 'n'), name1024(1024, 'n');
    // Collision materials are named in errors by their id names unless a materials list beside the
    // archive gives the names.
    const std::string woodHex = pw::sampleIdName(pw::computeSampleId("WOOD"));
    const std::string metalHex = pw::sampleIdName(pw::computeSampleId("METAL"));
    // Expected in stderr when floats are set in an archive other than Effects.tpa, and absent from
    // stderr otherwise.
    const char* const vocalNote = "only from Effects.tpa";
    // "speech" twice, the last on hit's sound; "missing" on speech's sound.
    auto repeated = [](Effects& e) { e.addId("speech", 1, 1.0f, -2.0f); };
    auto placeholder = [](Effects& e) { e.addId("missing", 3, 1.0f, 0.0f); };
    using Change = std::function<void(WantArchive&)>;
    struct Case {
        const char* what;
        std::string args;  // the command, then the archive, then these
        std::vector<std::pair<std::string, Bytes>> inputs;
        int code;
        Change change = {};                    // to the archive as it was; none for a refusal
        std::vector<std::string> err = {};     // in stderr
        std::vector<std::string> notErr = {};  // not in stderr
        std::function<void(Effects&)> layout = {};
        std::string archive = "Effects.tpa";
    };
    const Case cases[] = {
        {"a new id gets the usual floats",
         "add @ creak.cau",
         {{"creak.cau", creak}},
         0,
         [&](WantArchive& w) {
             // 10 serves as a fresh sound number. expectArchive only groups ids by these numbers,
             // so creak must be stored apart from every existing sound.
             w.ids.push_back({"creak", 1.0f, 0.0f, 10, creak});
         },
         {},
         {vocalNote}},
        {"a new id with its floats",
         "add @ --attenuation 0.5 --volume -3 creak.cau",
         {{"creak.cau", creak}},
         0,
         [&](WantArchive& w) {
             w.ids.push_back({"creak", 0.5f, -3.0f, 10, creak});
         },
         {},
         {vocalNote}},
        {"floats in an archive the game does not read them from",
         "add @ --attenuation 0.5 creak.cau",
         {{"creak.cau", creak}},
         0,
         [&](WantArchive& w) {
             w.ids.push_back({"creak", 0.5f, 0.0f, 10, creak});
         },
         {vocalNote},
         {},
         {},
         "sounds.tpa"},
        {"replacing one id of a shared sound leaves the other on the old one",
         "add @ --replace roar.cau",
         {{"roar.cau", newRoar}},
         0,
         [&](WantArchive& w) {
             // roar takes the new sound while roar_far keeps the old one. stderr names roar_far.
             w.last("roar").sound = 10;
             w.last("roar").bytes = newRoar;
         },
         {"roar_far", "keep the old sound"}},
        {"a replaced id keeps the floats not given",
         "add @ --replace --volume -1 roar.cau",
         {{"roar.cau", newRoar}},
         0,
         [&](WantArchive& w) {
             // 0.5 is roar's attenuation in the fixture, kept because only --volume was given.
             w.last("roar") = {"roar", 0.5f, -1.0f, 10, newRoar};
         },
         {}},
        {"an id already there without --replace",
         "add @ roar.cau",
         {{"roar.cau", newRoar}},
         1,
         {},
         {"roar.cau", "--replace"}},
        {"a file of no name", "add @ .cau", {{".cau", creak}}, 1, {}, {"at least one"}},
        {"a volume above 0 for add",
         "add @ --volume 2 creak.cau",
         {{"creak.cau", creak}},
         1,
         {},
         {"--volume 2"}},
        {"removing one id of a shared sound keeps the sound",
         "remove @ roar_far",
         {},
         0,
         [](WantArchive& w) { w.eraseLast("roar_far"); },
         {"its sound stays for roar"}},
        {"removing every id of a sound drops the sound",
         "remove @ roar roar_far",
         {},
         0,
         [](WantArchive& w) {
             w.eraseLast("roar");
             w.eraseLast("roar_far");
         }},
        {"an id collisions play is refused, by their materials",
         "remove @ hit",
         {},
         1,
         {},
         {woodHex, "Anne", metalHex, "TERRAIN", "impact 1", "--force"}},
        {"the materials list beside the archive names them",
         "remove @ scrape",
         {{"Effects_Materials.txt",
           Bytes{'W', 'O', 'O', 'D', '\n', 'M', 'E', 'T', 'A', 'L', '\n'}}},
         1,
         {},
         {"METAL", "TERRAIN", "(slide)"},
         {metalHex}},
        {"--force removes it all the same; the records keep its id",
         "remove @ --force hit",
         {},
         0,
         [](WantArchive& w) { w.eraseLast("hit"); },
         {"play nothing"}},
        {"renaming an id renames it in the collisions that play it",
         "rename @ hit thud",
         {},
         0,
         [](WantArchive& w) {
             w.last("hit").name = "thud";
             w.renameInCollisions("hit", "thud");
         },
         {"now play it"}},
        {"renaming a slide's id",
         "rename @ scrape grind",
         {},
         0,
         [](WantArchive& w) {
             w.last("scrape").name = "grind";
             w.renameInCollisions("scrape", "grind");
         }},
        {"renaming onto an id that is there",
         "rename @ roar speech",
         {},
         1,
         {},
         {"keeps only one"}},
        {"a new name of 1,024 bytes", "rename @ roar " + name1024, {}, 1, {}, {"1,023"}},
        {"a new name of no byte", "rename @ roar ''", {}, 1, {}, {"at least one"}},
        {"set changes that id alone, not the ids on its sound",
         "set @ roar --attenuation 2 --volume -1.5",
         {},
         0,
         [](WantArchive& w) {
             w.last("roar").attenuation = 2.0f;
             w.last("roar").volume = -1.5f;
         },
         {},
         {vocalNote}},
        {"set of one float keeps the other; no fall-off at 0",
         "set @ roar hit --attenuation 0",
         {},
         0,
         [](WantArchive& w) {
             w.last("roar").attenuation = 0.0f;
             w.last("hit").attenuation = 0.0f;
         }},
        {"set in an archive the game does not read them from",
         "set @ roar --volume -2",
         {},
         0,
         [](WantArchive& w) { w.last("roar").volume = -2.0f; },
         {vocalNote},
         {},
         {},
         "sounds.tpa"},
        {"an attenuation below 0", "set @ roar --attenuation -1", {}, 1, {}, {"--attenuation -1"}},
        {"a volume above 0", "set @ roar --volume 0.5", {}, 1, {}, {"--volume 0.5"}},
        {"a NaN volume", "set @ roar --volume nan", {}, 1, {}, {"--volume nan"}},
        {"a volume that is no number", "set @ roar --volume loud", {}, 2, {}, {"loud"}},
        {"set without a value", "set @ roar", {}, 2, {}, {"--attenuation"}},
        {"set of an id not there", "set @ gone --volume -1", {}, 1, {}, {"gone"}},
        {"alias adds ids on the sound, with its floats",
         "alias @ roar roar_near " + name1023,
         {},
         0,
         [&](WantArchive& w) {
             WantId roar = w.last("roar");
             roar.name = "roar_near";
             w.ids.push_back(roar);
             roar.name = name1023;
             w.ids.push_back(roar);
         }},
        {"an alias that is there", "alias @ roar speech", {}, 1, {}, {"speech"}},
        {"an alias of an id not there", "alias @ gone bark", {}, 1, {}, {"gone"}},
        {"an alias of 1,024 bytes", "alias @ roar " + name1024, {}, 1, {}, {"1,023"}},
        {"a repeated id: set changes the one the game plays",
         "set @ speech --volume -4",
         {},
         0,
         [](WantArchive& w) { w.last("speech").volume = -4.0f; },
         {"2 times"},
         {},
         repeated},
        {"a repeated id: remove takes the one the game plays",
         "remove @ speech",
         {},
         0,
         [](WantArchive& w) { w.eraseLast("speech"); },
         {"2 times"},
         {},
         repeated},
        {"a repeated id: replace gives the new sound to the last",
         "add @ --replace speech.cau",
         {{"speech.cau", creak}},
         0,
         [&](WantArchive& w) {
             w.last("speech").sound = 10;
             w.last("speech").bytes = creak;
         },
         {"2 times"},
         {},
         repeated},
        {"the placeholder is not removed, wherever it is",
         "remove @ missing",
         {},
         1,
         {},
         {"placeholder"},
         {},
         placeholder},
        {"the placeholder is not replaced",
         "add @ --replace missing.cau",
         {{"missing.cau", creak}},
         1,
         {},
         {"placeholder"},
         {},
         placeholder},
        {"an id sharing the placeholder's sound goes, the sound stays",
         "remove @ speech",
         {},
         0,
         [](WantArchive& w) { w.eraseLast("speech"); },
         {"stays for missing"},
         {},
         placeholder},
    };
    // Each case builds Effects, lets the case change its layout, writes the archive and a listing
    // that names every id except the placeholder, then adds the inputs.
    for (const Case& c : cases) {
        fx::TempDir tmp;
        Effects effects;
        if (c.layout) c.layout(effects);
        fx::writeFile(tmp / c.archive, fx::gameArchive(effects.layout).bytes);
        const std::filesystem::path listing = pw::companionListingPath((tmp / c.archive).string());
        fx::writeText(listing, listingOf(effects.names));
        for (const auto& [name, bytes] : c.inputs) fx::writeFile(tmp / name, bytes);
        // A snapshot of every file in the folder, compared after the command.
        const auto before = fx::snapshot(tmp.path);

        std::string args = c.args;
        // The first @ in the command becomes the archive's file name, so one case can target
        // Effects.tpa or sounds.tpa.
        args.replace(args.find('@'), 1, c.archive);
        RunResult r = packwright(tmp, args);
        // Only the first 60 characters of the command go into messages, since some commands carry
        // a 1,023-byte name.
        const std::string what = std::string(c.what) + " (" + c.args.substr(0, 60) + ")";
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.err;
        for (const std::string& e : c.err) EXPECT_TRUE(contains(r.err, e)) << what << ": " << r.err;
        for (const std::string& e : c.notErr)
            EXPECT_FALSE(contains(r.err, e)) << what << ": " << r.err;
        const auto after = fx::snapshot(tmp.path);
        // A refusal must leave every file in the folder exactly as it was.
        if (c.code != 0) {
            EXPECT_EQ(after, before) << what;
            continue;
        }
        // Nothing left behind, nothing else touched.
        ASSERT_EQ(after.size(), before.size()) << what;
        for (const auto& [name, bytes] : before) {
            ASSERT_TRUE(after.count(name)) << what << ": " << name;
            // Only the archive and its listing may change; the input files stay as written.
            if (name != c.archive && name != listing.filename().string()) {
                EXPECT_EQ(after.at(name), bytes) << what << ": " << name;
            }
        }
        // The expectation is the unedited layout with the case's change applied.
        WantArchive want = effects.want();
        if (c.change) c.change(want);
        expectArchive(tmp / c.archive, want, what);
        std::vector<std::string> names;
        for (const WantId& i : want.ids) names.push_back(i.name);
        // The listing follows the new index order and still leaves out the placeholder.
        EXPECT_EQ(fx::readText(listing), listingOf(names)) << what;
    }
}

}  // namespace
