// `names` run as a user would: an archive whose listing is lost, named again
// from level files in which its names hide among binary bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>

#include "cau_format.h"
#include "game_archive_fixture.h"
#include "name_collision.h"
#include "run_cli.h"
#include "sample_names.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

// Packs sounds of `names` into tmp/snd/demo.tpa and deletes its listing.
void packWithoutListing(const fx::TempDir& tmp, const std::vector<std::string>& names) {
    std::filesystem::create_directories(tmp / "snd");
    pw::CauHeader h;
    h.sampleRate = 22050;
    h.channels = 1;
    h.bitsPerSample = 8;
    h.dataSize = h.sampleCount = 50;
    const pw::CauHeaderBytes head = pw::encodeCauHeader(h);
    Bytes sound(head.begin(), head.end());
    sound.resize(sound.size() + 50, 0x80);
    for (const std::string& n : names) fx::writeFile(tmp / ("snd/" + n + ".cau"), sound);
    ASSERT_EQ(packwright(tmp, "pack snd demo.tpa --placeholder " PLACEHOLDER_CAU).code, 0);
    std::filesystem::remove(tmp / "snd/demo_SampleIDs.txt");
}

// Random bytes with `texts` spliced in at spread-out places.
Bytes blob(const std::vector<std::string>& texts, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b;
    for (const std::string& t : texts) {
        for (int i = 0; i < 3000; ++i) b.push_back(static_cast<uint8_t>(rng()));
        b.push_back(0);
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
    }
    for (int i = 0; i < 3000; ++i) b.push_back(static_cast<uint8_t>(rng()));
    return b;
}

TEST(CliNames, RecoversTheNamesOfAnArchiveFromLevelFiles) {
    fx::TempDir tmp;
    packWithoutListing(tmp, {"raptor_roar", "door_open", "Wind", "step", "dino call", "unused"});
    const std::string decoy = fx::collidingName("step");
    std::filesystem::create_directories(tmp / "levels/sub");
    fx::writeFile(tmp / "levels/a.lvl",
                  blob({"raptor_roar", "Sounds\\Dino\\Door_Open.wav", "WIND", decoy}, 1));
    fx::writeText(tmp / "levels/sub/b.scn",
                  "play step\r\nplay step\r\nsay \"dino call\" twice\r\n");
    fx::writeText(tmp / "levels/sub/empty.scn", "");
    fx::writeFile(tmp / "levels/sub/noise.bin", Bytes(5000, 0x01));

    RunResult r = packwright(tmp, "names snd/demo.tpa levels");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out,
                         "snd/demo.tpa: 5 entries named, 1 unnamed, 1 with more than one "
                         "candidate (4 files,"))
        << r.out;
    // The decoy shares step's id; it is shown, and step, found more often, is chosen.
    EXPECT_TRUE(contains(r.out, pw::sampleIdHex(pw::computeSampleId("step")) +
                                    "  chose step\n         2  step\n         1  " + decoy + "\n"))
        << r.out;
    EXPECT_EQ(fx::readText(tmp / "snd/demo_SampleIDs.txt"),
              "INGAME SAMPLE: dino call\r\nINGAME SAMPLE: Door_Open\r\nINGAME SAMPLE: "
              "raptor_roar\r\nINGAME SAMPLE: step\r\nINGAME SAMPLE: WIND\r\n");

    r = packwright(tmp, "list snd/demo.tpa");
    for (const char* name : {"dino call", "Door_Open", "raptor_roar", "step", "WIND"})
        EXPECT_TRUE(contains(r.out, std::string(name) + "\n")) << name << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, pw::sampleIdHex(pw::computeSampleId("unused")) + "\n")) << r.out;

    // The listing now there is kept unless --force; -o writes elsewhere.
    const std::string before = fx::readText(tmp / "snd/demo_SampleIDs.txt");
    r = packwright(tmp, "names snd/demo.tpa levels/sub");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "snd/demo_SampleIDs.txt: exists, kept (--force")) << r.err;
    EXPECT_EQ(fx::readText(tmp / "snd/demo_SampleIDs.txt"), before);
    r = packwright(tmp, "names snd/demo.tpa levels/sub -o step.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readText(tmp / "step.txt"),
              "INGAME SAMPLE: dino call\r\nINGAME SAMPLE: step\r\n");
    r = packwright(tmp, "names snd/demo.tpa levels/sub --force");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readText(tmp / "snd/demo_SampleIDs.txt"),
              "INGAME SAMPLE: dino call\r\nINGAME SAMPLE: step\r\n");
}

