// Reading archives and CAU files back, from bytes that may be damaged in any
// way: every case must end in a reason, never in a read out of bounds.
#include <gtest/gtest.h>

#include <functional>

#include "archive.h"
#include "archive_fixture.h"
#include "cau_reader.h"
#include "playability.h"
#include "sample_names.h"
#include "tpa_build.h"
#include "tpa_verify.h"
#include "wav_writer.h"

using fx::Bytes;

namespace {

// Wraps the bytes in a MemorySource over their own storage and runs the full verify under the
// display name "test.tpa"; the cases below read its result through codesOf or problemCount.
pw::Problems verifyBytes(const Bytes& b) {
    pw::MemorySource src(b.data(), b.size());
    return pw::verifyArchive(src, "test.tpa");
}

pw::ArchiveRead indexOf(const Bytes& b) {
    pw::MemorySource src(b.data(), b.size());
    return pw::readArchive(src);
}

// Renders each problem as one line, "code (message)", with "note " in front of notes. An empty
// result means verify found nothing, so a test can compare against "" and still print every
// problem it got when it fails.
std::string codesOf(const pw::Problems& ps) {
    std::string s;
    for (const pw::Problem& p : ps)
        s += std::string(p.note ? "note " : "") + p.code + " (" + p.message + ")\n";
    return s;
}

// Changes a byte of a sound's header in the index copy and in its data alike,
// so that only the game's own checks see it.
void patchSoundHeader(Bytes& b, size_t entry, size_t field, uint8_t value) {
    // The index entry keeps its own copy of the sound's CAU header at kEntryCauHeader, and the
    // sound's data starts at the offset stored in the entry. Writing the same byte to both keeps
    // the copies equal, so header-copy-differs never fires and only the checks on the header's
    // contents can report the change.
    b[fx::entryAt(entry) + fx::kEntryCauHeader + field] = value;
    b[fx::u32At(b, fx::entryAt(entry) + fx::kEntryOffset) + field] = value;
}
// Same as above for a four-byte field, written through putU32At at both places.
void patchSoundHeaderU32(Bytes& b, size_t entry, size_t field, uint32_t value) {
    fx::putU32At(b, fx::entryAt(entry) + fx::kEntryCauHeader + field, value);
    fx::putU32At(b, fx::u32At(b, fx::entryAt(entry) + fx::kEntryOffset) + field, value);
}

// The fixture's archive has four identifiers for three sounds, so the index ids outnumber the
// sounds. The offset check assumes the sounds lie back to back after a 248-byte index: the fourth
// id's sound starts at 248 plus the sizes of the three sounds before it.
TEST(TpaReader, SoundArchiveHasNoProblems) {
    Bytes a = fx::tpaArchive(fx::threeSounds());
    EXPECT_EQ(codesOf(verifyBytes(a)), "");
    pw::ArchiveRead r = indexOf(a);
    ASSERT_TRUE(r.usable());
    ASSERT_EQ(r.archive.ids.size(), 4u);
    EXPECT_EQ(r.archive.ids[2].id, pw::computeSampleId("voice"));
    const pw::ArchiveSound& voice = r.archive.sounds[r.archive.ids[2].sound];
    EXPECT_EQ(r.archive.sounds[r.archive.ids[3].sound].offset, 248u + 88236 + 137 + voice.size);
}

// Packs the three sounds from .cau files in a temporary folder, then verifies the written file
// through a FileSource rather than from memory, so the builder and the verifier are checked
// against each other.
TEST(TpaReader, WhatPackWritesVerifies) {
    fx::TempDir tmp;
    for (const fx::Sound& s : fx::threeSounds()) fx::writeFile(tmp / (s.name + ".cau"), s.cau);
    pw::BuildResult r = pw::buildTpaArchive(tmp.dir(), "s.tpa", "s", "");
    ASSERT_EQ(r.outcome, pw::BuildOutcome::Built) << r.why;
    pw::FileSource src;
    ASSERT_TRUE(src.open((tmp / "s.tpa").string()).ok());
    // Not even a note.
    EXPECT_EQ(codesOf(pw::verifyArchive(src, "s.tpa")), "");
}

// Captions the game cannot show: the first such line is named, kept lines or not.
TEST(TpaVerify, CaptionLinesTheGameCannotShow) {
    const std::string longest(255, 'x');
    const struct {
        std::string caption;
        const char* message;  // "" when verify finds nothing
    } cases[] = {
        {"Who's there?\r\n" + longest, ""},
        {"ok\r\ncaf\xc3\xa9", "caption line 2, column 4: byte 0xC3; the game shows only"},
        {"tab\there", "caption line 1, column 4: byte 0x09"},
        {"ok\r\n" + longest + "y\r\n\x7f",
         "caption line 2 is 256 characters; the game shows at most 255"},
    };
    for (const auto& c : cases) {
        const Bytes a =
            fx::tpaArchive({{"voice", fx::cauFile(fx::pcmHeader(), fx::pattern(40), c.caption)}});
        const std::string got = codesOf(verifyBytes(a));
        // An empty expected message marks a caption that verify must accept without even a note.
        if (*c.message == '\0') {
            EXPECT_EQ(got, "") << c.caption;
        } else {
            EXPECT_TRUE(got.starts_with("unshowable-caption (entry 1: ")) << got;
            EXPECT_NE(got.find(c.message), std::string::npos) << got;
        }
    }
}

// One way to damage a good archive. code is the problem that must appear among those found, with a
// matching note flag, and breaksIndex must equal the opposite of readArchive's usable().
struct Damage {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* code;  // "" when the game takes it as it is
    bool note;         // what the game accepts
    bool breaksIndex;  // list and extract must refuse the archive
};

TEST(TpaReader, DamagedArchivesGiveTheirReason) {
    // Byte offsets of index entries 1 to 3; entry 0 is the placeholder that the "no placeholder"
    // case overwrites.
    const size_t e1 = fx::entryAt(1), e2 = fx::entryAt(2), e3 = fx::entryAt(3);
    const Damage cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, "short-header", false, true},
        {"cut inside the header", [](Bytes& b) { b.resize(20); }, "short-header", false, true},
        {"cut inside the index", [](Bytes& b) { b.resize(200); }, "identifiers-past-end", false,
         true},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 10); }, "sound-past-end", false, false},
        {"cut short, length", [](Bytes& b) { b.resize(b.size() - 10); }, "collision-offset", true,
         false},
        {"entry past the end", [&](Bytes& b) { fx::putU32At(b, e3 + fx::kEntrySize, 5000); },
         "sound-past-end", false, false},
        {"entry starting past the end",
         [&](Bytes& b) { fx::putU32At(b, e3 + fx::kEntryOffset, static_cast<uint32_t>(b.size())); },
         "sound-past-end", false, false},
        {"offset and size wrap at 32 bits",
         [&](Bytes& b) {
             // 0xFFFFFF00 + 0x200 is 0x1_0000_0100, which wraps to 0x100 in 32 bits and would look
             // in bounds; the sum must be judged without wrapping.
             fx::putU32At(b, e3 + fx::kEntryOffset, 0xFFFFFF00u);
             fx::putU32At(b, e3 + fx::kEntrySize, 0x200);
         },
         "sound-past-end", false, false},
        // The game never reads the count of sounds.
        {"counts differ", [](Bytes& b) { fx::putU32At(b, 4, 5); }, "sound-count", true, false},
        {"huge identifier count",
         [](Bytes& b) {
             // Sets the two count fields at 4 and 20 to the maximum, so the identifier table would
             // run far past the file's end and the index cannot be read.
             fx::putU32At(b, 4, 0xFFFFFFFFu);
             fx::putU32At(b, 20, 0xFFFFFFFFu);
         },
         "identifiers-past-end", false, true},
        {"no identifiers",
         [](Bytes& b) {
             // Zero for both counts leaves no identifiers, so there is no placeholder either;
             // verify reports this only as a note, and the index stays usable.
             fx::putU32At(b, 4, 0);
             fx::putU32At(b, 20, 0);
         },
         "no-placeholder", true, false},
        {"another version", [](Bytes& b) { fx::putU32At(b, 0, 0x151); }, "bad-version", false,
         true},
        // A table pointed at where none lies reads copies without the magic.
        {"identifier table elsewhere", [](Bytes& b) { fx::putU32At(b, 8, 28); }, "bad-cau-magic",
         false, true},
        {"identifier table past the end",
         [](Bytes& b) { fx::putU32At(b, 8, static_cast<uint32_t>(b.size() - 56)); },
         "identifiers-past-end", false, true},
        // Sounds may overlap and lie anywhere: the game reads each where its
        // identifier says.
        {"overlapping entries",
         [&](Bytes& b) { fx::putU32At(b, e1 + fx::kEntrySize, fx::u32At(b, e1 + 8) + 40); }, "",
         false, false},
        {"entry inside the index", [&](Bytes& b) { fx::putU32At(b, e1 + fx::kEntryOffset, 30); },
         "gap", true, false},
        {"archive length", [](Bytes& b) { fx::putU32At(b, 16, 7); }, "collision-offset", true,
         false},
        {"bytes after the data",
         [](Bytes& b) {
             // The three extra bytes are matched by a new value in the length field at 16, so the
             // case turns on the bytes past the data rather than on a stale length, which the
             // "archive length" case covers.
             b.resize(b.size() + 3);
             fx::putU32At(b, 16, static_cast<uint32_t>(b.size()));
         },
         "trailing-bytes", true, false},
        {"gap between entries",
         [&](Bytes& b) { fx::putU32At(b, e1 + fx::kEntrySize, fx::u32At(b, e1 + 8) - 1); }, "gap",
         true, false},
        // +12 counts collision records; +12 and +16 of an identifier are floats.
        {"collision records without a table", [](Bytes& b) { fx::putU32At(b, 12, 1); },
         "collisions-past-end", false, true},
        {"master volume above 0", [&](Bytes& b) { fx::putU32At(b, e2 + 16, 1); }, "bad-volume",
         false, false},
        {"attenuation below 0", [&](Bytes& b) { fx::putU32At(b, e2 + 12, 0x80000001u); },
         "bad-attenuation", false, false},
        {"no placeholder", [](Bytes& b) { fx::putU32At(b, fx::entryAt(0), 1); }, "no-placeholder",
         true, false},
        {"placeholder cut short",
         [](Bytes& b) { fx::putU32At(b, fx::entryAt(0) + fx::kEntrySize, 88000); },
         "data-past-entry", false, false},
        {"index copy differs", [&](Bytes& b) { b[e2 + fx::kEntryCauHeader + 24] ^= 1; },
         "header-copy-differs", true, false},
        // The loader refuses the archive: the index cannot be trusted.
        {"sound magic", [](Bytes& b) { patchSoundHeader(b, 1, 0, 'X'); }, "bad-cau-magic", false,
         true},
        {"sound version", [](Bytes& b) { patchSoundHeader(b, 1, 4, 'm'); }, "bad-cau-version",
         false, false},
        {"codec 2", [](Bytes& b) { patchSoundHeader(b, 1, 30, 2); }, "bad-codec", false, false},
        {"3 channels", [](Bytes& b) { patchSoundHeader(b, 3, 29, 3); }, "bad-channels", false,
         false},
        {"12 bits", [](Bytes& b) { patchSoundHeader(b, 1, 28, 12); }, "bad-bits", false, false},
        {"header size below 36", [](Bytes& b) { patchSoundHeaderU32(b, 1, 8, 20); },
         "bad-header-size", false, false},
        {"header past its entry", [](Bytes& b) { patchSoundHeaderU32(b, 1, 8, 100000); },
         "header-past-entry", false, false},
        {"data past its entry", [](Bytes& b) { patchSoundHeaderU32(b, 1, 16, 102); },
         "data-past-entry", false, false},
        {"caption block length",
         [](Bytes& b) { b[fx::u32At(b, fx::entryAt(2) + fx::kEntryOffset) + 36] ^= 1; },
         "bad-caption", false, false},
        {"caption offset", [](Bytes& b) { patchSoundHeaderU32(b, 2, 32, 40); }, "bad-caption",
         false, false},
        {"equal sample ids", [&](Bytes& b) { fx::putU32At(b, e3, pw::computeSampleId("DOOR")); },
         "duplicate-id", false, false},
    };
    // Every case starts from a fresh copy of the same good archive, so no damage carries over into
    // the next case.
    const Bytes good = fx::tpaArchive(fx::threeSounds());
    for (const Damage& c : cases) {
        Bytes b = good;
        c.damage(b);
        pw::Problems found = verifyBytes(b);
        // With no expected code, the damage must not count as a problem at all. With a code, some
        // reported problem must have that code and the same note flag, and other problems may come
        // with it.
        if (*c.code == '\0') {
            EXPECT_EQ(pw::problemCount(found), 0u) << c.what << ": got\n" << codesOf(found);
        } else {
            bool seen = false;
            for (const pw::Problem& p : found)
                seen = seen || (p.code == c.code && p.note == c.note);
            EXPECT_TRUE(seen) << c.what << ": got\n" << codesOf(found);
        }
        // Checked for every case, whatever verify found, so a damaged archive that verify reports
        // can still be listed and extracted only where breaksIndex is false.
        EXPECT_EQ(indexOf(b).usable(), !c.breaksIndex) << c.what << ":\n" << codesOf(found);
    }
}

