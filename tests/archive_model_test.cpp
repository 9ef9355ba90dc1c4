// The archive model: the game-layout fixture pinned to golden bytes, the
// reader on every layout the game loads, the writer's round trip and its
// plain layout, and the model edits with their notes and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "archive.h"
#include "archive_writer.h"
#include "byte_source.h"
#include "game_archive_fixture.h"
#include "sample_names.h"

using fx::Bytes;

namespace {

// The reader sees only the buffer, so a test's damage to the bytes is all the reader knows of the
// file.
pw::ArchiveRead readBytes(const Bytes& b) {
    pw::MemorySource src(b.data(), b.size());
    return pw::readArchive(src);
}

// Spaces are dropped and each pair of hex digits becomes one byte, e.g. "ab cd" gives {0xAB,
// 0xCD}; an odd trailing digit is ignored. std::stoul throws on a non-hex pair.
Bytes bytesOf(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes slice(const Bytes& b, uint64_t at, uint64_t n) {
    // A range outside `b` yields an empty vector instead of throwing, so a wrong offset shows up
    // as a failed comparison. Writing the test as `n > size - at` keeps `at + n` from wrapping.
    if (at > b.size() || n > b.size() - at) return {};
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// The index's copy of a sound: its first 36 bytes, zero-padded.
pw::CauHeaderBytes headOf(const Bytes& sound) {
    pw::CauHeaderBytes h{};
    // A sound shorter than 36 bytes leaves the tail of the copy zero, which is what the reader
    // keeps for such an entry.
    std::copy_n(sound.begin(), std::min<size_t>(h.size(), sound.size()), h.begin());
    return h;
}

// Every field of a model as text, so that "unchanged" is one comparison and
// a difference shows where it is.
std::string dump(const pw::Archive& a) {
    std::ostringstream o;
    // Numbers are in hex so ids and float bits read as their stored values. Collision records go
    // through encodeCollision, so two models match only if their records encode to the same bytes.
    o << std::hex;
    for (const pw::Identifier& i : a.ids) {
        o << "id " << i.id << " sound " << i.sound << " att " << i.attenuation << " vol "
          << i.volume << " fromSound " << i.headerFromSound << " name " << i.name.value_or("<none>")
          << " head";
        for (uint8_t b : i.header) o << ' ' << unsigned{b};
        o << '\n';
    }
    for (const pw::ArchiveSound& s : a.sounds)
        o << "sound " << static_cast<int>(s.origin) << ' ' << s.offset << ' ' << s.size << ' '
          << s.path << ' ' << s.label << '\n';
    for (const pw::CollisionRecord& r : a.collisions) {
        const pw::CollisionBytes b = pw::encodeCollision(r);
        o << "record";
        for (uint8_t x : b) o << ' ' << unsigned{x};
        o << '\n';
    }
    return o.str();
}

// The bytes of the sound identifier `i` plays in the archive `file`.
Bytes soundBytes(const pw::Archive& a, size_t i, const Bytes& file) {
    const pw::ArchiveSound& s = a.sounds[a.ids[i].sound];
    // A sound added from disk is read from its path. Any other origin is cut from `file` at the
    // sound's offset and size.
    if (s.origin == pw::SoundOrigin::File) return fx::readFile(s.path);
    return slice(file, s.offset, s.size);
}

// ---------------------------------------------------------------------------
// The fixture itself, against bytes worked out by hand.

fx::GameLayout tinyLayout() {
    fx::GameLayout g;
    // Two sounds of 3 and 5 bytes. Identifiers 0 and 2 share sound 0, so the built file must list
    // that sound's offset twice.
    g.sounds = {{0xA0, 0xA1, 0xA2}, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4}};
    g.tableAt = 40;
    g.gap = 2;
    g.ids = {
        {0x11223344u, 0, 1.0f, 0.0f}, {0x55667788u, 1, 0.5f, -6.0f}, {0x99AABBCCu, 0, 2.0f, -3.0f}};
    pw::CollisionRecord r;
    // collisionKey(high, low) is stored low half first: 0x0000BEEF becomes efbe0000, then
    // 0xCAFE0000 becomes 0000feca.
    r.key = pw::collisionKey(0xCAFE0000u, 0x0000BEEFu);
    r.flags = 1 | pw::kSlideFlag;
    r.minDelay = pw::bitsOfFloat(0.25f);
    // The middle slot stays 0, while flags 1 | kSlideFlag make slots 0 and 2 the ones that play.
    r.sounds = {0x11223344u, 0, 0x55667788u};
    for (uint32_t s = 0; s < pw::kCollisionSounds; ++s)
        for (uint32_t f = 0; f < pw::kTransferFloats; ++f)
            r.transfers[s][f] = 0x40000000u | s << 8 | f;
    g.collisions = {r};
    return g;
}

TEST(GameArchive, FixtureBytes) {
    // One expected piece of the file, checked at its own offset. `zeros` pads the zero-filled tail
    // of an index entry's 36-byte copy.
    struct Part {
        const char* what;
        size_t at;
        const char* hex;
        size_t zeros;  // after `hex`
    };
    const Part parts[] = {
        // version, sounds, table at 40, 1 record, records at 220, 3 ids
        {"header", 0, "50010000 02000000 28000000 01000000 dc000000 03000000", 0},
        {"fill before the table", 24, "eeeeeeee eeeeeeee eeeeeeee eeeeeeee", 0},
        // id, at 217, 3 bytes, 1.0, 0.0, the copy
        {"identifier 0", 40, "44332211 d9000000 03000000 0000803f 00000000 a0a1a2", 33},
        // id, at 210, 5 bytes, 0.5, -6.0, the copy
        {"identifier 1", 96, "88776655 d2000000 05000000 0000003f 0000c0c0 b0b1b2b3b4", 31},
        // the same sound as identifier 0, 2.0, -3.0
        {"identifier 2", 152, "ccbbaa99 d9000000 03000000 00000040 000040c0 a0a1a2", 33},
        {"sounds, last first, each after a gap", 208, "eeee b0b1b2b3b4 eeee a0a1a2", 0},
        // key (low half first), flags, 0.25, last used, the three ids
        {"record", 220, "efbe0000 0000feca 81000000 0000803e 00000000 44332211 00000000 88776655",
         0},
        {"transfer 0", 252,
         "00000040 01000040 02000040 03000040 04000040 05000040 06000040 07000040 08000040 "
         "09000040",
         0},
        {"transfer 1", 292,
         "00010040 01010040 02010040 03010040 04010040 05010040 06010040 07010040 08010040 "
         "09010040",
         0},
        {"transfer 2", 332,
         "00020040 01020040 02020040 03020040 04020040 05020040 06020040 07020040 08020040 "
         "09020040",
         0},
    };
    const fx::GameArchive ga = fx::gameArchive(tinyLayout());
    // Each part has to start exactly where the last one ended, and the file has to end where the
    // last part does, so every byte is checked once. Worked through: entries are 56 bytes (40, 96,
    // 152, ending at 208); sound 1 sits at 210 after a 2-byte gap and sound 0 at 217, ending at
    // 220; the record is 32 bytes plus three 40-byte transfer blocks, ending at 372.
    size_t end = 0;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.what);
        Bytes want = bytesOf(p.hex);
        want.resize(want.size() + p.zeros, 0);
        EXPECT_EQ(p.at, end) << "the parts leave a hole";
        EXPECT_EQ(slice(ga.bytes, p.at, want.size()), want);
        end = p.at + want.size();
    }
    EXPECT_EQ(ga.bytes.size(), end);
    // soundAt is indexed by layout sound: sound 0 at 217 and sound 1 at 210, because the sounds
    // are written last first.
    EXPECT_EQ(ga.soundAt, (std::vector<uint32_t>{217, 210}));
    EXPECT_EQ(ga.collisionsAt, 220u);
}

