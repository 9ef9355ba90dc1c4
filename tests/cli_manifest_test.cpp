// extract -> edit manifest.txt -> pack of archives in the game's full layout:
// what the game reads comes back equal (each id's data, floats bit for bit
// and header copy, the sharing, the collision records), an edited manifest
// packs as edited, mistakes are named with nothing written; and pack of
// archives of one or two sounds.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "archive.h"
#include "byte_source.h"
#include "game_archive_fixture.h"
#include "placeholder.h"
#include "run_cli.h"
#include "sample_names.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

// Shorthand for the sample id of a name; every lookup in a GameView is keyed by it.
pw::SampleId id(const std::string& name) { return pw::computeSampleId(name); }

// One id as the game plays it.
struct Played {
    // Kept as raw float bits, so equality is bit for bit: -0.0 differs from 0, and a NaN with a
    // payload matches only the same bits.
    pw::FloatBits attenuation = 0, volume = 0;
    pw::CauHeaderBytes header{};
    // The sound's bytes, read from the archive at its offset and sized to its recorded size.
    Bytes data;
    std::set<pw::SampleId> sharedWith;  // every id on the same sound, itself included
    // Defaulted, so two Played values are equal only when every member is; expectSameGame still
    // compares field by field so a failure names the field.
    bool operator==(const Played&) const = default;
};

// What playback depends on, with ids keyed by value so index order and sound order drop out;
// collision records keep their order.
struct GameView {
    std::map<pw::SampleId, Played> ids;
    std::vector<pw::CollisionRecord> collisions;
    bool placeholder = false;
};

// Opens and reads an archive and builds its GameView. It uses EXPECT rather than ASSERT because
// gtest's fatal assertions can only return from void functions. A failed open or read is reported,
// and the incomplete view that comes back is then flagged by the comparison.
GameView gameView(const std::filesystem::path& archive) {
    GameView v;
    pw::FileSource src;
    EXPECT_TRUE(src.open(archive.string()).ok()) << archive;
    pw::ArchiveRead r = pw::readArchive(src);
    EXPECT_TRUE(r.usable()) << archive;
    const pw::Archive& a = r.archive;
    for (size_t i = 0; i < a.ids.size(); ++i) {
        // Only the index entry that a.find returns for its id is taken, so an id present twice
        // yields the one entry a lookup reaches.
        if (a.find(a.ids[i].id) != i) continue;
        const pw::Identifier& d = a.ids[i];
        // The data buffer is created at the sound's size so readAt can fill it in place;
        // sharedWith starts empty.
        Played p{d.attenuation, d.volume, d.header, Bytes(a.sounds[d.sound].size), {}};
        EXPECT_TRUE(src.readAt(a.sounds[d.sound].offset, p.data.data(), p.data.size()));
        // a.sharing gives the index positions of the entries on this sound; turning them into ids
        // makes the set independent of index order.
        for (size_t k : a.sharing(d.sound)) p.sharedWith.insert(a.ids[k].id);
        v.ids[d.id] = std::move(p);
    }
    v.collisions = a.collisions;
    // Only whether a placeholder exists is kept, not where it sits.
    v.placeholder = a.placeholder() != pw::Archive::npos;
    return v;
}

// Sizes are asserted first, so a missing or extra id stops the check. Each field has its own
// expectation tagged with the hex id, naming which id and field differ. Collisions are compared as
// one vector, order included.
void expectSameGame(const GameView& got, const GameView& want, const std::string& what) {
    EXPECT_EQ(got.placeholder, want.placeholder) << what;
    ASSERT_EQ(got.ids.size(), want.ids.size()) << what;
    for (const auto& [sid, p] : want.ids) {
        auto it = got.ids.find(sid);
        ASSERT_NE(it, got.ids.end()) << what << ": " << pw::sampleIdHex(sid);
        const Played& q = it->second;
        EXPECT_EQ(q.attenuation, p.attenuation) << what << ": " << pw::sampleIdHex(sid);
        EXPECT_EQ(q.volume, p.volume) << what << ": " << pw::sampleIdHex(sid);
        EXPECT_EQ(q.header, p.header) << what << ": " << pw::sampleIdHex(sid);
        EXPECT_EQ(q.data, p.data) << what << ": " << pw::sampleIdHex(sid);
        EXPECT_EQ(q.sharedWith, p.sharedWith) << what << ": " << pw::sampleIdHex(sid);
    }
    EXPECT_EQ(got.collisions, want.collisions) << what;
}