// The identifiers are read in slices of 4,096; the ones after the first
// slice must come from their own place.
TEST(TpaReader, EntriesPastTheFirstReadSlice) {
    // 4,099 sounds plus the placeholder make 4,100 identifiers. Index 4096 is the first identifier
    // past one read slice of 4,096, and ids[i] belongs to sounds[i - 1] because id 0 is the
    // placeholder.
    std::vector<fx::Sound> sounds;
    for (int i = 0; i < 4099; ++i)
        sounds.push_back(
            {"s" + std::to_string(i), fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(1))});
    const Bytes b = fx::tpaArchive(sounds);
    pw::ArchiveRead r = indexOf(b);
    ASSERT_TRUE(r.usable()) << codesOf(r.problems);
    ASSERT_EQ(r.archive.ids.size(), 4100u);
    for (size_t i : {4095u, 4096u, 4097u, 4099u})
        EXPECT_EQ(r.archive.ids[i].id, pw::computeSampleId(sounds[i - 1].name)) << i;
}

// n stays below the full size, so every copy is cut. The step is one byte through the first 300
// bytes, which cover the header and the index, and 997 bytes after that. The index is usable
// exactly once the cut reaches its end, and verify must still report the missing sound data.
TEST(TpaReader, EveryTruncationEndsInAReason) {
    const Bytes good = fx::tpaArchive(fx::threeSounds());
    const uint64_t indexEnd = pw::tpaIndexLength(3);
    for (size_t n = 0; n < good.size(); n += n < 300 ? 1 : 997) {
        Bytes b(good.begin(), good.begin() + n);
        EXPECT_EQ(indexOf(b).usable(), n >= indexEnd) << n;
        EXPECT_GT(pw::problemCount(verifyBytes(b)), 0u) << n;
    }
}