// ---------------------------------------------------------------------------
// Reading.

// Effects.tpa in small, read field by field against values worked out from
// its layout: table at 40 with five ids (to 320), then speech, scrape, hit
// and roar, each after 5 bytes of gap, then the two records.
TEST(ReadArchive, EffectsFieldByField) {
    const fx::GameLayout g = fx::effectsLayout();
    const fx::GameArchive ga = fx::gameArchive(g);
    const pw::ArchiveRead r = readBytes(ga.bytes);
    ASSERT_TRUE(r.usable());
    EXPECT_TRUE(r.problems.empty());
    const pw::Archive& a = r.archive;

    // The layout worked through: speech 325+132, gap, scrape 462+1064, gap, hit 1531+100, gap,
    // roar 1636+236, so the data ends at 1872 (archiveLength, where the records start). Two
    // records of 152 bytes each bring the file to 2176.
    EXPECT_EQ(a.fileSize, 2176u);
    EXPECT_EQ(a.header.formatTag, 336u);
    EXPECT_EQ(a.header.entryCount, 7u);
    EXPECT_EQ(a.header.headerLength, 40u);
    // headerReserved counts the collision records (2); entryCount2 counts the identifiers (5).
    EXPECT_EQ(a.header.headerReserved, 2u);
    EXPECT_EQ(a.header.archiveLength, 1872u);
    EXPECT_EQ(a.header.entryCount2, 5u);

    // `sound` is the model's number, given by first use among the identifiers; `layoutSound` is
    // the fixture's. They differ because speech comes first in the file but last among the
    // identifiers.
    struct Want {
        const char* name;
        size_t sound;  // in the model: the order of first use
        uint32_t offset, size;
        pw::FloatBits att, vol;
        size_t layoutSound;
    };
    const Want want[] = {
        {"roar", 0, 1636, 236, 0x3F000000u, 0xC0C00000u, 0},      // 0.5, -6
        {"hit", 1, 1531, 100, 0x3F800000u, 0x00000000u, 1},       // 1, 0
        {"roar_far", 0, 1636, 236, 0x3E800000u, 0xC1400000u, 0},  // 0.25, -12
        {"scrape", 2, 462, 1064, 0x3F800000u, 0xBFC00000u, 2},    // 1, -1.5
        {"speech", 3, 325, 132, 0x3F800000u, 0x00000000u, 3},     // 1, 0
    };
    ASSERT_EQ(a.ids.size(), std::size(want));
    ASSERT_EQ(a.sounds.size(), 4u);
    for (size_t i = 0; i < a.ids.size(); ++i) {
        const Want& w = want[i];
        SCOPED_TRACE(w.name);
        const pw::Identifier& id = a.ids[i];
        EXPECT_EQ(id.id, pw::computeSampleId(w.name));
        EXPECT_EQ(id.sound, w.sound);
        EXPECT_EQ(id.attenuation, w.att);
        EXPECT_EQ(id.volume, w.vol);
        EXPECT_EQ(id.header, headOf(g.sounds[w.layoutSound]));
        // The copy was read from the index and not taken from the sound's own bytes. The archive
        // stores no names, so none are known.
        EXPECT_FALSE(id.headerFromSound);
        EXPECT_FALSE(id.name.has_value());
        const pw::ArchiveSound& s = a.sounds[id.sound];
        EXPECT_EQ(s.origin, pw::SoundOrigin::Archive);
        EXPECT_EQ(s.offset, w.offset);
        EXPECT_EQ(s.size, w.size);
        EXPECT_EQ(soundBytes(a, i, ga.bytes), g.sounds[w.layoutSound]);
    }
    EXPECT_EQ(a.collisions, g.collisions);
    EXPECT_EQ(a.collisions[1].sounds[2], pw::computeSampleId("scrape"));
    EXPECT_EQ(a.collisions[1].transfers[2][pw::kMinVelocity], pw::bitsOfFloat(3.75f));

    // Effects has no placeholder identifier.
    EXPECT_EQ(a.placeholder(), pw::Archive::npos);
    EXPECT_EQ(a.find(pw::computeSampleId("roar_far")), 2u);
    // roar and roar_far share sound 0; find answers with the identifier's index in the table.
    EXPECT_EQ(a.sharing(0), (std::vector<size_t>{0, 2}));
    // hit sits in slot 0 of both records; scrape only in the slide slot of record 1.
    EXPECT_EQ(a.collisionsPlaying(pw::computeSampleId("hit")), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(a.collisionsPlaying(pw::computeSampleId("scrape")), (std::vector<size_t>{1}));
    EXPECT_EQ(a.soundsUsed(), 4u);
    // An identifier with no name falls back to the printed form of its id.
    EXPECT_EQ(a.nameOf(1), pw::sampleIdName(pw::computeSampleId("hit")));
}

// Layouts the game loads, each read back against the layout it was built
// from.
struct LayoutCase {
    const char* what;
    fx::GameLayout g;
    // The expected result of placeholder() for the built archive.
    size_t placeholder;  // the identifier that is the placeholder, or npos
};

std::vector<LayoutCase> layoutCases() {
    using fx::cauFile;
    using fx::pattern;
    std::vector<LayoutCase> cases;
    cases.push_back(
        {"effects: no placeholder, table at 40", fx::effectsLayout(), pw::Archive::npos});

    fx::GameLayout ph = fx::effectsLayout();
    ph.sounds.push_back(cauFile(fx::pcmHeader(), pattern(60, 11)));
    // The placeholder plays a sound of its own, layout sound 4, and is the sixth identifier.
    ph.ids.push_back({pw::kPlaceholderId, 4, 1.0f, 0.0f});
    cases.push_back({"the placeholder last", ph, 5});

    fx::GameLayout one;
    one.sounds = {cauFile(fx::pcmHeader(1, 8, 11025), pattern(30, 2))};
    one.ids = {{pw::computeSampleId("only"), 0, 1.0f, 0.0f}};
    cases.push_back({"one identifier, table at 24", one, pw::Archive::npos});

    fx::GameLayout zero = fx::effectsLayout();
    // The reader has to give the same model whatever the sound-count field says, including 0 and
    // 0xFFFFFFFF.
    zero.soundCountField = 0;
    cases.push_back({"+4 says 0", zero, pw::Archive::npos});

    fx::GameLayout ones = fx::effectsLayout();
    ones.soundCountField = 0xFFFFFFFF;
    cases.push_back({"+4 says 0xFFFFFFFF", ones, pw::Archive::npos});

    fx::GameLayout far = fx::effectsLayout();
    far.tableAt = 4099;  // not even aligned
    far.gap = 0;
    // The file holds layout sounds in the order 2, 0, 3, 1, so offsets do not follow identifier
    // order.
    far.fileOrder = {2, 0, 3, 1};
    cases.push_back({"table at 4099, sounds in another order", far, pw::Archive::npos});

    fx::GameLayout none = fx::effectsLayout();
    none.collisions.clear();
    cases.push_back({"no collision table", none, pw::Archive::npos});

    fx::GameLayout empty;
    cases.push_back({"no identifiers", empty, pw::Archive::npos});
    return cases;
}

// The model read from `ga` says what the layout `g` built.
void expectModelOf(const fx::GameLayout& g, const fx::GameArchive& ga, const pw::Archive& a) {
    EXPECT_EQ(a.fileSize, ga.bytes.size());
    EXPECT_EQ(a.header.formatTag, pw::kTpaFormatTag);
    EXPECT_EQ(a.header.entryCount,
              g.soundCountField < 0 ? g.sounds.size() : static_cast<uint32_t>(g.soundCountField));
    EXPECT_EQ(a.header.headerLength, g.tableAt);
    EXPECT_EQ(a.header.headerReserved, g.collisions.size());
    EXPECT_EQ(a.header.entryCount2, g.ids.size());
    ASSERT_EQ(a.ids.size(), g.ids.size());
    // The model numbers sounds in order of first use. An identifier's sound is either one seen
    // before or exactly the next number; with effects the sequence is 0, 1, 0, 2, 3.
    size_t nextSound = 0;
    for (size_t i = 0; i < g.ids.size(); ++i) {
        SCOPED_TRACE("identifier " + std::to_string(i));
        const pw::Identifier& id = a.ids[i];
        const fx::GameId& want = g.ids[i];
        EXPECT_EQ(id.id, want.id);
        EXPECT_EQ(id.attenuation, pw::bitsOfFloat(want.attenuation));
        EXPECT_EQ(id.volume, pw::bitsOfFloat(want.volume));
        EXPECT_EQ(id.header, headOf(g.sounds[want.sound]));
        ASSERT_LT(id.sound, a.sounds.size());
        // Sounds are numbered in the order identifiers first play them.
        if (id.sound == nextSound) ++nextSound;
        EXPECT_LT(id.sound, nextSound);
        EXPECT_EQ(a.sounds[id.sound].offset, ga.soundAt[want.sound]);
        EXPECT_EQ(soundBytes(a, i, ga.bytes), g.sounds[want.sound]);
        // Two identifiers share a sound in the model exactly when they share one in the layout,
        // checked for every earlier identifier.
        for (size_t j = 0; j < i; ++j)
            EXPECT_EQ(a.ids[j].sound == id.sound, g.ids[j].sound == want.sound) << j;
    }
    // Every model sound is played by some identifier: none is left over.
    EXPECT_EQ(a.sounds.size(), nextSound);
    EXPECT_EQ(a.collisions, g.collisions);
}

TEST(ReadArchive, EveryLayoutTheGameLoads) {
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.what);
        const fx::GameArchive ga = fx::gameArchive(c.g);
        const pw::ArchiveRead r = readBytes(ga.bytes);
        ASSERT_TRUE(r.usable());
        // The streamed message only runs when the expectation fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(r.problems.empty()) << r.problems.front().message;
        expectModelOf(c.g, ga, r.archive);
        EXPECT_EQ(r.archive.placeholder(), c.placeholder);
    }
}

