// verify judged as the game judges an archive: each check of its loader and
// audio code is a problem of its own code; everything the game accepts is a
// note at most.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "game_archive_fixture.h"
#include "tpa_verify.h"

using fx::Bytes;

namespace {

// The default name game.tpa is not Effects.tpa, so the notes that apply only to Effects stay off.
pw::Problems verifyBytes(const Bytes& b, std::string_view name = "game.tpa",
                         std::string_view listing = {}) {
    pw::MemorySource src(b.data(), b.size());
    return pw::verifyArchive(src, name, listing);
}

// One line per finding, with notes marked, for failure messages.
std::string codesOf(const pw::Problems& ps) {
    std::string s;
    for (const pw::Problem& p : ps)
        s += std::string(p.note ? "note " : "") + p.code + " (" + p.message + ")\n";
    return s;
}

// Keeps either the problem codes (notes false) or the note codes (notes true), so a test can
// require a code on one side and its absence on the other.
std::set<std::string> codes(const pw::Problems& ps, bool notes) {
    std::set<std::string> out;
    for (const pw::Problem& p : ps)
        if (p.note == notes) out.insert(p.code);
    return out;
}

const pw::SampleId kRoar = pw::computeSampleId("roar"), kHit = pw::computeSampleId("hit"),
                   kScrape = pw::computeSampleId("scrape");
// effectsLayout puts the identifier table at 40 instead of right after the 24-byte header, which
// the table-offset note reports. idAt finds entry i from that start.
constexpr size_t kTableAt = 40;  // effectsLayout's
size_t idAt(size_t i) { return static_cast<size_t>(pw::tpaEntryAt(i, kTableAt)); }

// One damage to the Effects-like layout, before it is laid out or after.
struct Broken {
    const char* what;
    std::function<void(fx::GameLayout&)> layout;
    std::function<void(Bytes&)> bytes;
    const char* code;
    bool breaksIndex = false;
};

void setFloat(Bytes& b, size_t at, float f) { fx::putU32At(b, at, pw::bitsOfFloat(f)); }

TEST(Verify, EachLoaderCheckIsAProblemOfItsOwn) {
    const float nan = std::nanf("");
    const Broken cases[] = {
        {"another version", {}, [](Bytes& b) { fx::putU32At(b, 0, 0x151); }, "bad-version", true},
        {"cut inside the header", {}, [](Bytes& b) { b.resize(20); }, "short-header", true},
        {"identifier table past the end",
         {},
         [](Bytes& b) { fx::putU32At(b, 20, static_cast<uint32_t>(b.size() / 56 + 1)); },
         "identifiers-past-end",
         true},
        {"identifier table placed past the end",
         {},
         [](Bytes& b) { fx::putU32At(b, 8, static_cast<uint32_t>(b.size() - 100)); },
         "identifiers-past-end",
         true},
        {"collision table past the end",
         {},
         [](Bytes& b) { fx::putU32At(b, 16, static_cast<uint32_t>(b.size() - 10)); },
         "collisions-past-end",
         true},
        {"a CAU file starting past the end",
         {},
         [](Bytes& b) {
             // One past the file's size, so the entry's data starts outside the archive.
             fx::putU32At(b, idAt(1) + fx::kEntryOffset, static_cast<uint32_t>(b.size() + 1));
         },
         "sound-past-end"},
        {"a CAU file running past the end",
         {},
         [](Bytes& b) { fx::putU32At(b, idAt(4) + fx::kEntrySize, 1u << 20); },
         "sound-past-end"},
        {"a repeated id", [](fx::GameLayout& g) { g.ids[2].id = kHit; }, {}, "duplicate-id"},
        {"attenuation below 0",
         [](fx::GameLayout& g) { g.ids[3].attenuation = -0.5f; },
         {},
         "bad-attenuation"},
        {"attenuation NaN",
         {},
         [&](Bytes& b) { setFloat(b, idAt(0) + 12, nan); },
         "bad-attenuation"},
        {"master volume above 0",
         [](fx::GameLayout& g) { g.ids[1].volume = 3.0f; },
         {},
         "bad-volume"},
        {"master volume NaN", {}, [&](Bytes& b) { setFloat(b, idAt(2) + 16, nan); }, "bad-volume"},
        // The loader refuses the archive, so nothing of its index is kept.
        {"a copy without WBOR",
         {},
         [](Bytes& b) { b[idAt(1) + fx::kEntryCauHeader] = 'X'; },
         "bad-cau-magic",
         true},
        {"a copy without the n of WBORn",
         {},
         [](Bytes& b) { b[idAt(3) + fx::kEntryCauHeader + 4] = 'm'; },
         "bad-cau-version"},
        {"an impact of a sound not held",
         [](fx::GameLayout& g) { g.collisions[0].sounds[0] = pw::computeSampleId("thud"); },
         {},
         "collision-sound-missing"},
        {"a second impact of a sound not held",
         [](fx::GameLayout& g) {
             // With an impact count of 2, slot 1 is read as a second impact, and id 0 matches no
             // identifier.
             g.collisions[1].flags = 2 | pw::kSlideFlag;
             g.collisions[1].sounds[1] = 0;
         },
         {},
         "collision-sound-missing"},
        {"a slide of a sound not held",
         [](fx::GameLayout& g) { g.collisions[1].sounds[2] = pw::computeSampleId("grind"); },
         {},
         "collision-sound-missing"},
        {"impact count 3",
         [](fx::GameLayout& g) { g.collisions[0].flags = 3; },
         {},
         "bad-impact-count"},
        {"ADPCM shorter than one block",
         [](fx::GameLayout& g) {
             g.sounds[2] = fx::cauFile(fx::imaHeader(1, 900), fx::pattern(500));
         },
         {},
         "short-adpcm"},
        {"8-bit ADPCM",
         [](fx::GameLayout& g) {
             pw::CauHeader h = fx::imaHeader(1, 2049);
             h.bitsPerSample = 8;
             g.sounds[2] = fx::cauFile(h, fx::pattern(1028));
         },
         {},
         "bad-adpcm-bits"},
        {"data of 0 bytes",
         [](fx::GameLayout& g) { g.sounds[1] = fx::cauFile(fx::pcmHeader(1, 8, 11025), {}); },
         {},
         "empty-data"},
        // What the CAU checks catch, through the copy and the file it plays.
        {"codec 2",
         [](fx::GameLayout& g) {
             pw::CauHeader h = fx::pcmHeader(1, 8, 11025);
             h.codec = 2;
             g.sounds[1] = fx::cauFile(h, fx::pattern(64));
         },
         {},
         "bad-codec"},
        {"header past its CAU file",
         [](fx::GameLayout& g) { fx::putU32At(g.sounds[0], 8, 5000); },
         {},
         "header-past-entry"},
        {"data past its CAU file",
         [](fx::GameLayout& g) { fx::putU32At(g.sounds[1], 16, 65); },
         {},
         "data-past-entry"},
        {"caption block damaged",
         [](fx::GameLayout& g) {
             g.sounds[3] = fx::cauFile(fx::pcmHeader(), fx::pattern(96), "Over here");
             // Flips a bit of byte 36, just past the 36-byte CAU header, inside the caption block.
             g.sounds[3][36] ^= 1;
         },
         {},
         "bad-caption"},
        {"caption the game cannot show",
         [](fx::GameLayout& g) {
             g.sounds[3] = fx::cauFile(fx::pcmHeader(), fx::pattern(96), "caf\xc3\xa9");
         },
         {},
         "unshowable-caption"},
    };
    for (const Broken& c : cases) {
        // A fresh effectsLayout per case, so the only damage is the case's own.
        fx::GameLayout g = fx::effectsLayout();
        if (c.layout) c.layout(g);
        Bytes b = fx::gameArchive(g).bytes;
        if (c.bytes) c.bytes(b);
        const pw::Problems found = verifyBytes(b);
        EXPECT_TRUE(codes(found, false).count(c.code)) << c.what << ": got\n" << codesOf(found);
        EXPECT_FALSE(codes(found, true).count(c.code)) << c.what;
        // breaks turns true if any problem found marks the index unusable, and it must equal the
        // case's expectation.
        bool breaks = false;
        for (const pw::Problem& p : found) breaks = breaks || p.breaksIndex;
        EXPECT_EQ(breaks, c.breaksIndex) << c.what << ":\n" << codesOf(found);
    }
    // The game plays the last of a repeated id; the message says which.
    fx::GameLayout g = fx::effectsLayout();
    // Entries 1 and 2 then both carry hit's id, and the message must name both and say that only
    // entry 2 plays.
    g.ids[2].id = kHit;
    const pw::Problems found = verifyBytes(fx::gameArchive(g).bytes);
    ASSERT_TRUE(pw::hasProblem(found, "duplicate-id"));
    for (const pw::Problem& p : found) {
        if (p.code != "duplicate-id") continue;
        EXPECT_NE(p.message.find("is in entries 1 and 2; "), std::string::npos) << p.message;
        EXPECT_NE(p.message.find("plays only the last, entry 2"), std::string::npos) << p.message;
    }
}

// The game's own layout, as it ships: no problem, only notes.
TEST(Verify, GameLayoutGivesNotesOnly) {
    // Notes that this layout brings under any name; an Effects name adds three more.
    const std::set<std::string> everywhere = {"gap",          "shared-sound",   "sound-count",
                                              "out-of-order", "no-placeholder", "table-offset"};
    fx::GameLayout g = fx::effectsLayout();
    // Attenuation 0 on entry 1 is only a note, and only in an archive named as Effects.
    g.ids[1].attenuation = 0;                          // fine outside Effects.tpa
    g.collisions[0].key = pw::collisionKey(0, kRoar);  // never looked up
    const Bytes b = fx::gameArchive(g).bytes;
    const struct {
        const char* name;
        bool effects;
    } names[] = {{"game.tpa", false},        {"Ambient.tpa", false},
                 {"Effects.tpa", true},      {"EFFECTS.TPA", true},
                 {"data/effects.tpa", true}, {"C:\\Game\\Data\\Effects.tpa", true},
                 {"Effects.tpa.bak", false}, {"MyEffects.tpa", false}};
    for (const auto& n : names) {
        const pw::Problems found = verifyBytes(b, n.name);
        EXPECT_EQ(codes(found, false), std::set<std::string>{}) << n.name << "\n" << codesOf(found);
        std::set<std::string> want = everywhere;
        if (n.effects) want.insert({"stereo-sound", "zero-attenuation", "zero-material"});
        EXPECT_EQ(codes(found, true), want) << n.name << "\n" << codesOf(found);
    }
    // Each of those notes names what it is about.
    const pw::Problems effects = verifyBytes(b, "Effects.tpa");
    const struct {
        const char* code;
        const char* says;
    } says[] = {
        {"shared-sound", "entries 0 and 2 (roar, roar_far) play one CAU file"},
        {"stereo-sound", "entry 4 (speech): stereo"},
        {"zero-attenuation", "entry 1 (hit): attenuation 0"},
        {"zero-material", "collision record 0 (0x00000000 and "},
        {"sound-count", "sound count (+4) is 7; the archive holds 4"},
        {"table-offset", "at 40, not 24"},
        {"gap", "5 bytes from "},
    };
    // The listing names entries in order, so messages can say roar, roar_far, hit and speech. It
    // changes wording only: the note codes match those found without it.
    const std::string listing = "roar\r\nroar_far\r\nhit\r\nspeech\r\n";
    const pw::Problems named = verifyBytes(b, "Effects.tpa", listing);
    for (const auto& s : says) {
        bool seen = false;
        for (const pw::Problem& p : named)
            seen = seen || (p.code == s.code && p.message.find(s.says) != std::string::npos);
        EXPECT_TRUE(seen) << s.code << ": " << s.says << "\n" << codesOf(named);
    }
    EXPECT_EQ(codes(named, false), std::set<std::string>{}) << codesOf(named);
    EXPECT_EQ(codes(effects, true), codes(named, true));
}

// Changes the game accepts, each with the note it brings and none other's
// problem.
TEST(Verify, WhatTheGameAcceptsIsANote) {
    const struct {
        const char* what;
        std::function<void(fx::GameLayout&)> layout;
        std::function<void(Bytes&)> bytes;
        const char* note;    // present
        const char* absent;  // a note it takes away, or ""
    } cases[] = {
        {"bytes after the collision table",
         {},
         [](Bytes& b) { b.resize(b.size() + 9, 0); },
         "trailing-bytes",
         ""},
        {"bytes after the last sound, no collisions",
         [](fx::GameLayout& g) {
             g.collisions.clear();
             g.fileOrder = {3, 2, 1, 0};
         },
         [](Bytes& b) {
             b.resize(b.size() + 3, 0);
             // Field 16 is the collision table's offset. Pointing it at the end leaves no table,
             // so the 3 zero bytes trail the last sound.
             fx::putU32At(b, 16, static_cast<uint32_t>(b.size()));
         },
         "trailing-bytes", ""},
        {"a copy that differs from its file where the game does not look",
         {},
         [](Bytes& b) { b[idAt(1) + fx::kEntryCauHeader + 31] = 7; },
         "header-copy-differs",
         ""},
        {"a placeholder",
         [](fx::GameLayout& g) {
             g.sounds.push_back(fx::cauFile(fx::pcmHeader(1, 16), fx::pattern(40)));
             // The placeholder clears no-placeholder, but its data still leaves a gap note.
             g.ids.push_back({pw::kPlaceholderId, g.sounds.size() - 1});
         },
         {},
         "gap",
         "no-placeholder"},
        {"sounds in index order, back to back, count right",
         [](fx::GameLayout& g) {
             g.fileOrder = {0, 1, 2, 3};
             g.gap = 0;
             g.soundCountField = -1;
             // This undoes effectsLayout's reordering, gap, odd count and table place. roar and
             // roar_far still share a file, so shared-sound stays.
             g.tableAt = 24;
         },
         {},
         "shared-sound",
         "out-of-order"},
        {"an unused slot holding an id not in the archive",
         [](fx::GameLayout& g) { g.collisions[0].sounds[1] = pw::computeSampleId("thud"); },
         {},
         "gap",
         ""},
    };
    for (const auto& c : cases) {
        fx::GameLayout g = fx::effectsLayout();
        if (c.layout) c.layout(g);
        Bytes b = fx::gameArchive(g).bytes;
        if (c.bytes) c.bytes(b);
        const pw::Problems found = verifyBytes(b);
        EXPECT_EQ(codes(found, false), std::set<std::string>{}) << c.what << "\n" << codesOf(found);
        EXPECT_TRUE(codes(found, true).count(c.note)) << c.what << "\n" << codesOf(found);
        if (*c.absent) {
            EXPECT_FALSE(codes(found, true).count(c.absent)) << c.what;
        }
    }
    // In order, back to back, with nothing around: what pack writes has no note.
    const pw::Problems packed = verifyBytes(fx::tpaArchive(fx::threeSounds()));
    EXPECT_EQ(codesOf(packed), "");
}

// A note is never counted as a problem, also past the hundred shown.
TEST(Verify, NotesPastTheShownOnesStayNotes) {
    pw::ProblemLog log;
    // The log shows the first hundred findings. The 50 notes past them come back as one trailing
    // note with count 50, yet the totals still give 150 notes and 1 problem.
    for (int i = 0; i < 150; ++i) log.addNote("gap", [] { return std::string("a gap"); });
    log.add("bad-volume", [] { return std::string("loud"); });
    const pw::Problems ps = log.take();
    EXPECT_EQ(pw::problemCount(ps), 1u);
    EXPECT_EQ(pw::noteCount(ps), 150u);
    ASSERT_FALSE(ps.empty());
    EXPECT_TRUE(ps.back().note);
    EXPECT_EQ(ps.back().count, 50u);
}

// Counts what is read, to show each sound's data are read once.
class CountingSource : public pw::ByteSource {
public:
    explicit CountingSource(const Bytes& b) : mem_(b.data(), b.size()) {}
    uint64_t size() const override { return mem_.size(); }
    // Counts every requested byte before forwarding, whether or not the read succeeds.
    bool readAt(uint64_t offset, void* dst, size_t n) override {
        read += n;
        return mem_.readAt(offset, dst, n);
    }
    uint64_t read = 0;

private:
    pw::MemorySource mem_;
};

TEST(Verify, SharedSoundsAreReadOnce) {
    // 20 captioned sounds of 300 kB, each played by 30 identifiers, a third of
    // them by a copy of another rate and a third by another data length.
    fx::GameLayout g;
    const std::string caption(200, 'a');
    // 20 sounds × 30 identifiers gives 600 identifiers.
    for (int s = 0; s < 20; ++s)
        g.sounds.push_back(fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(300'000, 1), caption));
    for (size_t s = 0; s < 20; ++s)
        for (int k = 0; k < 30; ++k)
            g.ids.push_back(
                {pw::computeSampleId("s" + std::to_string(s) + "_" + std::to_string(k)), s});
    fx::GameArchive ga = fx::gameArchive(g);
    for (size_t i = 0; i < g.ids.size(); ++i) {
        const size_t head = fx::entryAt(i) + fx::kEntryCauHeader;
        // Altered header copies make identifiers differ from the file they share, and each must
        // still be judged without rereading the data.
        if (i % 3 == 1) fx::putU32At(ga.bytes, head + 24, 44100);    // rate
        if (i % 3 == 2) fx::putU32At(ga.bytes, head + 16, 299'000);  // data length
    }
    CountingSource src(ga.bytes);
    const pw::Problems found = pw::verifyArchive(src, "game.tpa");
    EXPECT_EQ(codes(found, false), std::set<std::string>{}) << codesOf(found);
    // Reading under 1.25 times the archive means the 20 sounds' data were read about once, not
    // once per identifier.
    EXPECT_LT(src.read, ga.bytes.size() + ga.bytes.size() / 4) << "of " << ga.bytes.size();

    // A third with a caption of another length, which the data do not hold:
    // each is judged on its own, from what was read for the others.
    for (size_t i = 0; i < g.ids.size(); i += 3)
        fx::putU32At(ga.bytes, fx::entryAt(i) + fx::kEntryCauHeader + 8, 36 + 100);
    CountingSource again(ga.bytes);
    EXPECT_TRUE(pw::hasProblem(pw::verifyArchive(again, "game.tpa"), "bad-caption"));
    EXPECT_LT(again.read, ga.bytes.size() + ga.bytes.size() / 4) << "of " << ga.bytes.size();
}

// Identifiers of a hostile index that point into one captioned sound at many
// sizes or many places: each is a sound of its own, yet what is read stays
// near the file's size.
TEST(Verify, OverlappingSoundsCostWhatTheFileDoes) {
    const Bytes sound =
        fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(1000), std::string(3'000'000, 'a'));
    const uint32_t count = 2000;
    const uint64_t dataAt = pw::tpaEntryAt(count);
    const struct {
        const char* what;
        uint32_t step;     // between one identifier's start and the next
        const char* note;  // expected, or ""
    } cases[] = {
        {"one place, many sizes", 0, ""},
        {"many places", 1, "caption-unchecked"},
    };
    for (const auto& c : cases) {
        Bytes b(static_cast<size_t>(dataAt), 0);
        b.insert(b.end(), sound.begin(), sound.end());
        pw::TpaHeader h;
        h.entryCount = h.entryCount2 = count;
        h.archiveLength = static_cast<uint32_t>(b.size());
        const pw::TpaHeaderBytes head = pw::encodeTpaHeader(h);
        std::copy(head.begin(), head.end(), b.begin());
        for (uint32_t i = 0; i < count; ++i) {
            pw::TpaEntry e;
            e.sampleId = i + 1;
            e.fileOffset = static_cast<uint32_t>(dataAt + c.step * i);
            // With step 0 all starts are at dataAt and each size is 1 smaller. With step 1 the
            // start moves by 1 and the size drops by 2. Either way each range ends at dataAt +
            // sound size − i, inside the same sound.
            e.fileSize = static_cast<uint32_t>(sound.size() - i - c.step * i);
            std::copy_n(sound.begin(), 36, e.cauHeader.begin());
            const pw::TpaEntryBytes eb = pw::encodeTpaEntry(e);
            std::copy(eb.begin(), eb.end(),
                      b.begin() + static_cast<std::ptrdiff_t>(fx::entryAt(i)));
        }
        CountingSource src(b);
        const pw::Problems found = pw::verifyArchive(src, "game.tpa");
        // 2000 overlapping identifiers over a sound of about 3 MB may read at most three times the
        // file plus 16 MiB.
        EXPECT_LT(src.read, 3 * b.size() + (16u << 20)) << c.what << ": of " << b.size();
        if (*c.note) {
            // Only the many-places case expects the caption-unchecked note.
            EXPECT_TRUE(codes(found, true).count(c.note)) << c.what << "\n" << codesOf(found);
        }
    }
}

}  // namespace