// verify reads each entry as a CAU file through a slice; a read past the
// slice must fail even where the archive goes on.
TEST(SliceSource, SeesOnlyItsRange) {
    // Ten bytes. The second case asks for 10 bytes from offset 8, so only 2 are left and the size
    // is clamped to 2. The third starts past the end and has size 0, so even reading offset 0 must
    // fail.
    const Bytes b = fx::pattern(10);
    pw::MemorySource base(b.data(), b.size());
    struct Case {
        uint64_t offset, length, size;
    };
    for (const Case c : {Case{3, 4, 4}, Case{8, 10, 2}, Case{12, 1, 0}}) {
        pw::SliceSource s(base, c.offset, c.length);
        EXPECT_EQ(s.size(), c.size) << c.offset;
        uint8_t x = 0;
        EXPECT_EQ(s.readAt(0, &x, 1), c.size > 0) << c.offset;
        if (c.size) {
            EXPECT_EQ(x, b[c.offset]) << c.offset;
        }
        EXPECT_FALSE(s.readAt(c.size, &x, 1)) << c.offset;
    }
    uint8_t two[2];
    // A read that straddles the slice's end fails as a whole, even though the underlying source
    // has the byte.
    EXPECT_FALSE(pw::SliceSource(base, 3, 4).readAt(3, two, 2));  // one byte inside, one past
}