// The game keeps the last of a repeated id: so do the model's look-ups.
TEST(ReadArchive, ARepeatedIdIsTheLastOne) {
    fx::GameLayout g = fx::effectsLayout();
    g.ids.push_back({pw::computeSampleId("hit"), 3, 0.5f, -1.0f});
    const pw::ArchiveRead r = readBytes(fx::gameArchive(g).bytes);
    ASSERT_TRUE(r.usable());
    // The appended hit is identifier 5, after the five from effects. countOf still sees both
    // copies.
    EXPECT_EQ(r.archive.find(pw::computeSampleId("hit")), 5u);
    EXPECT_EQ(r.archive.countOf(pw::computeSampleId("hit")), 2u);
    EXPECT_EQ(r.archive.countOf(pw::computeSampleId("roar")), 1u);
    EXPECT_EQ(r.archive.countOf(pw::computeSampleId("nothing")), 0u);
}

// An id in a slot the record's flags leave unused is not played by it.
TEST(ReadArchive, OnlyTheSlotsTheFlagsNamePlay) {
    fx::GameLayout g = fx::effectsLayout();
    const pw::SampleId roar = pw::computeSampleId("roar"), hit = pw::computeSampleId("hit");
    // With the record's single-impact flags only slot 0 plays, so roar in slots 1 and 2 is not
    // played.
    g.collisions[0].sounds = {hit, roar, roar};  // one impact, no slide
    const pw::ArchiveRead r = readBytes(fx::gameArchive(g).bytes);
    ASSERT_TRUE(r.usable());
    EXPECT_TRUE(r.archive.collisionsPlaying(roar).empty());
    // Flags 2 enable slot 1; the slide slot (2) plays only with kSlideFlag.
    g.collisions[0].flags = 2;  // two impacts: slot 1 plays
    EXPECT_EQ(readBytes(fx::gameArchive(g).bytes).archive.collisionsPlaying(roar),
              (std::vector<size_t>{0}));
    g.collisions[0].flags = 1 | pw::kSlideFlag;  // one impact and the slide
    EXPECT_EQ(readBytes(fx::gameArchive(g).bytes).archive.collisionsPlaying(roar),
              (std::vector<size_t>{0}));
}

// What the loader refuses leaves no model; a sound past the end leaves one
// to list but not to write.
TEST(ReadArchive, RefusalsOfTheLoader) {
    // Header fields sit at 0 version, 4 sound count, 8 table offset, 12 record count, 16 record
    // offset and 20 identifier count, as the fixture bytes show.
    const Bytes good = fx::gameArchive(fx::effectsLayout()).bytes;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* code;
        bool usable;
    };
    // Worked limits against 2176 bytes: a table at 2100 needs 2100+5*56=2380; three records at
    // 1872 need 2328; records at 2100 need 2404. Speech's size set to 5000 runs to 5325. Only that
    // last case keeps the model.
    const Case cases[] = {
        {"short header", [](Bytes& b) { b.resize(20); }, "short-header", false},
        {"version 0x151", [](Bytes& b) { fx::putU32At(b, 0, 0x151); }, "bad-version", false},
        {"identifiers past the end", [](Bytes& b) { fx::putU32At(b, 20, 0xFFFFFFFF); },
         "identifiers-past-end", false},
        {"table past the end", [](Bytes& b) { fx::putU32At(b, 8, 2100); }, "identifiers-past-end",
         false},
        {"collision records past the end", [](Bytes& b) { fx::putU32At(b, 12, 3); },
         "collisions-past-end", false},
        {"collision table past the end", [](Bytes& b) { fx::putU32At(b, 16, 2100); },
         "collisions-past-end", false},
        {"a sound past the end",
         [](Bytes& b) { fx::putU32At(b, pw::tpaEntryAt(4, 40) + pw::tpa::kOffFileSize, 5000); },
         "sound-past-end", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.damage(b);
        const pw::ArchiveRead r = readBytes(b);
        EXPECT_EQ(r.usable(), c.usable);
        EXPECT_TRUE(pw::hasProblem(r.problems, c.code));
        if (c.usable) {
            // A usable read keeps all five identifiers even though one sound lies past the end.
            EXPECT_EQ(r.archive.ids.size(), 5u);
        } else {
            EXPECT_TRUE(r.archive.ids.empty());
            EXPECT_TRUE(r.archive.sounds.empty());
            EXPECT_TRUE(r.archive.collisions.empty());
        }
    }
}