// Effects.tpa in small, with a placeholder of its own sound and floats in
// the middle of the index, and a record keyed the wrong way round.
fx::GameLayout withOwnPlaceholder() {
    fx::GameLayout g = fx::effectsLayout();
    g.sounds.push_back(fx::cauFile(fx::pcmHeader(1, 16, 11025), fx::pattern(80, 11)));
    // Inserted at position 2 rather than appended, with volume -0.0f, so the sign bit must survive
    // the round trip.
    g.ids.insert(g.ids.begin() + 2, fx::GameId{pw::kPlaceholderId, 4, 2.0f, -0.0f});
    pw::CollisionRecord odd = fx::collision("WATER", "BULLET", id("hit"), id("scrape"));
    // Swaps the key's two 32-bit halves, e.g. 0x1111222233334444 becomes 0x3333444411112222; the
    // round trip must keep the key exactly as stored.
    odd.key = odd.key >> 32 | odd.key << 32;
    // lastUsed holds float bits; 1.5 gives it a non-zero value to carry through.
    odd.lastUsed = pw::bitsOfFloat(1.5f);
    odd.transfers[1][pw::kPitchSlope] = 0x7FC01234u;  // a NaN with a payload
    g.collisions.push_back(odd);
    return g;
}

// Each archive is extracted to out/, packed into again/ and compared with the original through
// gameView, not byte for byte, so the layout may differ as long as what is played is equal.
TEST(CliManifest, ExtractThenPackGivesWhatTheGameReadsUnchanged) {
    struct Case {
        const char* what;
        Bytes archive;
        std::string listing;  // beside it, "" for none
    };
    std::string names;
    for (const char* n : {"roar", "hit", "roar_far", "scrape", "speech"})
        names += "INGAME SAMPLE: " + std::string(n) + "\r\n";
    const Case cases[] = {
        {"ids alone", fx::gameArchive(fx::effectsLayout()).bytes, ""},
        {"with names", fx::gameArchive(fx::effectsLayout()).bytes, names},
        {"its own placeholder", fx::gameArchive(withOwnPlaceholder()).bytes, names},
        {"the built-in placeholder", fx::tpaArchive(fx::threeSounds()), ""},
    };
    for (const Case& c : cases) {
        fx::TempDir tmp;
        fx::writeFile(tmp / "Effects.tpa", c.archive);
        // An empty listing means no Effects_SampleIDs.txt lies beside the archive, so extract
        // works from ids alone.
        if (!c.listing.empty()) fx::writeText(tmp / "Effects_SampleIDs.txt", c.listing);
        RunResult r = packwright(tmp, "extract Effects.tpa -o out");
        ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
        EXPECT_TRUE(contains(r.out, "out/manifest.txt\n")) << c.what << "\n" << r.out;
        // pack does not create the folder of its output, so again/ is made first.
        std::filesystem::create_directory(tmp / "again");
        r = packwright(tmp, "pack out -o again/Effects.tpa");
        ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
        expectSameGame(gameView(tmp / "again/Effects.tpa"), gameView(tmp / "Effects.tpa"), c.what);
        EXPECT_EQ(packwright(tmp, "verify again/Effects.tpa").code, 0) << c.what;
    }
}

// roar and roar_far share one sound; extract writes it once, as roar.cau, and the manifest points
// both ids at that file.
TEST(CliManifest, ASharedSoundIsWrittenOnceAndTheManifestSaysWhoPlaysIt) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "Effects.tpa", fx::gameArchive(fx::effectsLayout()).bytes);
    fx::writeText(tmp / "Effects_SampleIDs.txt", "roar\nroar_far\nhit\n");
    RunResult r = packwright(tmp, "extract Effects.tpa -o out");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "4 written, 0 kept")) << r.out;
    EXPECT_TRUE(std::filesystem::exists(tmp / "out/roar.cau"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "out/roar_far.cau"));
    const std::string m = fx::readText(tmp / "out/manifest.txt");
    EXPECT_TRUE(contains(m, "id roar\nfile roar.cau\nattenuation 0.5\nvolume -6\n")) << m;
    EXPECT_TRUE(contains(m, "id roar_far\nfile roar.cau\nattenuation 0.25\nvolume -12\n")) << m;
    EXPECT_TRUE(contains(m, "placeholder none\n")) << m;
    // The smaller hash first; a material known by name is named.
    EXPECT_TRUE(contains(m, "collision\nmaterials Anne 0x" + pw::sampleIdHex(id("WOOD")) +
                                "\nflags 0x1\nmin-delay 0.25\nimpact1 hit\nimpact2 -\n"))
        << m;

    // Kept unless --force, like the sounds.
    fx::writeText(tmp / "out/manifest.txt", "mine");
    // A second extract over an edited manifest still exits 0, warns on stderr and leaves the file
    // alone.
    r = packwright(tmp, "extract Effects.tpa -o out");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.err, "out/manifest.txt: exists, kept (--force replaces it)")) << r.err;
    EXPECT_EQ(fx::readText(tmp / "out/manifest.txt"), "mine");
    EXPECT_EQ(packwright(tmp, "extract Effects.tpa -o out --force").code, 0);
    // With --force, the manifest is rewritten to exactly what the first extract wrote.
    EXPECT_EQ(fx::readText(tmp / "out/manifest.txt"), m);

    // Chosen entries come without a manifest.
    r = packwright(tmp, "extract Effects.tpa roar_far -o some");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(tmp / "some/roar_far.cau"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "some/manifest.txt"));
}