// 88,200 bytes of 16-bit stereo PCM at the fixture's rate make one second, and with no caption the
// data follows the 36-byte fixed header.
TEST(CauReader, PlainAndCaptionedFiles) {
    Bytes plain = fx::cauFile(fx::pcmHeader(), fx::pattern(88200));
    pw::MemorySource p(plain.data(), plain.size());
    pw::CauRead r = pw::readCau(p);
    ASSERT_TRUE(r.ok()) << r.why;
    EXPECT_EQ(r.info.dataOffset, 36u);
    EXPECT_FALSE(r.info.hasCaption());
    EXPECT_DOUBLE_EQ(r.info.durationSeconds(), 1.0);

    // "Hi\r\n\r\nYo" splits into three lines, the middle one empty. The caption block lies inside
    // the header, so the data starts at headerSize.
    Bytes cap = fx::cauFile(fx::imaHeader(2, 4098), fx::pattern(2056), "Hi\r\n\r\nYo");
    pw::MemorySource c(cap.data(), cap.size());
    r = pw::readCau(c);
    ASSERT_TRUE(r.ok()) << r.why;
    ASSERT_EQ(r.info.captions.size(), 3u);
    EXPECT_EQ(r.info.captions[0].tag, 10u);
    EXPECT_DOUBLE_EQ(r.info.captions[0].seconds(), 2.0);
    EXPECT_EQ(r.info.captions[1].text, "");
    EXPECT_EQ(r.info.captions[2].tag, 14u);
    EXPECT_EQ(r.info.captions[2].text, "Yo");
    EXPECT_EQ(r.info.dataOffset, r.info.header.headerSize);
    // 4098 frames of 16-bit stereo at 22050 Hz.
    EXPECT_NEAR(r.info.durationSeconds(), 4098.0 / 22050, 1e-9);
}