// ---------------------------------------------------------------------------
// Writing.

struct Written {
    // What writeArchive reported, the bytes it wrote and the model read back from them.
    pw::WriteResult result;
    Bytes bytes;
    pw::ArchiveRead reread;
};

// Writes `a` (read from `source`) to `dir`/out.tpa and reads it back.
Written writeAndRead(const pw::Archive& a, const fx::TempDir& dir, const Bytes& source) {
    const std::string in = (dir / "in.tpa").string(), out = (dir / "out.tpa").string();
    // Sounds of archive origin are read by the writer from the source path given in the options,
    // so the source has to exist on disk under a different name from the output.
    fx::writeFile(in, source);
    Written w;
    // The options give the output, no listing path, and the archive the sounds come from.
    w.result = pw::writeArchive(a, {out, std::nullopt, in});
    w.bytes = fx::readFile(out);
    w.reread = readBytes(w.bytes);
    return w;
}

// The writer's layout: the table at 24, each sound played once in the
// model's order, back to back, then the records; the header counts them.
void expectWriterLayout(const pw::Archive& model, const Written& w) {
    const pw::Archive& b = w.reread.archive;
    // The entry one past the last one marks where the first sound goes, since the writer puts the
    // table at 24.
    const uint64_t index = pw::tpaEntryAt(model.ids.size());
    uint64_t at = index;
    // Only sounds some identifier plays are written, in model order and back to back, so an unused
    // sound takes no space. After speech's sound is replaced, for example, its old bytes are gone.
    std::vector<uint64_t> placed(model.sounds.size(), 0);
    std::vector<bool> used(model.sounds.size(), false);
    for (const pw::Identifier& i : model.ids) used[i.sound] = true;
    size_t distinct = 0;
    for (size_t s = 0; s < model.sounds.size(); ++s)
        if (used[s]) {
            placed[s] = at;
            at += model.sounds[s].size;
            ++distinct;
        }
    // entryCount counts the distinct sounds written, not what the source file's field said (7 for
    // effects).
    EXPECT_EQ(b.header.entryCount, distinct);
    EXPECT_EQ(b.header.headerLength, 24u);
    EXPECT_EQ(b.header.headerReserved, model.collisions.size());
    EXPECT_EQ(b.header.archiveLength, at);
    EXPECT_EQ(b.header.entryCount2, model.ids.size());
    // Records follow the sound data at once, so the file ends at archiveLength plus one record
    // size per record.
    EXPECT_EQ(w.bytes.size(), at + pw::kCollisionRecordSize * model.collisions.size());
    EXPECT_EQ(w.result.archiveLength, w.bytes.size());
    ASSERT_EQ(b.ids.size(), model.ids.size());
    for (size_t i = 0; i < b.ids.size(); ++i)
        EXPECT_EQ(b.sounds[b.ids[i].sound].offset, placed[model.ids[i].sound]) << i;
}

// The archive written from `model` plays what the model says: each id, its
// floats and header copy, its sound's bytes, the sharing, the records.
void expectSameArchive(const pw::Archive& model, const Bytes& modelFile, const Written& w) {
    ASSERT_TRUE(w.result.status.ok()) << w.result.status.why;
    ASSERT_TRUE(w.reread.usable());
    const pw::Archive& b = w.reread.archive;
    ASSERT_EQ(b.ids.size(), model.ids.size());
    for (size_t i = 0; i < b.ids.size(); ++i) {
        SCOPED_TRACE("identifier " + std::to_string(i));
        EXPECT_EQ(b.ids[i].id, model.ids[i].id);
        EXPECT_EQ(b.ids[i].attenuation, model.ids[i].attenuation);
        EXPECT_EQ(b.ids[i].volume, model.ids[i].volume);
        EXPECT_EQ(b.ids[i].header, model.ids[i].header);
        // Sound bytes are compared rather than offsets, because the writer lays the sounds out
        // differently from the source.
        EXPECT_EQ(soundBytes(b, i, w.bytes), soundBytes(model, i, modelFile));
        for (size_t j = 0; j < i; ++j)
            EXPECT_EQ(b.ids[j].sound == b.ids[i].sound, model.ids[j].sound == model.ids[i].sound)
                << j;
    }
    EXPECT_EQ(b.collisions, model.collisions);
    expectWriterLayout(model, w);
}

TEST(WriteArchive, KeepsEverythingItRead) {
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.what);
        const fx::GameArchive ga = fx::gameArchive(c.g);
        const pw::ArchiveRead r = readBytes(ga.bytes);
        ASSERT_TRUE(r.usable());
        fx::TempDir tmp;
        const Written w = writeAndRead(r.archive, tmp, ga.bytes);
        expectSameArchive(r.archive, ga.bytes, w);
        // The placeholder keeps its index, so the writer neither moves nor drops it.
        EXPECT_EQ(w.reread.archive.placeholder(), c.placeholder);
    }
}

// Floats are bits and the copy is the index's, not the sound's: what the
// model did not change comes back exactly, however odd.
TEST(WriteArchive, KeepsOddFloatsAndCopiesExactly) {
    const fx::GameLayout g = fx::effectsLayout();
    fx::GameArchive ga = fx::gameArchive(g);
    // Each patch names an identifier, a field inside its entry and the bits to store. The
    // expectations below show that reserved1 holds the attenuation and reserved2 the volume.
    const struct {
        size_t id;
        size_t field;
        uint32_t bits;
    } patches[] = {
        {0, pw::tpa::kOffReserved1, 0x7FC00123u},  // a NaN with a payload
        {0, pw::tpa::kOffReserved2, 0x80000000u},  // -0
        {1, pw::tpa::kOffReserved1, 0x00000001u},  // the smallest subnormal
        {3, pw::tpa::kOffCauHeader + 24, 44100},   // the copy's rate, not the sound's
    };
    for (const auto& p : patches)
        fx::putU32At(ga.bytes, pw::tpaEntryAt(p.id, 40) + p.field, p.bits);
    const pw::ArchiveRead r = readBytes(ga.bytes);
    ASSERT_TRUE(r.usable());
    EXPECT_EQ(r.archive.ids[0].attenuation, 0x7FC00123u);
    EXPECT_EQ(r.archive.ids[0].volume, 0x80000000u);
    // The copy now differs from the sound's own first bytes, so a writer that rebuilt copies from
    // the sounds would fail the check after the write.
    EXPECT_NE(r.archive.ids[3].header, headOf(g.sounds[2]));
    fx::TempDir tmp;
    const Written w = writeAndRead(r.archive, tmp, ga.bytes);
    expectSameArchive(r.archive, ga.bytes, w);
    for (const auto& p : patches)
        EXPECT_EQ(fx::u32At(w.bytes, pw::tpaEntryAt(p.id) + p.field), p.bits) << p.id;
}

