// `list` run as a user would on archives in the game's full layout: the
// identifiers' floats, sounds shared between identifiers, the collision
// records with their materials, and names matched by id wherever the
// placeholder lies, or when there is none.
#include <gtest/gtest.h>

#include "game_archive_fixture.h"
#include "run_cli.h"
#include "sample_names.h"

using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

std::string hex(const std::string& name) { return pw::sampleIdHex(pw::computeSampleId(name)); }

// Effects.tpa of the fixture in `tmp`, named by its listing; speech carries a
// float that a fixed number of decimals would not show as written.
void writeEffects(const fx::TempDir& tmp, bool withListing = true) {
    fx::GameLayout g = fx::effectsLayout();
    g.ids[4].attenuation = 0.1f;
    fx::writeFile(tmp / "Effects.tpa", fx::gameArchive(g).bytes);
    if (withListing)
        fx::writeText(tmp / "Effects_SampleIDs.txt",
                      "INGAME SAMPLE: roar\r\nINGAME SAMPLE: hit\r\nINGAME SAMPLE: roar_far\r\n"
                      "INGAME SAMPLE: scrape\r\nINGAME SAMPLE: speech\r\n");
}

// Checks the JSON with a real parser.
void expectJson(const fx::TempDir& tmp, const std::string& json, const std::string& checks) {
    fx::writeText(tmp / "doc.json", json);
    fx::writeText(tmp / "check.py", "import json, sys\nd = json.load(open('doc.json'))\n" + checks);
    RunResult r = fx::shell(tmp, "python3 check.py");
    EXPECT_EQ(r.code, 0) << json << "\n" << r.err;
}

TEST(CliList, IdentifiersWithTheirFloatsAndSharedSounds) {
    fx::TempDir tmp;
    writeEffects(tmp);
    RunResult r = packwright(tmp, "list Effects.tpa");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Sounds lie last to first behind the table at 40, 5 bytes apart; the
    // collision table follows them.
    const std::string want =
        "Effects.tpa: 5 identifiers, 4 sounds, 2 collision records, 2176 bytes\n"
        "index  sample id     offset       size  codec       rate  ch  bits  duration  caption  "
        " atten  volume  shared  name\n"
        "    0  " +
        hex("roar") +
        "        1636        236  pcm        22050   1    16     0.005"
        "  no          0.5      -6  2       roar\n"
        "    1  " +
        hex("hit") +
        "        1531        100  pcm        11025   1     8     0.006"
        "  no            1       0  -       hit\n"
        "    2  " +
        hex("roar_far") +
        "        1636        236  pcm        22050   1    16     0.005"
        "  no         0.25     -12  0       roar_far\n"
        "    3  " +
        hex("scrape") +
        "         462       1064  ima-adpcm  22050   1    16     0.093"
        "  no            1    -1.5  -       scrape\n"
        "    4  " +
        hex("speech") +
        "         325        132  pcm        22050   2    16     0.001"
        "  no          0.1       0  -       speech\n";
    EXPECT_EQ(r.out, want);

    r = packwright(tmp, "list Effects.tpa --json");
    ASSERT_EQ(r.code, 0) << r.err;
    expectJson(tmp, r.out, R"(
assert list(d) == ['entryCount', 'archiveLength', 'identifiers', 'sounds', 'collisionRecords',
                   'entries', 'collisions'], list(d)
assert (d['entryCount'], d['identifiers'], d['sounds'], d['collisionRecords']) == (5, 5, 4, 2), d
assert d['archiveLength'] == 2176
e = d['entries']
assert [x['name'] for x in e] == ['roar', 'hit', 'roar_far', 'scrape', 'speech']
assert [x['attenuation'] for x in e] == [0.5, 1, 0.25, 1, 0.1], e
assert [x['masterVolume'] for x in e] == [-6, 0, -12, -1.5, 0], e
assert [x['sharedWith'] for x in e] == [[2], [], [0], [], []], e
assert [x['offset'] for x in e] == [1636, 1531, 1636, 462, 325], e
assert list(e[0])[-3:] == ['attenuation', 'masterVolume', 'sharedWith'], list(e[0])
)");
}