// sampleCount is the decoded length, so IMA ADPCM counts 16-bit samples
// whatever its bits field holds.
TEST(CauReader, DurationFromTheDecodedLength) {
    // Sets only the five fields these cases vary; every other header field keeps its default.
    auto header = [](uint8_t codec, uint8_t bits, uint8_t channels, uint32_t rate, uint32_t count) {
        pw::CauHeader h;
        h.codec = codec;
        h.bitsPerSample = bits;
        h.channels = channels;
        h.sampleRate = rate;
        h.sampleCount = count;
        return h;
    };
    // Seconds are sampleCount bytes divided by channels, by bytes per sample and by the rate; IMA
    // ADPCM always uses 2 bytes per sample. For example, 4,098 bytes of IMA mono are 2,049
    // samples, and 8,196 bytes of IMA stereo are 8196 / 2 / 2 = 2,049 frames. A zero rate and
    // 4-bit PCM give 0, and the largest count at 1 Hz must come out whole, without wrapping.
    const std::tuple<const char*, pw::CauHeader, double> cases[] = {
        {"16-bit stereo", header(0, 16, 2, 22050, 88200), 1.0},
        {"8-bit mono", header(0, 8, 1, 11025, 5513), 5513.0 / 11025},
        {"IMA ADPCM", header(1, 16, 1, 22050, 4098), 2049.0 / 22050},
        {"IMA ADPCM with bits 4", header(1, 4, 2, 22050, 8196), 2049.0 / 22050},
        {"no rate", header(0, 16, 2, 0, 88200), 0.0},
        {"4-bit PCM", header(0, 4, 1, 22050, 100), 0.0},
        {"largest count at 1 Hz", header(0, 8, 1, 1, 0xFFFFFFFFu), 4294967295.0},
    };
    for (const auto& [what, h, seconds] : cases)
        EXPECT_DOUBLE_EQ(pw::durationSeconds(h), seconds) << what;
}