// An archive as the window program writes it comes out of the writer byte
// for byte as it went in; one with gaps comes out without them.
TEST(WriteArchive, PlainArchivesByteForByte) {
    const struct {
        const char* what;
        Bytes in, out;
    } cases[] = {
        {"three sounds", fx::tpaArchive(fx::threeSounds()), fx::tpaArchive(fx::threeSounds())},
        {"with gaps", fx::tpaArchive(fx::threeSounds(), 7), fx::tpaArchive(fx::threeSounds())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pw::ArchiveRead r = readBytes(c.in);
        ASSERT_TRUE(r.usable());
        // tpaArchive puts the placeholder first, as identifier 0.
        EXPECT_EQ(r.archive.placeholder(), 0u);
        fx::TempDir tmp;
        const Written w = writeAndRead(r.archive, tmp, c.in);
        ASSERT_TRUE(w.result.status.ok()) << w.result.status.why;
        // The entry count is checked by itself before the whole file, so a wrong count shows up as
        // such.
        EXPECT_EQ(fx::u32At(w.bytes, pw::tpa::kOffEntryCount), fx::u32At(c.out, 4));
        // With gaps the input differs, but the output has to equal the gapless archive.
        EXPECT_EQ(w.bytes, c.out);
    }
    // Empty files pack whole, but their copies lack the magic, which the
    // game's loader refuses: so does the reader.
    std::vector<fx::Sound> empties = fx::threeSounds();
    // An empty file gives an index copy of all zeros.
    empties.push_back({"quiet", {}});
    const pw::ArchiveRead r = readBytes(fx::tpaArchive(empties));
    EXPECT_FALSE(r.usable());
    EXPECT_TRUE(pw::hasProblem(r.problems, "bad-cau-magic"));
}

// Progress counts each sound once, whatever its origin, up to every sound
// written.
TEST(WriteArchive, ProgressCountsTheSoundsWritten) {
    fx::TempDir tmp;
    const Bytes file = fx::gameArchive(fx::effectsLayout()).bytes;
    pw::Archive a = readBytes(file).archive;
    const std::string door = (tmp / "door.cau").string();
    fx::writeFile(door, fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(20)));
    pw::EditNotes notes;
    pw::AddRequest add;
    add.path = door;
    add.label = "door.cau";
    add.name = "door";
    // The added door is a fifth sound, from a file.
    ASSERT_TRUE(pw::addSound(a, add, notes).ok());
    // A placeholder sound and an identifier on it make a sixth, so total counts every origin: four
    // from the archive, one file, one placeholder.
    pw::ArchiveSound ph;
    ph.origin = pw::SoundOrigin::Placeholder;
    ph.size = pw::kPlaceholderSize;
    a.sounds.push_back(ph);
    pw::Identifier missing;
    missing.id = pw::kPlaceholderId;
    missing.sound = a.sounds.size() - 1;
    a.ids.push_back(missing);
    fx::writeFile(tmp / "in.tpa", file);
    std::vector<std::pair<size_t, size_t>> calls;
    const pw::WriteResult w =
        pw::writeArchive(a, {(tmp / "out.tpa").string(), std::nullopt, (tmp / "in.tpa").string()},
                         [&calls](size_t done, size_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(w.status.ok()) << w.status.why;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(size_t{6}, size_t{6}));
    // done strictly increases, so no sound is counted twice.
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_LT(calls[i - 1].first, calls[i].first) << i;
}

TEST(WriteArchive, AFailureLeavesTheTargetAsItWas) {
    const fx::GameArchive ga = fx::gameArchive(fx::effectsLayout());
    const pw::ArchiveRead r = readBytes(ga.bytes);
    ASSERT_TRUE(r.usable());
    fx::TempDir tmp;
    // A 9-byte file stands at the target and has to survive the failed write.
    fx::writeFile(tmp / "out.tpa", fx::pattern(9));
    // The archive the sounds come from is gone.
    const pw::WriteResult w = pw::writeArchive(
        r.archive, {(tmp / "out.tpa").string(), std::nullopt, (tmp / "gone.tpa").string()});
    EXPECT_FALSE(w.status.ok());
    EXPECT_NE(w.status.why.find("gone.tpa"), std::string::npos) << w.status.why;
    EXPECT_FALSE(w.archiveReplaced);
    EXPECT_EQ(fx::readFile(tmp / "out.tpa"), fx::pattern(9));
    // Only the old output remains: the failed write left no temporary file.
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"out.tpa"}));
}

// A cancel seen at any point, from before the first sound to just before the
// rename, leaves the archive and its listing as they were and no temporary.
TEST(WriteArchive, CancelAtAnyPointLeavesBothFilesAsTheyWere) {
    const Bytes file = fx::gameArchive(fx::effectsLayout()).bytes;
    const pw::Archive a = readBytes(file).archive;
    // Effects has four sounds, so `after` runs from no sounds written to all of them.
    const size_t sounds = 4;  // every step the progress calls count
    for (size_t after = 0; after <= sounds; ++after) {
        SCOPED_TRACE("cancelled after " + std::to_string(after) + " sounds");
        fx::TempDir tmp;
        fx::writeFile(tmp / "in.tpa", file);
        fx::writeFile(tmp / "out.tpa", fx::pattern(9));
        fx::writeText(tmp / "out_SampleIDs.txt", "old listing\n");
        pw::CancelFlag cancel;
        // For 0 the cancel is requested before the write starts, so no progress call is needed to
        // trigger it.
        if (after == 0) cancel.request();
        size_t calls = 0;
        const pw::WriteResult w = pw::writeArchive(
            a,
            {(tmp / "out.tpa").string(), (tmp / "out_SampleIDs.txt").string(),
             (tmp / "in.tpa").string()},
            [&](size_t done, size_t) {
                ++calls;
                // The cancel is requested once `done` reaches `after`; with 4 that is the last
                // progress call, just before the rename.
                if (done >= after) cancel.request();
            },
            {}, &cancel);
        EXPECT_EQ(w.status.code, pw::kCancelledCode) << w.status.why;
        EXPECT_FALSE(w.archiveReplaced);
        EXPECT_EQ(fx::readFile(tmp / "out.tpa"), fx::pattern(9));
        EXPECT_EQ(fx::readText(tmp / "out_SampleIDs.txt"), "old listing\n");
        EXPECT_EQ(tmp.names(),
                  (std::vector<std::string>{"in.tpa", "out.tpa", "out_SampleIDs.txt"}));
        // The writer stops within one progress call of the request.
        EXPECT_LE(calls, after + 1);
    }
}

// ---------------------------------------------------------------------------
// Model edits.

const pw::SampleId kRoar = pw::computeSampleId("roar"), kHit = pw::computeSampleId("hit"),
                   kRoarFar = pw::computeSampleId("roar_far"),
                   kScrape = pw::computeSampleId("scrape"), kSpeech = pw::computeSampleId("speech");