// The folder extracted from Effects.tpa with its listing, and its manifest.
struct Extracted {
    // Each Extracted owns its temp dir, so every case starts from a fresh extraction.
    fx::TempDir tmp;
    std::string manifest;
    Extracted() {
        fx::writeFile(tmp / "Effects.tpa", fx::gameArchive(fx::effectsLayout()).bytes);
        fx::writeText(tmp / "Effects_SampleIDs.txt", "roar\nhit\nroar_far\nscrape\nspeech\n");
        RunResult r = packwright(tmp, "extract Effects.tpa -o out");
        EXPECT_EQ(r.code, 0) << r.err;
        manifest = fx::readText(tmp / "out/manifest.txt");
    }
    // `manifest` with `from` (which must be there) replaced by `to`.
    void edit(const std::string& from, const std::string& to) {
        // Only the first occurrence of `from` is replaced, and the whole text is written back each
        // time, so edits accumulate.
        const size_t at = manifest.find(from);
        // A failing ASSERT here returns only from edit; the caller goes on with the unedited text.
        ASSERT_NE(at, std::string::npos) << from;
        manifest.replace(at, from.size(), to);
        fx::writeText(tmp / "out/manifest.txt", manifest);
    }
};

TEST(CliManifest, AnEditedManifestPacksAsEdited) {
    Extracted x;
    // The attenuation is given as hex float bits instead of a decimal, so the packed value must be
    // bits 0.
    x.edit("id roar_far\nfile roar.cau\nattenuation 0.25\n",
           "id roar_far\nfile roar.cau\nattenuation 0x00000000\n");
    // Turns on the built-in placeholder and adds an id block with only id and file, so roar_near
    // must get the default attenuation and zero volume.
    x.edit("placeholder none\n",
           "placeholder builtin\n\n# a new alias of the roar\nid roar_near\nfile roar.cau\n");
    // Retargets the first collision record's first impact from hit to roar.
    x.edit("impact1 hit\nimpact2 -\nslide -\n", "impact1 roar\nimpact2 -\nslide -\n");
    RunResult r = packwright(x.tmp, "pack out Effects.tpa");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "out/Effects.tpa: 6 ids on 4 sounds, 2 collision records"))
        << r.out;

    GameView want = gameView(x.tmp / "Effects.tpa");
    want.ids[id("roar_far")].attenuation = 0;
    // roar_near names the same file, so it takes roar's header and data.
    Played near = want.ids[id("roar")];
    near.attenuation = pw::kDefaultAttenuationBits;
    near.volume = pw::kZeroBits;
    want.ids[id("roar_near")] = near;
    // All three ids now play roar.cau, so each shares with all three.
    for (pw::SampleId s : {id("roar"), id("roar_far"), id("roar_near")})
        want.ids[s].sharedWith = {id("roar"), id("roar_far"), id("roar_near")};
    want.collisions[0].sounds[0] = id("roar");
    want.placeholder = true;
    GameView got = gameView(x.tmp / "out/Effects.tpa");
    // The placeholder's data must equal the library's placeholder image. It is then dropped
    // because the original has no such id, while want.placeholder still demands that one exists.
    const pw::PlaceholderImage& image = pw::placeholderImage();
    EXPECT_EQ(got.ids[pw::kPlaceholderId].data, Bytes(image.begin(), image.end()));
    got.ids.erase(pw::kPlaceholderId);
    expectSameGame(got, want, "edited");
    // pack writes a listing beside the new archive, and that listing includes the added name.
    EXPECT_TRUE(contains(fx::readText(x.tmp / "out/Effects_SampleIDs.txt"),
                         "INGAME SAMPLE: roar_near\r\n"));
}