// The plain file is 36 header bytes plus 40 data bytes, 76 in all, so a header size of 77 or a
// data size of 41 is one byte too many. The caption block starts at byte 36, right after the fixed
// header, and holds two lines, so line counts of 1 and 3 are both wrong.
TEST(CauReader, DamagedFilesGiveTheirReason) {
    const Bytes plain = fx::cauFile(fx::pcmHeader(), fx::pattern(40));
    const Bytes cap = fx::cauFile(fx::pcmHeader(), fx::pattern(40), "Hi\r\nYo");
    const size_t block = 36;
    const std::tuple<const char*, const Bytes*, std::function<void(Bytes&)>, const char*> cases[] =
        {
            {"too short", &plain, [](Bytes& b) { b.resize(35); }, "short-file"},
            {"magic", &plain, [](Bytes& b) { b[0] = 'w'; }, "bad-cau-magic"},
            {"version", &plain, [](Bytes& b) { b[5] = 1; }, "bad-cau-version"},
            {"header size 20", &plain, [](Bytes& b) { fx::putU32At(b, 8, 20); }, "bad-header-size"},
            {"header past end", &plain, [](Bytes& b) { fx::putU32At(b, 8, 77); },
             "header-past-end"},
            {"data past end", &plain, [](Bytes& b) { fx::putU32At(b, 16, 41); }, "data-past-end"},
            {"data past end, huge", &plain, [](Bytes& b) { fx::putU32At(b, 16, 0xFFFFFFFFu); },
             "data-past-end"},
            {"caption offset 40", &cap, [](Bytes& b) { fx::putU32At(b, 32, 40); }, "bad-caption"},
            {"caption without room", &plain, [](Bytes& b) { fx::putU32At(b, 32, 36); },
             "bad-caption"},
            {"block length", &cap, [&](Bytes& b) { b[block] += 1; }, "bad-caption"},
            {"huge line count", &cap, [&](Bytes& b) { fx::putU32At(b, block + 4, 0xFFFFFFFFu); },
             "bad-caption"},
            {"one line too many", &cap, [&](Bytes& b) { fx::putU32At(b, block + 4, 3); },
             "bad-caption"},
            {"one line too few", &cap, [&](Bytes& b) { fx::putU32At(b, block + 4, 1); },
             "bad-caption"},
            {"no terminator", &cap,
             [&](Bytes& b) {
                 // The zeros after "Yo" become text: the line runs into the marker.
                 size_t h = fx::u32At(b, 8);
                 // h is the header size, so this overwrites the last five bytes before the data,
                 // which removes the zero that ends the last caption line.
                 for (size_t i = h - 5; i < h; ++i) b[i] = 'x';
             },
             "bad-caption"},
        };
    // Each case damages its own copy of its base file. The reader must give that exact code and a
    // non-empty reason.
    for (const auto& [what, base, damage, code] : cases) {
        Bytes b = *base;
        damage(b);
        pw::MemorySource src(b.data(), b.size());
        pw::CauRead r = pw::readCau(src);
        EXPECT_EQ(r.code, code) << what << ": " << r.why;
        EXPECT_FALSE(r.why.empty()) << what;
    }
}

TEST(WavWriter, HeadersReadBackToTheSameCau) {
    const pw::CauHeader cases[] = {fx::pcmHeader(2, 16), fx::pcmHeader(1, 8, 11025),
                                   fx::imaHeader(1, 2049), fx::imaHeader(2, 4098)};
    for (pw::CauHeader h : cases) {
        // Data sizes of 0, an odd 7 and 2056 exercise empty data, a pad byte and a full block. For
        // PCM, sampleCount is the decoded length, which equals the data size.
        for (uint32_t dataSize : {0u, 7u, 2056u}) {
            h.dataSize = dataSize;
            if (h.codec == 0) h.sampleCount = dataSize;
            pw::WavHeader w = pw::wavHeaderForCau(h);
            ASSERT_TRUE(w.ok()) << w.why;
            // The IMA header is 16 bytes longer than the 44-byte PCM header, because of its extra
            // format fields and fact chunk.
            EXPECT_EQ(w.bytes.size(), h.codec == 0 ? 44u : 60u);
            Bytes file = w.bytes;
            Bytes data = fx::pattern(dataSize);
            file.insert(file.end(), data.begin(), data.end());
            // An odd data chunk gets a pad byte, and the RIFF size at offset 4 must count it: 44 +
            // 7 + 1 - 8 = 44 for PCM.
            if (dataSize & 1) file.push_back(0);
            EXPECT_EQ(fx::u32At(file, 4), file.size() - 8);
            pw::WavProbe p = pw::probeWavBytes(file.data(), file.size(), file.size());
            // The round trip compares the encoded CAU headers byte for byte, so any field the WAV
            // loses or changes fails the test.
            EXPECT_EQ(pw::encodeCauHeader(pw::makeCauHeader(p)), pw::encodeCauHeader(h))
                << int(h.codec) << " " << dataSize << " " << p.refusal.text();
            EXPECT_EQ(p.dataOffset, w.bytes.size());
        }
    }
    // The IMA ADPCM format chunk: tag 0x11, 4 bits, extra size 2, 2049 samples
    // per stereo block of 2056 bytes, and the frames in the fact chunk.
    pw::WavHeader w = pw::wavHeaderForCau(fx::imaHeader(2, 4098));
    // Offsets in the 60-byte header: 20 holds the format tag, 34 the bits, 36 the extra size in
    // its low half and the samples per block in its high half, and 48 the fact chunk's frame
    // count.
    EXPECT_EQ(fx::u32At(w.bytes, 20) & 0xFFFF, 0x11u);
    EXPECT_EQ(w.bytes[34], 4);
    EXPECT_EQ(fx::u32At(w.bytes, 36), 2u | (2049u << 16));
    EXPECT_EQ(fx::u32At(w.bytes, 48), 4098u);
}