// Effects with a placeholder of its own, last: identifiers roar 0, hit 1,
// roar_far 2, scrape 3, speech 4, missing 5.
fx::GameLayout editLayout() {
    fx::GameLayout g = fx::effectsLayout();
    // A sixth sound, on which the placeholder identifier plays.
    g.sounds.push_back(fx::cauFile(fx::pcmHeader(), fx::pattern(60, 11)));
    g.ids.push_back({pw::kPlaceholderId, 4, 1.0f, 0.0f});
    return g;
}

// Members start in declaration order: tmp exists before the paths are formed from it, and file is
// built before a is read from it. The constructor writes the door file and a text file that is not
// a CAU sound.
struct EditFixture {
    fx::TempDir tmp;
    Bytes file = fx::gameArchive(editLayout()).bytes;
    pw::Archive a = readBytes(file).archive;
    std::string door = (tmp / "door.cau").string();
    Bytes doorBytes = fx::cauFile(fx::pcmHeader(1, 16, 22050), fx::pattern(50, 4));
    std::string notCau = (tmp / "text.cau").string();
    EditFixture() {
        fx::writeFile(door, doorBytes);
        fx::writeText(notCau, "not a sound at all, only some text");
    }
    // Every request adds the same door file under the label "door.cau"; only the name and replace
    // differ.
    pw::AddRequest add(const std::string& name, bool replace = false) const {
        pw::AddRequest r;
        r.path = door;
        r.label = "door.cau";
        r.name = name;
        r.replace = replace;
        return r;
    }
};

using Check =
    std::function<void(const EditFixture& f, const pw::Archive& before, const pw::Archive& after)>;
using Edit = std::function<pw::Status(EditFixture&, pw::EditNotes&)>;
struct EditCase {
    const char* what;
    Edit edit;
    std::string refusal;             // a piece of it; empty: the edit succeeds
    std::vector<std::string> notes;  // a piece of each note, in order
    Check check;
    // A case with a refusal has no notes and no check; a case that succeeds has both.
    EditCase(const char* w, Edit e, std::string why)
        : what(w), edit(std::move(e)), refusal(std::move(why)) {}
    EditCase(const char* w, Edit e, std::vector<std::string> n, Check c)
        : what(w), edit(std::move(e)), notes(std::move(n)), check(std::move(c)) {}
};

float quietNan() { return std::numeric_limits<float>::quiet_NaN(); }

// What stayed: every identifier but `changed` as it was.
void othersKept(const pw::Archive& before, const pw::Archive& after, size_t changed) {
    // The loop stops at the shorter model, so an identifier appended or removed at the end is not
    // compared. npos for `changed` compares every one.
    for (size_t i = 0; i < before.ids.size() && i < after.ids.size(); ++i) {
        if (i == changed) continue;
        SCOPED_TRACE("identifier " + std::to_string(i));
        EXPECT_EQ(after.ids[i].id, before.ids[i].id);
        EXPECT_EQ(after.ids[i].sound, before.ids[i].sound);
        EXPECT_EQ(after.ids[i].attenuation, before.ids[i].attenuation);
        EXPECT_EQ(after.ids[i].volume, before.ids[i].volume);
        EXPECT_EQ(after.ids[i].header, before.ids[i].header);
    }
}

// The door sound added as the last identifier under `name`.
void addedDoor(const EditFixture& f, const pw::Archive& before, const pw::Archive& after,
               const std::string& name, pw::FloatBits att, pw::FloatBits vol) {
    ASSERT_EQ(after.ids.size(), before.ids.size() + 1);
    othersKept(before, after, pw::Archive::npos);
    const pw::Identifier& n = after.ids.back();
    EXPECT_EQ(n.id, pw::sampleIdOfName(name));
    EXPECT_EQ(n.name, name);
    EXPECT_EQ(n.attenuation, att);
    EXPECT_EQ(n.volume, vol);
    EXPECT_EQ(n.header, headOf(f.doorBytes));
    ASSERT_LT(n.sound, after.sounds.size());
    // Only the new identifier plays the sound, so the door got a sound of its own rather than
    // reusing one.
    EXPECT_EQ(after.sharing(n.sound), (std::vector<size_t>{after.ids.size() - 1}));
    const pw::ArchiveSound& s = after.sounds[n.sound];
    EXPECT_EQ(s.origin, pw::SoundOrigin::File);
    EXPECT_EQ(s.path, f.door);
    EXPECT_EQ(s.label, "door.cau");
    EXPECT_EQ(s.size, f.doorBytes.size());
}

// Identifier `i` gone, the rest in order as they were.
void removed(const pw::Archive& before, const pw::Archive& after, size_t i) {
    ASSERT_EQ(after.ids.size(), before.ids.size() - 1);
    // Sounds are compared by file offset, not index, since removing an identifier can renumber the
    // model's sounds. The records stay as they were even after a forced removal.
    for (size_t k = 0, j = 0; k < before.ids.size(); ++k) {
        if (k == i) continue;
        EXPECT_EQ(after.ids[j].id, before.ids[k].id);
        EXPECT_EQ(after.sounds[after.ids[j].sound].offset,
                  before.sounds[before.ids[k].sound].offset);
        EXPECT_EQ(after.ids[j].attenuation, before.ids[k].attenuation);
        EXPECT_EQ(after.ids[j].volume, before.ids[k].volume);
        ++j;
    }
    EXPECT_EQ(after.collisions, before.collisions);
}