// Each case breaks a fresh extraction in one way. pack must exit 1, name the problem, say that
// nothing was written, and leave the temp dir as it was.
TEST(CliManifest, MistakesAreNamedAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::string from, to;                              // an edit of the manifest
        std::vector<std::pair<const char*, Bytes>> files;  // added to the folder
        const char* removed;                               // from it, or null
        std::vector<std::string> named;                    // in stderr
    };
    const std::string longName(1024, 'n');
    const Case cases[] = {
        {"a CAU file the manifest leaves out",
         "",
         "",
         {{"extra.cau", fx::cauFile(fx::pcmHeader(), fx::pattern(8))}},
         nullptr,
         {"out/extra.cau: out/manifest.txt does not name it; add an id block"}},
        {"a file that is not there",
         "file scrape.cau\n",
         "file scrap.cau\n",
         {},
         "scrape.cau",
         {"out/manifest.txt:", "out/scrap.cau", "put the file there"}},
        {"a name the game cannot hash",
         "id speech\n",
         "id " + longName + "\n",
         {},
         nullptr,
         {"1024 bytes", "1,023"}},
        {"a float that is no number",
         "volume -6\n",
         "volume -6dB\n",
         {},
         nullptr,
         {"out/manifest.txt:", "volume \"-6dB\" is no number"}},
        {"a volume the loader refuses",
         "volume -6\n",
         "volume 3\n",
         {},
         nullptr,
         {"out/manifest.txt:", "volume 3: the game's loader refuses it"}},
        {"a sound that is not CAU",
         "file speech.cau\n",
         "file junk.cau\n",
         {{"junk.cau", fx::pattern(5)}},
         "speech.cau",
         {"junk.cau", "not a usable CAU file"}},
    };
    for (const Case& c : cases) {
        Extracted x;
        // An empty `from` leaves the manifest as extracted.
        if (!c.from.empty()) x.edit(c.from, c.to);
        for (const auto& [name, bytes] : c.files) fx::writeFile(x.tmp / "out" / name, bytes);
        // The file that the edited line used to name is removed, so it does not raise a second
        // mistake as a CAU file the manifest leaves out.
        if (c.removed) std::filesystem::remove(x.tmp / "out" / c.removed);
        // The snapshot covers the source archive, out/ and the rest of tmp, so any file pack
        // writes shows up.
        const auto before = fx::snapshot(x.tmp.path);
        RunResult r = packwright(x.tmp, "pack out Effects.tpa");
        EXPECT_EQ(r.code, 1) << c.what;
        for (const std::string& n : c.named)
            EXPECT_TRUE(contains(r.err, n)) << c.what << ": " << n << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "nothing was written")) << c.what << "\n" << r.err;
        EXPECT_EQ(fx::snapshot(x.tmp.path), before) << c.what;
    }
}

// Packs a folder that has no manifest: the archive lands inside the folder and gains a
// placeholder, and the summary uses the singular for one sound.
TEST(CliManifest, PackOfOneOrTwoSounds) {
    for (size_t n : {1, 2}) {
        fx::TempDir tmp;
        std::filesystem::create_directory(tmp / "snd");
        for (size_t k = 0; k < n; ++k)
            fx::writeFile(tmp / "snd" / ("s" + std::to_string(k) + ".cau"),
                          fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(30 + k)));
        RunResult r = packwright(tmp, "pack snd addon.tpa");
        ASSERT_EQ(r.code, 0) << n << ": " << r.err;
        EXPECT_TRUE(contains(
            r.out, "snd/addon.tpa: " + std::to_string(n) + (n == 1 ? " sound," : " sounds,")))
            << r.out;
        const GameView v = gameView(tmp / "snd/addon.tpa");
        // n ids for the sounds, plus one for the placeholder.
        EXPECT_EQ(v.ids.size(), n + 1);
        EXPECT_TRUE(v.placeholder);
        // s0's stored data is the CAU file exactly as written.
        EXPECT_EQ(v.ids.at(id("s0")).data,
                  fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(30)));
    }
    // An empty folder is refused with exit 1.
    fx::TempDir empty;
    std::filesystem::create_directory(empty / "snd");
    RunResult r = packwright(empty, "pack snd addon.tpa");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "found 0 CAU files")) << r.err;
}

}  // namespace