TEST(WavWriter, RefusesWhatNoWavDescribes) {
    // Each header has exactly one fault: codec 2, zero channels, zero rate, 12 bits, or an IMA
    // block of 8 bytes.
    pw::CauHeader codec = fx::pcmHeader(), mono0 = fx::pcmHeader(0),
                  rate0 = fx::pcmHeader(2, 16, 0), bits12 = fx::pcmHeader(1, 12),
                  tinyBlock = fx::imaHeader(2, 10);
    codec.codec = 2;
    tinyBlock.blockAlign = 8;
    for (const pw::CauHeader& h : {codec, mono0, rate0, bits12, tinyBlock})
        EXPECT_FALSE(pw::wavHeaderForCau(h).ok());
}

TEST(SampleNames, ListingsAndPlainLists) {
    EXPECT_EQ(pw::parseSampleNames("INGAME SAMPLE: door\r\nINGAME SAMPLE: Wind\r\n"),
              (std::vector<std::string>{"door", "Wind"}));
    EXPECT_EQ(pw::parseSampleNames("door\n\nwind"), (std::vector<std::string>{"door", "wind"}));
    // An empty listed name is kept as "", while a blank line in a plain list is skipped.
    EXPECT_EQ(pw::parseSampleNames("INGAME SAMPLE: \r\n"), (std::vector<std::string>{""}));
    EXPECT_EQ(pw::companionListingPath("mod/sounds.tpa"), "mod/sounds_SampleIDs.txt");

    // Names that differ only in case share an id and go out in listed order.
    const pw::SampleId door = pw::computeSampleId("door"), bang = pw::computeSampleId("bang");
    // Door, door and DOOR hash alike, so the names that hash to door are handed out in listed
    // order: the second id gets "Door", the third gets "door", and the fourth gets nothing because
    // no such name is left. bang matches no name.
    auto named = pw::matchSampleNames("Door\nwind\ndoor\n", {bang, door, door, door});
    using Name = std::optional<std::string>;
    EXPECT_EQ(named, (std::vector<Name>{std::nullopt, "Door", "door", std::nullopt}));
    // Always eight upper-case hex digits, zero-padded.
    EXPECT_EQ(pw::sampleIdHex(0xF0A07BD9u), "F0A07BD9");
    EXPECT_EQ(pw::sampleIdHex(0x1Au), "0000001A");
}