std::vector<EditCase> editCases() {
    using F = EditFixture;
    using N = pw::EditNotes;
    // Names may be up to 1,023 bytes; 1,024 is one too many.
    const std::string longName(1024, 'n'), longest(1023, 'n');
    std::vector<EditCase> c;
    // addSound
    c.push_back({"add a new name",
                 [](F& f, N& n) { return pw::addSound(f.a, f.add("door"), n); },
                 {},
                 [](const F& f, const pw::Archive& b, const pw::Archive& a) {
                     // With no floats given, the default attenuation bits and zero volume are
                     // used.
                     addedDoor(f, b, a, "door", pw::kDefaultAttenuationBits, pw::kZeroBits);
                 }});
    c.push_back({"add with floats",
                 [](F& f, N& n) {
                     pw::AddRequest r = f.add("door");
                     r.attenuation = pw::bitsOfFloat(0.5f);
                     r.volume = pw::bitsOfFloat(-3.0f);
                     return pw::addSound(f.a, r, n);
                 },
                 {},
                 [](const F& f, const pw::Archive& b, const pw::Archive& a) {
                     // 0x3F000000 is 0.5 and 0xC0400000 is -3.0.
                     addedDoor(f, b, a, "door", 0x3F000000u, 0xC0400000u);
                 }});
    c.push_back({"add under an id name",
                 [](F& f, N& n) { return pw::addSound(f.a, f.add("0x43B9FE3C"), n); },
                 {},
                 [](const F& f, const pw::Archive& b, const pw::Archive& a) {
                     addedDoor(f, b, a, "0x43B9FE3C", pw::kDefaultAttenuationBits, pw::kZeroBits);
                     // A name spelled as an id gives that id itself, not a hash of the text.
                     EXPECT_EQ(a.ids.back().id, 0x43B9FE3Cu);
                 }});
    c.push_back({"add a name of 1,023 bytes",
                 [longest](F& f, N& n) { return pw::addSound(f.a, f.add(longest), n); },
                 {},
                 [longest](const F& f, const pw::Archive& b, const pw::Archive& a) {
                     addedDoor(f, b, a, longest, pw::kDefaultAttenuationBits, pw::kZeroBits);
                 }});
    // roar gets the door file and its header copy but keeps its floats. roar_far stays alone on
    // the old sound, and the note names it.
    c.push_back({"replace a shared sound: the others keep it",
                 [](F& f, N& n) { return pw::addSound(f.a, f.add("roar", true), n); },
                 {pw::sampleIdName(kRoarFar) + ", which keep the old sound"},
                 [](const F& f, const pw::Archive& b, const pw::Archive& a) {
                     ASSERT_EQ(a.ids.size(), b.ids.size());
                     othersKept(b, a, 0);
                     const pw::Identifier& r = a.ids[0];
                     EXPECT_EQ(r.id, kRoar);
                     EXPECT_EQ(r.attenuation, b.ids[0].attenuation);
                     EXPECT_EQ(r.volume, b.ids[0].volume);
                     EXPECT_EQ(r.header, headOf(f.doorBytes));
                     EXPECT_EQ(a.sounds[r.sound].origin, pw::SoundOrigin::File);
                     EXPECT_EQ(a.sounds[r.sound].path, f.door);
                     EXPECT_EQ(a.sharing(a.ids[2].sound), (std::vector<size_t>{2}));
                 }});
    // speech was the only identifier on its sound, so that sound goes unused while the door is
    // added: the count of sounds used stays the same. 0xC1A00000 is -20.
    c.push_back({"replace with new floats",
                 [](F& f, N& n) {
                     pw::AddRequest r = f.add("speech", true);
                     r.attenuation = pw::bitsOfFloat(0.0f);
                     r.volume = pw::bitsOfFloat(-20.0f);
                     return pw::addSound(f.a, r, n);
                 },
                 {},
                 [](const F& f, const pw::Archive& b, const pw::Archive& a) {
                     othersKept(b, a, 4);
                     EXPECT_EQ(a.ids[4].attenuation, 0u);
                     EXPECT_EQ(a.ids[4].volume, 0xC1A00000u);
                     EXPECT_EQ(a.sounds[a.ids[4].sound].path, f.door);
                     // No identifier plays speech's old sound now.
                     EXPECT_EQ(a.soundsUsed(), b.soundsUsed());
                     EXPECT_TRUE(a.sharing(b.ids[4].sound).empty());
                 }});
    c.push_back({"add an id that is there",
                 [](F& f, N& n) { return pw::addSound(f.a, f.add("hit"), n); }, "--replace"});
    // "missing" names the placeholder id, which cannot be replaced even with replace set.
    c.push_back({"add over the placeholder",
                 [](F& f, N& n) { return pw::addSound(f.a, f.add("missing", true), n); },
                 "placeholder"});
    // An empty name is refused with the file's label.
    c.push_back({"add an empty name", [](F& f, N& n) { return pw::addSound(f.a, f.add(""), n); },
                 "door.cau"});
    c.push_back({"add a name of 1,024 bytes",
                 [longName](F& f, N& n) { return pw::addSound(f.a, f.add(longName), n); },
                 "1,023"});
    c.push_back({"add an attenuation of -1",
                 [](F& f, N& n) {
                     pw::AddRequest r = f.add("door");
                     r.attenuation = pw::bitsOfFloat(-1.0f);
                     return pw::addSound(f.a, r, n);
                 },
                 "attenuation"});
    c.push_back({"add a volume of +1",
                 [](F& f, N& n) {
                     pw::AddRequest r = f.add("door");
                     r.volume = pw::bitsOfFloat(1.0f);
                     return pw::addSound(f.a, r, n);
                 },
                 "master volume"});
    c.push_back({"add a NaN attenuation",
                 [](F& f, N& n) {
                     pw::AddRequest r = f.add("door");
                     r.attenuation = pw::bitsOfFloat(quietNan());
                     return pw::addSound(f.a, r, n);
                 },
                 "attenuation"});
    c.push_back({"add a NaN volume",
                 [](F& f, N& n) {
                     pw::AddRequest r = f.add("door");
                     r.volume = pw::bitsOfFloat(quietNan());
                     return pw::addSound(f.a, r, n);
                 },
                 "master volume"});
    // The text file fails as a sound, and the refusal names its label.
    c.push_back({"add a file that is no CAU sound",
                 [](F& f, N& n) {
                     pw::AddRequest r = f.add("door");
                     r.path = f.notCau;
                     r.label = "text.cau";
                     return pw::addSound(f.a, r, n);
                 },
                 "text.cau"});
    // removeId
    c.push_back({"remove one of two on a sound",
                 [](F& f, N& n) { return pw::removeId(f.a, kRoar, false, n); },
                 {"its sound stays for " + pw::sampleIdName(kRoarFar)},
                 [](const F&, const pw::Archive& b, const pw::Archive& a) {
                     removed(b, a, 0);
                     EXPECT_EQ(a.soundsUsed(), b.soundsUsed());
                 }});
    c.push_back({"remove the only one on a sound",
                 [](F& f, N& n) { return pw::removeId(f.a, kSpeech, false, n); },
                 {},
                 [](const F&, const pw::Archive& b, const pw::Archive& a) {
                     removed(b, a, 4);
                     // speech was alone on its sound, so one fewer sound is used.
                     EXPECT_EQ(a.soundsUsed(), b.soundsUsed() - 1);
                 }});
    // hit plays in both records. Force lets the removal through with a note naming a record, and
    // the records are left as they were.
    c.push_back({"remove a collision sound with force",
                 [](F& f, N& n) { return pw::removeId(f.a, kHit, true, n); },
                 {"collision record 0"},
                 [](const F&, const pw::Archive& b, const pw::Archive& a) { removed(b, a, 1); }});
    c.push_back({"remove a collision sound",
                 [](F& f, N& n) { return pw::removeId(f.a, kHit, false, n); }, "--force"});
    c.push_back({"remove a slide sound",
                 [](F& f, N& n) { return pw::removeId(f.a, kScrape, false, n); },
                 "collision record 1"});
    // Removing the placeholder is refused even with force.
    c.push_back({"remove the placeholder",
                 [](F& f, N& n) { return pw::removeId(f.a, pw::kPlaceholderId, true, n); },
                 "placeholder"});
    c.push_back({"remove an id that is not there",
                 [](F& f, N& n) { return pw::removeId(f.a, 0x12345678u, false, n); }, "12345678"});
    // renameId
    c.push_back({"rename a collision sound",
                 [](F& f, N& n) { return pw::renameId(f.a, kHit, "thud", n); },
                 {"collision record 0"},
                 [](const F&, const pw::Archive& b, const pw::Archive& a) {
                     othersKept(b, a, 1);
                     const pw::SampleId thud = pw::computeSampleId("thud");
                     EXPECT_EQ(a.ids[1].id, thud);
                     EXPECT_EQ(a.ids[1].name, "thud");
                     EXPECT_EQ(a.ids[1].sound, b.ids[1].sound);
                     EXPECT_EQ(a.ids[1].attenuation, b.ids[1].attenuation);
                     EXPECT_EQ(a.ids[1].header, b.ids[1].header);
                     // Each slot that held hit now holds thud, in both records, while scrape and
                     // the transfer values are untouched.
                     EXPECT_EQ(a.collisions[0].sounds[0], thud);
                     EXPECT_EQ(a.collisions[1].sounds[0], thud);
                     EXPECT_EQ(a.collisions[1].sounds[2], kScrape);
                     EXPECT_EQ(a.collisions[0].transfers, b.collisions[0].transfers);
                     EXPECT_TRUE(a.collisionsPlaying(kHit).empty());
                 }});
    c.push_back({"rename a slide sound",
                 [](F& f, N& n) { return pw::renameId(f.a, kScrape, "grind", n); },
                 {"collision record 1"},
                 [](const F&, const pw::Archive& b, const pw::Archive& a) {
                     othersKept(b, a, 3);
                     // Record 1's slide slot now holds grind and its other slots are unchanged;
                     // record 0 never held scrape and stays as it was.
                     EXPECT_EQ(a.collisions[1].sounds, (std::array<pw::SampleId, 3>{
                                                           kHit, 0, pw::computeSampleId("grind")}));
                     EXPECT_EQ(a.collisions[0], b.collisions[0]);
                 }});
    c.push_back({"rename the placeholder",
                 [](F& f, N& n) { return pw::renameId(f.a, pw::kPlaceholderId, "quiet", n); },
                 "placeholder"});
    c.push_back({"rename onto a name that is there",
                 [](F& f, N& n) { return pw::renameId(f.a, kHit, "roar", n); }, "keeps only one"});
    c.push_back({"rename to an empty name",
                 [](F& f, N& n) { return pw::renameId(f.a, kHit, "", n); }, "at least one"});
    c.push_back({"rename to 1,024 bytes",
                 [longName](F& f, N& n) { return pw::renameId(f.a, kHit, longName, n); }, "1,023"});
    c.push_back({"rename an id that is not there",
                 [](F& f, N& n) { return pw::renameId(f.a, 0x12345678u, "thud", n); }, "12345678"});
    // aliasId
    c.push_back({"alias a vocal",
                 [](F& f, N& n) { return pw::aliasId(f.a, kRoar, "roar_near", n); },
                 {},
                 [](const F&, const pw::Archive& b, const pw::Archive& a) {
                     ASSERT_EQ(a.ids.size(), b.ids.size() + 1);
                     othersKept(b, a, pw::Archive::npos);
                     const pw::Identifier& n = a.ids.back();
                     EXPECT_EQ(n.id, pw::computeSampleId("roar_near"));
                     EXPECT_EQ(n.name, "roar_near");
                     // The alias joins roar's sound with roar's floats (0.5, -6) and header copy,
                     // adds no sound, and becomes identifier 6.
                     EXPECT_EQ(n.sound, b.ids[0].sound);
                     EXPECT_EQ(n.attenuation, 0x3F000000u);
                     EXPECT_EQ(n.volume, 0xC0C00000u);
                     EXPECT_EQ(n.header, b.ids[0].header);
                     EXPECT_EQ(a.sharing(n.sound), (std::vector<size_t>{0, 2, 6}));
                     EXPECT_EQ(a.sounds.size(), b.sounds.size());
                 }});
    c.push_back({"alias onto a name that is there",
                 [](F& f, N& n) { return pw::aliasId(f.a, kRoar, "hit", n); }, "already"});
    c.push_back({"alias an id that is not there",
                 [](F& f, N& n) { return pw::aliasId(f.a, 0x12345678u, "thud", n); }, "12345678"});
    c.push_back({"alias to an empty name",
                 [](F& f, N& n) { return pw::aliasId(f.a, kRoar, "", n); }, "at least one"});
    c.push_back({"alias to 1,024 bytes",
                 [longName](F& f, N& n) { return pw::aliasId(f.a, kRoar, longName, n); }, "1,023"});
    return c;
}