// Large sources are scanned in parts on two processors, each part cut near
// an equal share of the bytes: the result is that of one scan. A name lies
// across every place a cut may be sought, names are counted in several
// parts, and a late part holds more spellings of a name than are kept, so
// that it is scanned again after the parts before it.
TEST(CliNames, LargeSourcesScannedInPartsCountAsOneScan) {
    fx::TempDir tmp;
    packWithoutListing(tmp, {"step", "wind", "door_open", "rain", "unused"});
    const std::string decoy = fx::collidingName("step"), doorDecoy = fx::collidingName("door_open");
    std::filesystem::create_directories(tmp / "levels");
    Bytes big(20u << 20, 0);
    const std::string tail = "\nrain\n\n";  // the second file
    auto put = [&](size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), big.begin() + static_cast<ptrdiff_t>(at));
    };
    // For any count of parts up to 16, the k-th cut is sought from total /
    // count * k. A name is put across each such place, unless one already
    // covers it or it is too near the one before to hold another (then it
    // lies on the zero after that one, where a cut splits nothing).
    const uint64_t total = big.size() + tail.size();
    std::set<uint64_t> targets;
    for (uint64_t count = 2; count <= 16; ++count)
        for (uint64_t k = 1; k < count; ++k) targets.insert(total / count * k);
    size_t across = 0;
    uint64_t last = 0;  // where the last name put ends, past a zero
    for (uint64_t t : targets)
        if (t - 4 >= last) {
            put(static_cast<size_t>(t - 4), "door_open");
            last = t - 4 + 10;
            ++across;
        }
    put(100, doorDecoy);
    put(1000, "step");
    put(2000, "step");
    put(3000, "Wind");
    put(4000, "WIND");
    size_t at = big.size() - 10000;
    for (const char* t : {"step", "wInd", "wiNd", "winD", "wINd", "WIND", "WIND"}) {
        put(at, t);
        at += 100;
    }
    put(at, decoy);
    put(at + 100, decoy);
    fx::writeFile(tmp / "levels/a.bin", big);
    fx::writeText(tmp / "levels/z.scn", tail);

    RunResult r = packwright(tmp, "names snd/demo.tpa levels");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "4 entries named, 1 unnamed, 2 with more than one candidate"))
        << r.out;
    char counted[64];
    std::snprintf(counted, sizeof counted, "chose door_open\n%10zu  door_open\n", across);
    EXPECT_TRUE(contains(r.out, counted + std::string("         1  ") + doorDecoy + "\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "chose step\n         3  step\n         2  " + decoy + "\n"))
        << r.out;
    EXPECT_EQ(fx::readText(tmp / "snd/demo_SampleIDs.txt"),
              "INGAME SAMPLE: door_open\r\nINGAME SAMPLE: rain\r\nINGAME SAMPLE: "
              "step\r\nINGAME SAMPLE: WIND\r\n");
}

TEST(CliNames, TiesEmptySourcesAndMistakes) {
    fx::TempDir tmp;
    packWithoutListing(tmp, {"door", "step", "wind"});
    const std::string decoy = fx::collidingName("step");
    fx::writeText(tmp / "tie.txt", "step\n" + decoy + "\n");
    fx::writeText(tmp / "empty.txt", "");
    fx::writeFile(tmp / "binary.bin", Bytes{0x00, 0x01, 'a', 'b', 0x02, 0xFF, 0x80, 'c'});
    fx::writeText(tmp / "short.txt", "do\nwi\n");

    // Equal counts: both shown, neither written.
    RunResult r = packwright(tmp, "names snd/demo.tpa tie.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out, "tie, left unnamed\n         1  step\n         1  " + decoy))
        << r.out;
    EXPECT_TRUE(contains(r.err, "no entry's name was found")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(tmp / "snd/demo_SampleIDs.txt"));

    r = packwright(tmp, "names snd/demo.tpa empty.txt binary.bin short.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out, "0 entries named, 3 unnamed")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(tmp / "snd/demo_SampleIDs.txt"));

    fx::writeText(tmp / "one.txt", "wind\n");
    r = packwright(tmp, "names snd/demo.tpa one.txt missing.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "missing.txt: no such file or folder")) << r.err;
    EXPECT_EQ(fx::readText(tmp / "snd/demo_SampleIDs.txt"), "INGAME SAMPLE: wind\r\n");

    // The listing may not replace what is read.
    r = packwright(tmp, "names snd/demo.tpa one.txt -o one.txt --force");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "is one of the sources")) << r.err;
    EXPECT_EQ(fx::readText(tmp / "one.txt"), "wind\n");

    r = packwright(tmp, "names one.txt one.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "one.txt")) << r.err;
    for (const char* bad : {"one.txt --min 0", "one.txt --min 1024", ""})
        EXPECT_EQ(packwright(tmp, std::string("names snd/demo.tpa ") + bad).code, 2) << bad;
    EXPECT_EQ(packwright(tmp, "names --help").code, 0);
}

// The sound materials of the collision keys are named from the same
// sources, or by the engine's own names, into a list beside the listing.
TEST(CliNames, RecoversTheMaterialsOfTheCollisionRecords) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "Effects.tpa", fx::gameArchive(fx::effectsLayout()).bytes);
    fx::writeText(tmp / "level.scn", "material \"Wood\"\r\nhit on Metal\r\nroar roar_far\r\n");
    RunResult r = packwright(tmp, "names Effects.tpa level.scn");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out,
                         "Effects.tpa: 3 entries named, 2 unnamed, 0 with more than one candidate, "
                         "4 of 4 materials named (1 file,"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "Effects_SampleIDs.txt\nEffects_Materials.txt\n")) << r.out;
    // Materials stay out of the listing, sample names out of the materials.
    EXPECT_EQ(fx::readText(tmp / "Effects_SampleIDs.txt"),
              "INGAME SAMPLE: roar\r\nINGAME SAMPLE: hit\r\nINGAME SAMPLE: roar_far\r\n");
    // In the order the keys name them, the smaller hash of each first.
    std::string want;
    for (auto [a, b] : {std::pair{"Wood", "Anne"}, std::pair{"Metal", "TERRAIN"}}) {
        const bool aFirst = pw::computeSampleId(a) < pw::computeSampleId(b);
        want += std::string(aFirst ? a : b) + "\r\n" + (aFirst ? b : a) + "\r\n";
    }
    EXPECT_EQ(fx::readText(tmp / "Effects_Materials.txt"), want);
    r = packwright(tmp, "list Effects.tpa --collisions");
    EXPECT_TRUE(contains(r.out, "Wood") && contains(r.out, "Metal")) << r.out;

    // Kept unless --force, like the listing; beside a listing written elsewhere.
    fx::writeText(tmp / "Effects_Materials.txt", "kept\n");
    r = packwright(tmp, "names Effects.tpa level.scn -o guess_SampleIDs.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "Effects_Materials.txt: exists, kept (--force")) << r.err;
    EXPECT_EQ(fx::readText(tmp / "Effects_Materials.txt"), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(tmp / "guess_SampleIDs.txt"));
    std::filesystem::create_directories(tmp / "sub");
    r = packwright(tmp, "names Effects.tpa level.scn -o sub/guess.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readText(tmp / "sub/Effects_Materials.txt"), want);
    r = packwright(tmp, "names Effects.tpa level.scn --force");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readText(tmp / "Effects_Materials.txt"), want);

    // With no source naming them, the engine's materials are still known.
    fx::writeText(tmp / "bare.scn", "roar\n");
    r = packwright(tmp, "names Effects.tpa bare.scn --force");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "2 of 4 materials named")) << r.out;
    EXPECT_EQ(fx::readText(tmp / "Effects_Materials.txt"), "Anne\r\nTERRAIN\r\n");
}

}  // namespace
