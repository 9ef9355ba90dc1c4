// Changing archives from the command line: ids that survive extract and pack
// without names, pack's refusals and NAME rules, add/remove/rename, and
// extracting chosen entries. Every archive written is read back with the
// archive reader and checked with verify.
#include <gtest/gtest.h>

#include <map>

#include "archive_fixture.h"
#include "byte_source.h"
#include "run_cli.h"
#include "sample_names.h"
#include "tpa_reader.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

// Every entry of an archive file as (id, its bytes), in archive order.
using Entries = std::vector<std::pair<pw::SampleId, Bytes>>;

Entries entriesOf(const std::filesystem::path& archive) {
    pw::FileSource src;
    EXPECT_TRUE(src.open(archive.string()).ok()) << archive;
    pw::TpaIndex idx = pw::readTpaIndex(src);
    EXPECT_TRUE(idx.usable()) << archive;
    Entries out;
    for (const pw::TpaEntry& e : idx.entries) {
        Bytes data(e.fileSize);
        EXPECT_TRUE(src.readAt(e.fileOffset, data.data(), data.size()));
        out.emplace_back(e.sampleId, std::move(data));
    }
    return out;
}

std::map<pw::SampleId, Bytes> asSet(const Entries& e) { return {e.begin(), e.end()}; }

std::vector<std::string> filesBelow(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

pw::SampleId id(const char* name) { return pw::computeSampleId(name); }

Bytes sound(uint8_t seed, size_t n = 50) {
    return fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(n, seed));
}

TEST(CliEdit, ExtractThenPackKeepsEveryIdWithoutAListing) {
    fx::TempDir tmp;
    // Names nobody knows: the archive alone carries the ids.
    fx::writeFile(tmp / "game.tpa", fx::tpaArchive(fx::threeSounds()));
    RunResult r = packwright(tmp, "extract game.tpa -o out");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string door = pw::sampleIdName(id("door"));
    EXPECT_TRUE(std::filesystem::exists(tmp / "out" / (door + ".cau")));
    EXPECT_FALSE(std::filesystem::exists(tmp / "out/missing.cau"));

    r = packwright(tmp, "pack out again.tpa");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asSet(entriesOf(tmp / "out/again.tpa")), asSet(entriesOf(tmp / "game.tpa")));
    EXPECT_TRUE(
        contains(fx::readText(tmp / "out/again_SampleIDs.txt"), "INGAME SAMPLE: " + door + "\r\n"));
    // The listing written names the ids, so list and a second round trip agree.
    r = packwright(tmp, "list out/again.tpa");
    EXPECT_TRUE(contains(r.out, "  " + door + "\n")) << r.out;
    EXPECT_EQ(packwright(tmp, "verify out/again.tpa").code, 0);
}

TEST(CliEdit, PackRefusesSharedIdsAndFilesThatAreNotCau) {
    const Bytes renamedWav = fx::pcmWav(fx::pattern(40));
    // Its caption block, read apart from the header, holds no record's end.
    Bytes endlessCaption = fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(50), "Hello");
    std::fill(endlessCaption.begin() + 36,
              endlessCaption.begin() + pw::decodeCauHeader(endlessCaption.data()).headerSize, 0xFF);
    struct Case {
        const char* what;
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
        uint8_t seed = 1;
        for (const char* n : {"a.cau", "b.cau", "c.cau"})
            fx::writeFile(tmp / "snd" / n, sound(seed++));
        for (const auto& [name, bytes] : c.files) fx::writeFile(tmp / "snd" / name, bytes);
        RunResult r = packwright(tmp, "pack snd x.tpa");
        EXPECT_EQ(r.code, 1) << c.what;
        for (const char* n : c.named) EXPECT_TRUE(contains(r.err, n)) << c.what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(tmp / "snd/x.tpa")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(tmp / "snd/x_SampleIDs.txt")) << c.what;
    }
}

TEST(CliEdit, PackNameIsAFileNameAndOutputGoesWhereAsked) {
    struct Case {
        const char* args;
        int code;
        std::vector<const char*> written;  // relative to the scratch folder
        const char* message;
    };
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
            EXPECT_EQ(filesBelow(tmp.path).size(), 3u) << c.args;
        }
    }
}

// A packed archive with its listing: door, voice and wind as entries 1 to 3.
struct Archive {
    fx::TempDir tmp;
    Entries base;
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
        {"remove s.tpa missing", {}, 1, {}, {"entry 0"}},
        {"remove s.tpa f0a07bd9", {}, 1, {}, {"entry 0"}},
        {"remove s.tpa door gone", {}, 1, {}, {"gone"}},
        {"rename s.tpa door gate", {}, 0, {{"gate", {}}, {"voice", {}}, {"wind", {}}}, {}},
        {"rename s.tpa door 12345678",
         {},
         0,
         {{"0x12345678", {}}, {"voice", {}}, {"wind", {}}},
         {}},
        {"rename s.tpa door Wind", {}, 1, {}, {"door", "Wind", "entry 3 (wind)"}},
        {"rename s.tpa missing gate", {}, 1, {}, {"entry 0"}},
    };
    for (const Case& c : cases) {
        Archive a;
        for (const auto& [name, bytes] : c.inputs) fx::writeFile(a.tmp / name, bytes);
        const Bytes oldArchive = fx::readFile(a.tmp / "s.tpa");
        const Bytes oldListing = fx::readFile(a.tmp / "s_SampleIDs.txt");
        std::vector<std::string> files = a.tmp.names();
        RunResult r = packwright(a.tmp, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        for (const char* e : c.errors) EXPECT_TRUE(contains(r.err, e)) << c.args << ": " << r.err;
        EXPECT_EQ(a.tmp.names(), files) << c.args;  // nothing left behind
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
            if (data.empty()) {
                // "As before": the entry of that name, or of door for a renamed one.
                for (size_t i = 1; i < a.base.size(); ++i)
                    if (a.base[i].first == pw::sampleIdOfName(name)) data = a.base[i].second;
                if (data.empty()) data = a.base[1].second;
            }
            want.emplace_back(pw::sampleIdOfName(name), data);
            listing += std::string("INGAME SAMPLE: ") + name + "\r\n";
        }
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
    const Layout layouts[] = {{"back to back", 0}, {"with gaps", 7}};
    const Bytes creak = sound(20);
    for (const Layout& l : layouts) {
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
    EXPECT_EQ(r.out, "s.tpa: added creak; 4 sounds, " +
                         std::to_string(std::filesystem::file_size(a.tmp / "s.tpa")) + " bytes\n");
    EXPECT_EQ(a.tmp.names(), (std::vector<std::string>{"creak.cau", "s.tpa"}));
}

TEST(CliEdit, ExtractChosenEntriesToFilesStdoutOrWav) {
    Archive a;
    const Bytes& door = a.base[1].second;
    const std::string windHex = pw::sampleIdHex(id("wind"));
    RunResult r = packwright(a.tmp, "extract s.tpa door " + windHex + " -o out");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "2 written")) << r.out;
    EXPECT_EQ(fx::readFile(a.tmp / "out/door.cau"), door);
    EXPECT_TRUE(std::filesystem::exists(a.tmp / "out/wind.cau"));
    EXPECT_FALSE(std::filesystem::exists(a.tmp / "out/voice.cau"));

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

}  // namespace