TEST(ArchiveEdits, FieldByFieldNotesAndRefusals) {
    for (const EditCase& c : editCases()) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for every case, so no edit leaks into the next one.
        EditFixture f;
        const pw::Archive before = f.a;
        pw::EditNotes notes;
        const pw::Status s = c.edit(f, notes);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(s.ok());
            EXPECT_NE(s.why.find(c.refusal), std::string::npos) << s.why;
            // A refused edit leaves every field of the model as it was and adds no notes.
            EXPECT_EQ(dump(f.a), dump(before));
            EXPECT_TRUE(notes.lines.empty());
            continue;
        }
        ASSERT_TRUE(s.ok()) << s.why;
        ASSERT_EQ(notes.lines.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_NE(notes.lines[i].find(c.notes[i]), std::string::npos) << notes.lines[i];
        c.check(f, before, f.a);
        // What the edit made is what the writer writes.
        fx::TempDir out;
        // The edited model is written against the original file, since its unchanged sounds still
        // come from there.
        expectSameArchive(f.a, f.file, writeAndRead(f.a, out, f.file));
    }
}

// The game plays the last of a repeated id, so the edits change that one and
// say so.
TEST(ArchiveEdits, ARepeatedIdChangesTheLast) {
    fx::GameLayout g = editLayout();
    // A second hit, on scrape's sound, with its own floats.
    g.ids.push_back({kHit, 3, 0.5f, -1.0f});  // identifier 6
    const Bytes file = fx::gameArchive(g).bytes;
    const pw::Archive read = readBytes(file).archive;
    const struct {
        const char* what;
        std::function<pw::Status(pw::Archive&, pw::EditNotes&)> edit;
        size_t changed;
    } cases[] = {
        {"remove", [](pw::Archive& a, pw::EditNotes& n) { return pw::removeId(a, kHit, true, n); },
         6},
        {"rename",
         [](pw::Archive& a, pw::EditNotes& n) { return pw::renameId(a, kHit, "thud", n); }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pw::Archive a = read;
        pw::EditNotes notes;
        ASSERT_TRUE(c.edit(a, notes).ok());
        ASSERT_FALSE(notes.lines.empty());
        // The note says the id appears 2 times.
        EXPECT_NE(notes.lines[0].find("2 times"), std::string::npos) << notes.lines[0];
        // The earlier copy is untouched; only identifier 6 changes.
        EXPECT_EQ(a.ids[1].id, kHit);  // the first stays
        othersKept(read, a, c.changed);
    }
}

TEST(ArchiveEdits, FloatChecks) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        // Attenuation accepts zero and above, including -0 and +infinity, and refuses negatives
        // and NaN. Volume accepts zero and below, including -0 and -infinity, and refuses anything
        // positive, down to the smallest subnormal, as well as NaN.
        float v;
        bool attenuation, volume;  // accepted as each
    } cases[] = {
        {-1.0f, false, true},       {-0.0f, true, true}, {0.0f, true, true},  {1.0f, true, false},
        {quietNan(), false, false}, {inf, true, false},  {-inf, false, true}, {1e-45f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(pw::checkAttenuation(c.v).ok(), c.attenuation);
        EXPECT_EQ(pw::checkVolume(c.v).ok(), c.volume);
    }
}

}  // namespace