TEST(SampleNames, UnsafeFileNames) {
    // Rejected: empty names, path parts and drive colons, control bytes including 0x7F and 0x85
    // and 0x9B, reserved device names even with an extension or trailing spaces, a trailing dot,
    // and wildcard, redirect and quote characters.
    for (const char* bad : {"",
                            "../up",
                            "..",
                            "a/b",
                            "a\\b",
                            "C:door",
                            "door:x",
                            "tab\tname",
                            "del\x7f",
                            "esc\x1b[2J",
                            "csi\x9b"
                            "2J",
                            "nel\x85",
                            "aux",
                            "Prn.cau",
                            "COM9",
                            "lpt1.a.b",
                            "CON .cau",
                            "aux  .x",
                            "nul ",
                            "end.",
                            "q?",
                            "a*",
                            "<x>",
                            "a|b",
                            "say\"hi\""})
        EXPECT_NE(pw::unsafeNameReason(bad), "") << bad;
    // Accepted: single high bytes and UTF-8, a leading dot, and names that only resemble device
    // names, such as COM0, COM10 or auxiliary.
    for (const char* good : {"door", "Door_Open 2", "a.b", ".hidden", "caf\xe9", "\xd0\x94\xd0\xb2",
                             "COM0", "COM10", "console", "auxiliary", "LPT"})
        EXPECT_EQ(pw::unsafeNameReason(good), "") << good;
}

TEST(Playability, WarningsForWhatTheGameCannotPlay) {
    // Builds a WAV with a format chunk for the given tag, channels and bits at 22050 Hz, with
    // block align ch * bits / 8, and 8 data bytes, then probes it as a complete file.
    auto probe = [](uint16_t tag, uint8_t ch, uint8_t bits) {
        Bytes b = fx::riff([&] {
            Bytes c;
            fx::putChunk(
                c, "fmt ",
                fx::fmtBody({tag, ch, 22050, static_cast<uint16_t>(ch * bits / 8), bits, 16}));
            fx::putChunk(c, "data", fx::pattern(8));
            return c;
        }());
        return pw::probeWavBytes(b.data(), b.size(), b.size());
    };
    EXPECT_TRUE(pw::playabilityWarnings(probe(1, 2, 16)).empty());
    EXPECT_TRUE(pw::playabilityWarnings(probe(1, 1, 8)).empty());
    EXPECT_EQ(pw::playabilityWarnings(probe(1, 6, 16)).size(), 1u);
    EXPECT_EQ(pw::playabilityWarnings(probe(1, 2, 24)).size(), 1u);
    // Tag 3 with 32 bits draws two warnings, one for the tag and one for the bits; 6 channels or
    // 24 bits draw one each.
    EXPECT_EQ(pw::playabilityWarnings(probe(3, 1, 32)).size(), 2u);  // float: tag and bits
    Bytes ima = fx::imaWav(fx::pattern(1028), 2049);
    EXPECT_TRUE(
        pw::playabilityWarnings(pw::probeWavBytes(ima.data(), ima.size(), ima.size())).empty());
}

// The placeholder's id is claimed first, so a file named missing.cau collides with it. Each file's
// id is the hash of its name without ".cau".
TEST(IdClaims, ASecondClaimNamesBothAndTheFirstKeepsTheId) {
    pw::IdClaims claims;
    ASSERT_TRUE(claims.claim(pw::kPlaceholderId, "missing (the placeholder)").ok());
    struct Case {
        const char* file;
        const char* sharesWith;  // null: the id is its own
    };
    const Case cases[] = {
        {"Door.cau", nullptr},
        {"door.cau", "Door.cau"},
        {"missing.cau", "missing (the placeholder)"},
        {"wind.cau", nullptr},
        {"DOOR.cau", "Door.cau"},  // the first holder, not the last refused
    };
    // A refused claim never replaces the holder, so DOOR.cau is reported against Door.cau, the
    // first to claim the id. rfind(..., 0) == 0 checks that the message starts with the given
    // text.
    for (const Case& c : cases) {
        const std::string name(c.file);
        const pw::Status s =
            claims.claim(pw::computeSampleId(name.substr(0, name.size() - 4)), name);
        if (!c.sharesWith) {
            EXPECT_TRUE(s.ok()) << s.why;
            continue;
        }
        EXPECT_EQ(s.code, "shared-id");
        EXPECT_EQ(s.why.rfind(name + " and " + c.sharesWith + " share sample id ", 0), 0u) << s.why;
    }
    // A holder may be named otherwise than it claimed.
    ASSERT_TRUE(claims.claim(1, "id 0x00000001", "the block at line 3").ok());
    EXPECT_EQ(claims.claim(1, "id one").why,
              "id one and the block at line 3 share sample id 00000001; the game keeps only one");
}

}  // namespace
