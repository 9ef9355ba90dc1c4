// manifest.txt: a model written and parsed back gives the same ids, floats
// (bit for bit, NaN payloads and -0 included), names, sharing, placeholder
// and collision records; the model built over the folder plays the same;
// each mistake names its line and what to do, and builds nothing.
#include "manifest.h"

#include <gtest/gtest.h>

#include "archive.h"
#include "byte_source.h"
#include "game_archive_fixture.h"
#include "placeholder.h"
#include "sample_names.h"

using fx::Bytes;

namespace {

// Every name in these tests becomes its sample id through computeSampleId, so the checks compare
// ids rather than spelled-out values.
pw::SampleId id(const std::string& name) { return pw::computeSampleId(name); }

// Effects.tpa in small, read back, with names, odd floats, a placeholder of
// its own and a record keyed the wrong way round.
pw::Archive effects() {
    // The effects layout gets one more sound and three more ids, including the placeholder, whose
    // -0.0f volume is what later shows up in the text as volume 0x80000000.
    fx::GameLayout g = fx::effectsLayout();
    g.sounds.push_back(fx::cauFile(fx::pcmHeader(1, 16, 11025), fx::pattern(80, 11)));
    g.ids.push_back({pw::kPlaceholderId, 4, 2.0f, -0.0f});
    g.ids.push_back({id(" lead"), 1, 1e-45f, -0.1f});  // a denormal; a name with a blank
    g.ids.push_back({id("-"), 3, 3.0f, -1e30f});
    pw::CollisionRecord odd = fx::collision("WATER", "BULLET", id("hit"), id("gone"));
    // Swapping the two 32-bit halves leaves a key that this record's material names no longer
    // produce, so the writer has to keep it as a raw key; the later check for a "key 0x" line
    // relies on a record like this one.
    odd.key = odd.key >> 32 | odd.key << 32;
    // lastUsed holds float bits; 1.5f gives a nonzero value that the round trip must keep exactly.
    odd.lastUsed = pw::bitsOfFloat(1.5f);
    odd.transfers[1][pw::kPitchSlope] = 0x7FC01234u;  // NaN with a payload
    odd.transfers[2][pw::kVolumeMax] = 0xFF800000u;   // -inf
    odd.flags = 0x7E;                                 // bits the game does not read, kept
    g.collisions.push_back(odd);
    // The layout is turned into archive bytes and read back with readArchive, so the tests work on
    // the model the reader produces rather than on the layout struct.
    const Bytes bytes = fx::gameArchive(g).bytes;
    pw::MemorySource src(bytes.data(), bytes.size());
    pw::ArchiveRead r = pw::readArchive(src);
    EXPECT_TRUE(r.usable());
    // The archive holds only ids, so names are attached by hashing each candidate name and
    // comparing; ids that match none are left as read.
    for (pw::Identifier& i : r.archive.ids)
        for (const char* n : {"roar", "hit", "roar_far", "scrape", " lead", "-"})
            if (i.id == id(n)) i.name = n;
    return r.archive;
}

// Sound s gets the file name "s<s>.cau", one per sound; for example, sound 2 is "s2.cau".
std::vector<std::string> filesOf(const pw::Archive& a) {
    std::vector<std::string> out(a.sounds.size());
    for (size_t s = 0; s < out.size(); ++s) out[s] = "s" + std::to_string(s) + ".cau";
    return out;
}

TEST(Manifest, WrittenAndParsedGivesTheSameModel) {
    const pw::Archive a = effects();
    const std::vector<std::string> files = filesOf(a);
    const pw::MaterialNames materials = {
        {id("Anne"), "Anne"}, {id("WOOD"), "WOOD"}, {id("two words"), "two words"}};
    // Material ids that appear in the given names can be written by name instead of as a hash.
    const std::string text = pw::writeManifest(a, files, materials);
    const pw::Result<pw::Manifest> parsed = pw::parseManifest(text, "m.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.status.why;
    const pw::Manifest& m = parsed.value;
    // Exactly one warning is allowed: the collision record built with id("gone"), which no id
    // block carries; having no name, that id can only be printed in hex.
    EXPECT_TRUE(m.warnings.size() == 1 && m.warnings[0].find("0x") != std::string::npos)
        << "the slot of an id that is not there";

    // Ids come back in archive order, so index i is the same id on both sides.
    ASSERT_EQ(m.ids.size(), a.ids.size());
    for (size_t i = 0; i < a.ids.size(); ++i) {
        const pw::Identifier& want = a.ids[i];
        const pw::ManifestId& got = m.ids[i];
        EXPECT_EQ(got.id, want.id) << i;
        // The placeholder is known by its reserved id, not by any name.
        EXPECT_EQ(got.placeholder, want.id == pw::kPlaceholderId) << i;
        // The parsed file is the name that filesOf gave to the sound the id pointed at, so ids
        // that shared a sound also share a file name.
        EXPECT_EQ(got.file, files[want.sound]) << i;
        EXPECT_EQ(got.attenuation, want.attenuation) << i;
        EXPECT_EQ(got.volume, want.volume) << i;
    }
    // Names that a line would not carry as they are go as their id.
    EXPECT_NE(text.find("\nid roar_far\n"), std::string::npos);
    // " lead" begins with a blank and "-" could be mistaken for something else, so both are
    // written as their sampleIdName form.
    EXPECT_NE(text.find("\nid " + pw::sampleIdName(id(" lead")) + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nid " + pw::sampleIdName(id("-")) + "\n"), std::string::npos);
    // The placeholder's -0.0f volume is written as raw bits rather than as a decimal.
    EXPECT_NE(text.find("\nvolume 0x80000000\n"), std::string::npos);
    // -0.1f is written as "-0.1", the shortest decimal that reads back to the same bits.
    EXPECT_NE(text.find("\nvolume -0.1\n"), std::string::npos) << "the shortest exact decimal";
    EXPECT_NE(text.find("\nmaterials Anne WOOD\n"), std::string::npos);
    EXPECT_NE(text.find("\nkey 0x"), std::string::npos);

    // Records are compared whole, so the swapped key, lastUsed, the NaN payload, -inf and the
    // spare flag bits must all survive the trip.
    ASSERT_EQ(m.collisions.size(), a.collisions.size());
    for (size_t r = 0; r < a.collisions.size(); ++r)
        EXPECT_EQ(m.collisions[r].record, a.collisions[r]) << r;

    // Written again from what was parsed, the text is the same.
    pw::Archive back = a;
    // Names are taken from the parse so the rewrite uses only what the manifest now holds; the
    // result must match the first text byte for byte.
    for (size_t i = 0; i < a.ids.size(); ++i) back.ids[i].name = m.ids[i].name;
    EXPECT_EQ(pw::writeManifest(back, files, materials), text);
}

TEST(Manifest, TheModelOverTheFolderPlaysAsTheArchive) {
    const pw::Archive a = effects();
    fx::TempDir tmp;
    const fx::GameLayout g = fx::effectsLayout();
    std::vector<std::string> files = filesOf(a);
    // Each sound gets its own small CAU file, with the pattern varied by index so the files
    // differ.
    for (size_t s = 0; s < files.size(); ++s)
        fx::writeFile(tmp / files[s], fx::cauFile(fx::pcmHeader(), fx::pattern(10 + s)));
    // The built-in image stands for a placeholder with no file.
    files[a.ids[a.placeholder()].sound] = "";
    const pw::Result<pw::Manifest> parsed =
        pw::parseManifest(pw::writeManifest(a, files, {}), "m.txt");
    ASSERT_TRUE(parsed.ok());
    const pw::Manifest& m = parsed.value;
    // The cleared placeholder name adds no file, which leaves one fewer file than sounds.
    EXPECT_EQ(m.files().size(), files.size() - 1);

    // File names are looked up under tmp.dir().
    const pw::Result<pw::Archive> made = pw::manifestArchive(m, tmp.dir(), "");
    ASSERT_TRUE(made.ok());
    const pw::Archive& built = made.value;
    ASSERT_EQ(built.ids.size(), a.ids.size());
    for (size_t i = 0; i < a.ids.size(); ++i) {
        const pw::Identifier& got = built.ids[i];
        EXPECT_EQ(got.id, a.ids[i].id);
        EXPECT_EQ(got.attenuation, a.ids[i].attenuation);
        EXPECT_EQ(got.volume, a.ids[i].volume);
        // One sound for the ids that shared one.
        EXPECT_EQ(built.sharing(got.sound).size(), a.sharing(a.ids[i].sound).size()) << i;
        const pw::ArchiveSound& s = built.sounds[got.sound];
        if (got.id == pw::kPlaceholderId) {
            EXPECT_EQ(s.origin, pw::SoundOrigin::Placeholder);
            const pw::PlaceholderImage& image = pw::placeholderImage();
            // The placeholder's header must equal the start of the built-in image, compared over
            // the header's length.
            EXPECT_TRUE(std::equal(got.header.begin(), got.header.end(), image.begin()));
        } else {
            EXPECT_EQ(s.origin, pw::SoundOrigin::File);
            // A file-backed id takes its header from the sound, and the recorded size must match
            // the file on disk.
            EXPECT_TRUE(got.headerFromSound);
            EXPECT_EQ(s.size, std::filesystem::file_size(s.path));
        }
    }
    EXPECT_EQ(built.collisions, a.collisions);

    // Removing s0.cau must make the build fail, and the error must begin at the file line of the
    // first id, whose block names that file.
    std::filesystem::remove(tmp / files[0]);
    const pw::Status s = pw::manifestArchive(m, tmp.dir(), "").status;
    EXPECT_EQ(s.why.rfind("m.txt:" + std::to_string(m.ids[0].fileLine) + ": ", 0), 0u) << s.why;
    EXPECT_NE(s.why.find(files[0]), std::string::npos) << s.why;
}

// A small manifest whose lines the mistakes below change.
std::string sample() {
    // The trailing numbers are the line numbers that the mistake cases below expect in their
    // messages.
    std::string t =
        "packwright-manifest 1\n"  // 1
        "# door and its alias\n"   // 2
        "id door\n"                // 3
        "file door.cau\n"          // 4
        "attenuation 0.5\n"        // 5
        "volume -6\n"              // 6
        "\n"                       // 7
        "id Door_far\n"            // 8
        "file door.cau\n"          // 9
        "\n"                       // 10
        "placeholder builtin\n"    // 11
        "\n"                       // 12
        "collision\n"              // 13
        "materials WOOD Anne\n"    // 14
        "flags 0x81\n"             // 15
        "min-delay 0.25\n"         // 16
        "impact1 door\n"           // 17
        "impact2 -\n"              // 18
        "slide 0x00000000\n";      // 19
    // Three slots times ten fields gives thirty lines, numbered 20 to 49, each set to 0.5.
    for (const char* slot : {"impact1", "impact2", "slide"})
        for (const char* f :
             {"volume-max", "volume-min", "volume-slope", "volume-intercept", "pitch-max",
              "pitch-min", "pitch-slope", "pitch-intercept", "attenuation", "min-velocity"})
            t += std::string(slot) + "-" + f + " 0.5\n";  // 20 to 49
    return t;
}

TEST(Manifest, TheSampleParses) {
    const pw::Result<pw::Manifest> parsed = pw::parseManifest(sample(), "m.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.status.why;
    const pw::Manifest& m = parsed.value;
    // Three blocks give three ids: door, Door_far and the placeholder.
    ASSERT_EQ(m.ids.size(), 3u);
    // Door_far's block has no attenuation or volume line, so both take their defaults.
    EXPECT_EQ(m.ids[1].attenuation, pw::kDefaultAttenuationBits);
    EXPECT_EQ(m.ids[1].volume, pw::kZeroBits);
    // door.cau is listed once even though two blocks name it, and "builtin" adds no file.
    EXPECT_EQ(m.files(), std::vector<std::string>{"door.cau"});
    // The key follows the materials in the order written, WOOD then Anne.
    EXPECT_EQ(m.collisions[0].record.key, pw::collisionKey(id("WOOD"), id("Anne")));
    // "impact1 door" gives id("door"), while "-" and 0x00000000 both give 0.
    EXPECT_EQ(m.collisions[0].record.sounds, (std::array<pw::SampleId, 3>{id("door"), 0, 0}));
    // The slide the flags play has no sound.
    ASSERT_EQ(m.warnings.size(), 1u);
    // The warning begins with the file name and the slide line's number, 19.
    EXPECT_EQ(m.warnings[0].rfind("m.txt:19: slide", 0), 0u) << m.warnings[0];
}

TEST(Manifest, MistakesNameTheirLineAndWhatToDo) {
    struct Case {
        std::string from, to;  // `from` is replaced once; "" replaces the whole text
        size_t line;
        std::string says;
    };
    // 1024 characters is one more than the 1,023 that the message names.
    const std::string longName(1024, 'n');
    const Case cases[] = {
        {"", "", 1, "the file is empty"},
        {"", "hello\n", 1, "first line must be \"packwright-manifest 1\""},
        {"packwright-manifest 1", "packwright-manifest 2", 1, "version \"2\""},
        {"attenuation 0.5", "colour red", 5, "\"colour\" is no key of an id block"},
        {"volume -6", "file door.cau", 6, "file is given twice in this block (first at line 4)"},
        {"\n\nid Door_far", "\nid Door_far", 7, "id begins a block of its own; put a blank line"},
        {"file door.cau\n\nplaceholder", "\nplaceholder", 8, "has no file line; add one"},
        {"id Door_far", "id door", 8, "and the block at line 3 share sample id 8AE5542D"},
        {"id Door_far", "id DOOR", 8, "and the block at line 3 share sample id 8AE5542D"},
        {"id Door_far", "id 0x1234", 8, "0x and eight hex digits"},
        {"id Door_far", "id " + longName, 8, "1,023"},
        {"id Door_far", "id", 8, "at least one character"},
        {"id Door_far", "id missing", 8, "is the placeholder's; write it as a placeholder block"},
        {"attenuation 0.5", "attenuation -1", 5, "attenuation -1: the game's loader refuses it"},
        {"volume -6", "volume 0x7FC00000", 6, "volume 0x7FC00000: the game's loader refuses it"},
        {"volume -6", "volume six", 6, "volume \"six\" is no number"},
        {"volume -6", "volume 1e99", 6, "is no number"},
        {"file door.cau\n\nplaceholder", "file ../door.cau\n\nplaceholder", 9, "name a CAU file"},
        {"file door.cau\n\nplaceholder", "file door.wav\n\nplaceholder", 9, "does not end in .cau"},
        {"placeholder builtin\n", "# none\n", 49, "no placeholder block"},
        {"placeholder builtin\n", "placeholder builtin\n\nplaceholder none\n", 13,
         "the placeholder is given twice (first at line 11)"},
        {"placeholder builtin\n", "placeholder none\nvolume 0\n", 12, "takes no other lines"},
        {"placeholder builtin\n", "placeholder door.txt\n", 11, "does not end in .cau"},
        {"\nslide-min-velocity 0.5", "", 13, "has no slide-min-velocity line; add one"},
        {"materials WOOD Anne\n", "", 13, "has no materials line"},
        {"materials WOOD Anne", "materials WOOD", 14, "materials takes two"},
        {"materials WOOD Anne", "materials WOOD Anne\nkey 0x0000000100000002", 15,
         "materials or key, not both"},
        {"materials WOOD Anne", "key 0x12", 14, "sixteen hex digits"},
        {"flags 0x81", "flags 0x83", 15, "impact count (bits 0-1) of 3"},
        {"flags 0x81", "flags lots", 15, "flags \"lots\" is no number"},
        {"collision\n", "collision WOOD\n", 13, "collision takes no value"},
        {"impact1 door", "impact1 0x12345", 17, "0x and eight hex digits"},
        {"collision\n", "colision\n", 13, "\"colision\" begins no block"},
        {"id door\n", "id door\x1b\n", 3, "control character"},
    };
    // Each case starts from a fresh sample, so the mistakes never add up.
    for (const Case& c : cases) {
        std::string text = sample();
        // An empty `from` replaces the whole text, which covers the empty file and a wrong first
        // line.
        if (c.from.empty()) {
            text = c.to;
        } else {
            const size_t at = text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.from;
            text.replace(at, c.from.size(), c.to);
        }
        const pw::Result<pw::Manifest> parsed = pw::parseManifest(text, "m.txt");
        const pw::Status& s = parsed.status;
        const std::string where = "m.txt:" + std::to_string(c.line) + ": ";
        // rfind(where, 0) == 0 means the message starts with "m.txt:N: ".
        EXPECT_EQ(s.why.rfind(where, 0), 0u) << c.says << "\n" << s.why;
        EXPECT_NE(s.why.find(c.says), std::string::npos) << c.says << "\n" << s.why;
        // "; " separates the problem from the advice on what to do.
        EXPECT_NE(s.why.find("; "), std::string::npos) << "what to do: " << s.why;
        // A failed parse must leave no ids and no collisions behind.
        EXPECT_TRUE(parsed.value.ids.empty() && parsed.value.collisions.empty()) << c.says;
    }
}

TEST(Manifest, FloatsReadAsDecimalsOrBits) {
    const std::pair<const char*, pw::FloatBits> cases[] = {
        {"-6", pw::bitsOfFloat(-6.0f)},
        {"0.1", pw::bitsOfFloat(0.1f)},
        {"-0", 0x80000000u},
        {"0x80000000", 0x80000000u},
        {"0x7fc01234", 0x7FC01234u},
        {"1e-45", 1u},
        {"-3.4028235e38", 0xFF7FFFFFu},
        {"0x0", 0u},
    };
    // Each case changes only impact1-volume-max, which lands in transfers[0][kVolumeMax]; 1e-45
    // rounds to the smallest denormal, whose bits are 1.
    for (const auto& [text, bits] : cases) {
        std::string t = sample();
        const std::string line = "impact1-volume-max 0.5";
        t.replace(t.find(line), line.size(), "impact1-volume-max " + std::string(text));
        const pw::Result<pw::Manifest> parsed = pw::parseManifest(t, "m.txt");
        ASSERT_TRUE(parsed.ok()) << text;
        const pw::Manifest& m = parsed.value;
        EXPECT_EQ(m.collisions[0].record.transfers[0][pw::kVolumeMax], bits) << text;
    }
}

}  // namespace