TEST(CliList, CollisionRecordsByMaterialAndSoundName) {
    fx::TempDir tmp;
    writeEffects(tmp);
    const uint32_t wood = pw::computeSampleId("WOOD"), metal = pw::computeSampleId("METAL");
    const uint32_t anne = pw::computeSampleId("Anne"), terrain = pw::computeSampleId("TERRAIN");
    // Each record names its materials in key order: the smaller hash first.
    auto pair = [](uint32_t a, const std::string& an, uint32_t b, const std::string& bn) {
        return a < b ? an + " + " + bn : bn + " + " + an;
    };
    const std::string transfers[3] = {
        "volume 0.125 0.25 0.375 0.5  pitch 0.625 0.75 0.875 1  attenuation 1.125  min velocity "
        "1.25\n",
        "volume 1.375 1.5 1.625 1.75  pitch 1.875 2 2.125 2.25  attenuation 2.375  min velocity "
        "2.5\n",
        "volume 2.625 2.75 2.875 3  pitch 3.125 3.25 3.375 3.5  attenuation 3.625  min velocity "
        "3.75\n"};
    auto records = [&](const std::string& woodName, const std::string& metalName,
                       const std::string& anneName) {
        return "Effects.tpa: 5 identifiers, 4 sounds, 2 collision records, 2176 bytes\n"
               "record 0: " +
               pair(wood, woodName, anne, anneName) +
               ", flags 0x01 (1 impact), minimum delay 0.25 s\n"
               "  impact 1  hit           " +
               transfers[0] + "  impact 2  -             " + transfers[1] +
               "  slide     -             " + transfers[2] +
               "record 1: " + pair(metal, metalName, terrain, "TERRAIN") +
               ", flags 0x81 (1 impact, slide), minimum delay 0.25 s\n"
               "  impact 1  hit           " +
               transfers[0] + "  impact 2  -             " + transfers[1] +
               "  slide     scrape        " + transfers[2];
    };
    // The engine's own materials are known without a list.
    RunResult r = packwright(tmp, "list Effects.tpa --collisions");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, records(pw::sampleIdName(wood), pw::sampleIdName(metal), "Anne"));

    // A list beside the archive names the rest; its spelling of an engine
    // material wins, and names no key uses change nothing.
    fx::writeText(tmp / "Effects_Materials.txt", "WOOD\r\nmetal\r\n\r\nGLASS\nanne\n");
    r = packwright(tmp, "list Effects.tpa --collisions");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, records("WOOD", "metal", "anne"));

    r = packwright(tmp, "list Effects.tpa --json");
    ASSERT_EQ(r.code, 0) << r.err;
    expectJson(tmp, r.out,
               "wood, metal, anne, terrain = " + std::to_string(wood) + ", " +
                   std::to_string(metal) + ", " + std::to_string(anne) + ", " +
                   std::to_string(terrain) + "\n" + R"(
hit, scrape = [x['sampleId'] for x in d['entries'] if x['name'] in ('hit', 'scrape')]
c = d['collisions']
assert len(c) == 2
assert list(c[0]) == ['materials', 'names', 'flags', 'sounds', 'soundNames', 'minDelay',
                      'transfers'], list(c[0])
assert c[0]['materials'] == sorted([wood, anne]) and c[1]['materials'] == sorted([metal, terrain])
names = {wood: 'WOOD', metal: 'metal', anne: 'anne', terrain: 'TERRAIN'}
for x in c:
    assert x['names'] == [names[m] for m in x['materials']], x
assert [x['flags'] for x in c] == [0x01, 0x81]
assert c[0]['sounds'] == [hit, 0, 0] and c[1]['sounds'] == [hit, 0, scrape], c
assert c[1]['soundNames'] == ['hit', None, 'scrape'], c[1]
assert [x['minDelay'] for x in c] == [0.25, 0.25]
t = c[1]['transfers']
assert len(t) == 3 and list(t[0]) == ['volumeMax', 'volumeMin', 'volumeSlope', 'volumeIntercept',
    'pitchMax', 'pitchMin', 'pitchSlope', 'pitchIntercept', 'attenuation', 'minVelocity'], t
assert [t[s]['volumeMax'] for s in range(3)] == [0.125, 1.375, 2.625]
assert [t[s]['minVelocity'] for s in range(3)] == [1.25, 2.5, 3.75]
)");
}

// Names go to identifiers by id alone, wherever the placeholder lies. A
// listing with two spellings of one id used to hand the second to the entry
// after it; the placeholder was taken to be entry 0.
TEST(CliList, NamesMatchedByIdWhereverThePlaceholderLies) {
    fx::TempDir tmp;
    fx::GameLayout g;
    g.sounds = {fx::cauFile(fx::pcmHeader(1, 16), fx::pattern(40, 1)),
                fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(30, 2)),
                fx::cauFile(fx::pcmHeader(2, 16), fx::pattern(80, 3))};
    g.ids = {{pw::computeSampleId("glass_break"), 0},
             {pw::computeSampleId("hit"), 1},
             {pw::kPlaceholderId, 2}};
    const fx::GameArchive built = fx::gameArchive(g);
    fx::writeFile(tmp / "Effects.tpa", built.bytes);
    struct Case {
        const char* listing;
        const char* names;  // as Python writes the list
    };
    const Case cases[] = {
        {"glass_break\nGLASS_break\nhit\n", "['glass_break', 'hit', 'missing']"},
        {"INGAME SAMPLE: GLASS_break\r\nINGAME SAMPLE: glass_break\r\nINGAME SAMPLE: hit\r\n",
         "['GLASS_break', 'hit', 'missing']"},
        {"GLASS_BREAK\nhit\nHIT\ndoor\n", "['GLASS_BREAK', 'hit', 'missing']"},
        {"MISSING\nhit\n", "[None, 'hit', 'missing']"},
        {"", "[None, None, 'missing']"},
    };
    for (const Case& c : cases) {
        fx::writeText(tmp / "names.txt", c.listing);
        RunResult r = packwright(tmp, "list Effects.tpa --names names.txt --json");
        ASSERT_EQ(r.code, 0) << c.listing << r.err;
        expectJson(tmp, r.out,
                   std::string("assert [e['name'] for e in d['entries']] == ") + c.names +
                       ", d['entries']\n");
    }

    // extract writes each sound under its own name; this placeholder is a
    // sound of the archive's own, not the built-in one, so it is written too.
    fx::writeText(tmp / "Effects_SampleIDs.txt", "glass_break\nGLASS_break\nhit\n");
    RunResult r = packwright(tmp, "extract Effects.tpa -o out");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readFile(tmp / "out/glass_break.cau"), g.sounds[0]);
    EXPECT_EQ(fx::readFile(tmp / "out/hit.cau"), g.sounds[1]);
    EXPECT_FALSE(std::filesystem::exists(tmp / "out/GLASS_break.cau"));
    EXPECT_EQ(fx::readFile(tmp / "out/missing.cau"), g.sounds[2]);
}

TEST(CliList, AnArchiveWithoutPlaceholderOrNamesShowsIds) {
    fx::TempDir tmp;
    writeEffects(tmp, false);
    RunResult r = packwright(tmp, "list Effects.tpa");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "missing")) << r.out;
    EXPECT_TRUE(contains(r.out, "  0       " + hex("roar_far") + "\n")) << r.out;
}

}  // namespace
