// The captions command on real files: caption files applied to an archive
// and checked against golden caption blocks (or against the archive left as
// it was), export and apply round trips through the caption file and through
// SubRip files, an archive in the game's full layout kept through an apply,
// and the check.
#include <gtest/gtest.h>

#include <filesystem>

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

// "0F000000 01" as bytes.
Bytes hex(const std::string& text) {
    // Spaces are stripped first, so the hex groups may be split anywhere. Each remaining pair of
    // digits then becomes one byte, and an odd last digit is dropped because the loop needs i + 1
    // in range. An empty string gives no bytes, which the cases use for "no caption block". For
    // example, "0F000000 01" yields 0x0F, 0, 0, 0, 0x01.
    Bytes out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Pairs a stored CAU file with the index entry that reaches it, so a check can hold the file's own
// header against the copy the index keeps.
struct Sound {
    Bytes bytes;        // the whole CAU file, as the index places it
    pw::Identifier id;  // with the index's copy of the header
};

// The sound the game plays for `name`.
Sound soundOf(const std::filesystem::path& archive, const std::string& name) {
    // The whole archive is read into memory and parsed from that buffer. The index offsets are
    // then used directly on the same bytes to cut out the sound.
    const Bytes file = fx::readFile(archive);
    pw::MemorySource src(file.data(), file.size());
    pw::ArchiveRead r = pw::readArchive(src);
    EXPECT_TRUE(r.usable());
    // Lookup goes by the id computed from the name, so the name need not appear in any listing
    // beside the archive.
    const size_t at = r.archive.find(pw::computeSampleId(name));
    EXPECT_NE(at, pw::Archive::npos) << name;
    // When the lookup fails, an empty Sound comes back. The caller's comparisons then fail instead
    // of indexing out of range.
    if (at == pw::Archive::npos) return {};
    // ids[at].sound indexes into sounds, so ids that share one stored sound yield identical bytes
    // here.
    const pw::ArchiveSound& s = r.archive.sounds[r.archive.ids[at].sound];
    return {Bytes(file.begin() + static_cast<std::ptrdiff_t>(s.offset),
                  file.begin() + static_cast<std::ptrdiff_t>(s.offset + s.size)),
            r.archive.ids[at]};
}

// The caption block of a sound, from 36 to the header size its copy gives.
Bytes blockOf(const Sound& s) {
    // h is the header size taken from the index's copy of the header, at offset 8. The next check
    // requires the stored file to agree, so a stale copy in the index fails the test. The block is
    // the range from 36 up to h, so it comes out empty when h is 36, as in "captions removed".
    const uint32_t h = fx::u32At(Bytes(s.id.header.begin(), s.id.header.end()), 8);
    EXPECT_EQ(fx::u32At(s.bytes, 8), h);
    return Bytes(s.bytes.begin() + 36, s.bytes.begin() + h);
}

// The sample data: what follows the header and caption block.
Bytes dataOf(const Sound& s) {
    // Starts at the header size read from the stored file itself. The data therefore lines up even
    // after the caption block grows or shrinks.
    return Bytes(s.bytes.begin() + fx::u32At(s.bytes, 8), s.bytes.end());
}

// Files of the folder, without the archive: temporary files left behind.
std::vector<std::string> strayFiles(const fx::TempDir& tmp) {
    std::vector<std::string> out;
    // Only the top level of the folder is listed. The archive and the caption sheet that the test
    // itself writes are skipped, and any other name counts as something a command left behind.
    for (const auto& e : std::filesystem::directory_iterator(tmp.path)) {
        const std::string n = e.path().filename().string();
        if (n != "Stream.tpa" && n != "c.txt") out.push_back(n);
    }
    return out;
}

// Each case writes a fresh archive and caption sheet, runs one apply with the case's options, and
// then checks one of two things. Either the named sound holds the golden caption block with
// everything else kept, or, when sound is null, the archive is byte for byte what it was before.
TEST(CliCaptions, CaptionFilesGiveGoldenBlocksOrChangeNothing) {
    struct Case {
        const char* what;
        std::string sheet;
        std::string args;
        const char* sound;  // whose block is checked; nullptr: nothing may change
        std::string block;  // hex; "" for no caption block
        // The message is searched in stdout and stderr joined together, so a case does not say
        // which stream carries it. The empty default is found in any output, so cases without a
        // message check nothing here.
        const char* message = "";
    };
    // whoIsThere and hello are reused by the first two golden blocks, so only the part a case
    // changes is spelled out in hex.
    const std::string whoIsThere = "57686F27732074686572653F00";  // "Who's there?"
    const std::string hello = "0E000000 48656C6C6F00";            // 2.8 s "Hello"
    const Case cases[] = {
        {"a changed time", "[voice]\n1.0 Who's there?\n2.8 Hello\n", "", "voice",
         "23000000 02000000 05000000" + whoIsThere + hello + "00000000"},
        {"changed text", "[voice]\n2.0 Who is it?\n2.8 Hello\n", "", "voice",
         "21000000 02000000 0A000000 57686F2069732069743F00" + hello + "00000000"},
        {"captions where there were none", "[door]\n1.0 Hi\n", "", "door",
         "0F000000 01000000 05000000 486900 00000000"},
        {"captions removed", "[voice]\n", "", "voice", ""},
        {"a time rounded", "[voice]\n0.05 x\n", "--round", "voice",
         "0E000000 01000000 01000000 7800 00000000", "0.05 s rounded to 0.2 s"},
        {"text folded to ASCII", "[door]\n1.0 Caf\xC3\xA9\n", "--ascii", "door",
         "11000000 01000000 05000000 4361666500 00000000"},
        {"text in code page 1252", "[door]\n1.0 Caf\xC3\xA9\n", "--codepage 1252", "door",
         "11000000 01000000 05000000 436166E900 00000000"},
        {"text in code page 1251", "[door]\n1.0 \xD0\x94\xD0\xB0\n", "--codepage 1251", "door",
         "0F000000 01000000 05000000 C4E000 00000000"},
        {"an unknown name", "[voice]\n1.0 ok\n[nobody]\n1.0 x\n", "", nullptr, "",
         "c.txt: line 3: [nobody]: no sound of Stream.tpa has this name"},
        {"a time that is no multiple of 0.2 s", "[voice]\n2.5 x\n", "", nullptr, "",
         "c.txt: line 2: 2.5 s is not a positive multiple of 0.2 s"},
        {"a time of nothing", "[voice]\n0.0 x\n", "--round", nullptr, "", "line 2: 0.0 s"},
        {"non-ASCII text", "[door]\n1.0 Caf\xC3\xA9\n", "", nullptr, "",
         "c.txt: line 2, column 4: U+00E9 \"\xC3\xA9\" is not printable ASCII (32-126); --ascii "
         "replaces it (sound door)"},
        {"a letter outside the code page", "[door]\n1.0 \xD0\x94\n", "--codepage 1252", nullptr, "",
         "nor in code page 1252"},
        {"a line too long", "[door]\n1.0 " + std::string(256, 'a') + "\n", "", nullptr, "",
         "column 256: the line is longer than 255 characters"},
        {"a sound named twice", "[voice]\n1.0 a\n[VOICE]\n1.0 b\n", "", nullptr, "",
         "line 3: [VOICE] is named twice, first at c.txt: line 1"},
        {"the placeholder", "[missing]\n1.0 x\n", "", nullptr, "",
         "line 1: [missing] is the placeholder"},
        {"a line before any block", "1.0 a\n[voice]\n", "", nullptr, "",
         "c.txt: line 1: a caption line before the first [NAME]"},
        {"an unchanged block", "[voice]\n2.0 Who's there?\n2.8 Hello\n", "", nullptr, "",
         "no captions changed"},
    };
    // The order of the three sounds matters below: index 0 is door, 1 is voice and 2 is wind. Both
    // the choice of k and the check on wind rely on that order.
    const std::vector<fx::Sound> sounds = fx::threeSounds();
    const Bytes archive = fx::tpaArchive(sounds);
    for (const Case& c : cases) {
        // A new folder for each case, so no apply sees the archive a previous case changed.
        fx::TempDir tmp;
        fx::writeFile(tmp / "Stream.tpa", archive);
        fx::writeText(tmp / "c.txt", c.sheet);
        // c.args is appended after a space even when it is empty, so the command line may end in a
        // blank.
        const RunResult r = packwright(tmp, "captions Stream.tpa --apply c.txt " + c.args);
        EXPECT_TRUE(contains(r.err + r.out, c.message)) << c.what << ": " << r.err;
        // Checked on refusal and on success alike: no outcome may leave temporary files beside the
        // archive.
        EXPECT_TRUE(strayFiles(tmp).empty()) << c.what;
        if (!c.sound) {
            EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), archive) << c.what;
            // Among the cases that change nothing, only "no captions changed" exits with 0. Every
            // other refusal must exit with 1.
            EXPECT_EQ(r.code, c.message == std::string("no captions changed") ? 0 : 1) << c.what;
            continue;
        }
        // ASSERT leaves the whole test, so later cases are not run after a failed apply. Reading
        // the sound of an archive that was not written would only add failures.
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
        const Sound now = soundOf(tmp / "Stream.tpa", c.sound);
        EXPECT_EQ(blockOf(now), hex(c.block)) << c.what;
        // The header word at 32 is 36 when a caption block follows the 36-byte header, and 0 when
        // the block is gone.
        EXPECT_EQ(fx::u32At(now.bytes, 32), c.block.empty() ? 0u : 36u) << c.what;
        // The rest of the header, the sample data and the other sounds stay.
        const size_t k = std::string(c.sound) == "door" ? 0 : 1;
        const Bytes& old = sounds[k].cau;
        // Bytes 12 to 31 of the header must be the old ones. Bytes 8 to 11 (the header size) and
        // 32 to 35 are left out because they follow the block.
        EXPECT_TRUE(std::equal(now.bytes.begin() + 12, now.bytes.begin() + 32, old.begin() + 12))
            << c.what;
        // The old data is cut at the old header size and the new data at the new one, so a block
        // that changes length still compares equal sample data.
        EXPECT_EQ(dataOf(now), Bytes(old.begin() + fx::u32At(old, 8), old.end())) << c.what;
        // No case edits wind, so its whole CAU file must come through every apply unchanged.
        EXPECT_EQ(soundOf(tmp / "Stream.tpa", "wind").bytes, sounds[2].cau) << c.what;
    }
}

TEST(CliCaptions, ExportApplyExportKeepsTheArchiveByteForByte) {
    fx::TempDir tmp;
    const Bytes archive = fx::tpaArchive(fx::threeSounds());
    fx::writeFile(tmp / "Stream.tpa", archive);
    // The listing gives the ids their names, so the export prints [voice] instead of an id name.
    fx::writeText(tmp / "Stream_SampleIDs.txt",
                  "INGAME SAMPLE: door\r\nINGAME SAMPLE: voice\r\nINGAME SAMPLE: wind\r\n");
    // Without --all, only captioned sounds are exported, hence the single voice block and the "1
    // captioned sound of 3" heading.
    RunResult r = packwright(tmp, "captions Stream.tpa -o c.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string sheet = fx::readText(tmp / "c.txt");
    EXPECT_EQ(sheet,
              "# captions of Stream.tpa: 1 captioned sound of 3\n"
              "[voice]\n2.0 Who's there?\n2.8 Hello\n");
    // Applying the export unchanged must reproduce the archive byte for byte.
    r = packwright(tmp, "captions Stream.tpa --apply c.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), archive);

    // --all shows every voice-over; edited, it applies, and exports as edited.
    r = packwright(tmp, "captions Stream.tpa --all");
    ASSERT_EQ(r.code, 0) << r.err;
    // With --all, a sound without captions still gets its [NAME] line, followed by the blank line
    // that separates blocks.
    EXPECT_TRUE(contains(r.out, "[door]\n\n[voice]\n")) << r.out;
    // The sheet mixes a comment line, blank lines between blocks and an empty [wind] block. Wind
    // stays without captions, so only door and voice count as new.
    const std::string edited =
        "# edited\n[door]\n1.0 Knock.\n\n[voice]\n2.0 Who's there?\n3.0 Hello?\n\n[wind]\n";
    fx::writeText(tmp / "e.txt", edited);
    r = packwright(tmp, "captions Stream.tpa --apply e.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "new captions for 2 sounds")) << r.out;
    r = packwright(tmp, "captions Stream.tpa --all");
    // The second export is the edited sheet without its comment line, under a heading that now
    // counts 2 captioned sounds.
    EXPECT_EQ(r.out,
              "# captions of Stream.tpa: 2 captioned sounds of 3\n"
              "[door]\n1.0 Knock.\n\n[voice]\n2.0 Who's there?\n3.0 Hello?\n\n[wind]\n");
    // once is the archive after the first edit. Applying its own export again must give exactly
    // these bytes.
    const Bytes once = fx::readFile(tmp / "Stream.tpa");
    fx::writeText(tmp / "again.txt", r.out);
    ASSERT_EQ(packwright(tmp, "captions Stream.tpa --apply again.txt").code, 0);
    EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), once);
    EXPECT_EQ(packwright(tmp, "verify Stream.tpa").code, 0);
}

TEST(CliCaptions, SubRipFilesRoundTripAndReportWhatTheyMove) {
    fx::TempDir tmp;
    const Bytes archive = fx::tpaArchive(fx::threeSounds());
    fx::writeFile(tmp / "Stream.tpa", archive);
    // --srt writes one SubRip file per captioned sound into subs, named by the id name because no
    // listing is present. --wav writes a WAV of the sound beside each one.
    RunResult r = packwright(tmp, "captions Stream.tpa --srt subs --wav");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string voice = pw::sampleIdName(pw::computeSampleId("voice"));
    const std::filesystem::path srt = tmp / "subs" / (voice + ".srt");
    // Cue times count from zero. The sheet's 2.0 and 2.8 s become the cues 0 to 2.000 s and 2.000
    // to 4.800 s, each line ending in CRLF.
    EXPECT_EQ(fx::readText(srt),
              "1\r\n00:00:00,000 --> 00:00:02,000\r\nWho's there?\r\n\r\n"
              "2\r\n00:00:02,000 --> 00:00:04,800\r\nHello\r\n\r\n");
    EXPECT_TRUE(std::filesystem::exists(tmp / "subs" / (voice + ".wav")));
    // Files there already are not replaced unless asked.
    r = packwright(tmp, "captions Stream.tpa --srt subs");
    // The second export finds its files already in subs and refuses with code 1, pointing at
    // --force.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "--force replaces it")) << r.err;
    std::filesystem::remove(tmp / "subs" / (voice + ".wav"));

    // The folder applied as exported leaves the archive as it was.
    r = packwright(tmp, "captions Stream.tpa --apply subs");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), archive);

    // As an editor saves it: LF, a byte-order mark, a gap, a tag.
    fx::writeText(srt,
                  "\xEF\xBB\xBF"
                  "1\n00:00:00,000 --> 00:00:01,000\n<i>Who's there?</i>\n\n"
                  "2\n00:00:01,400 --> 00:00:03,000\nHello\n");
    r = packwright(tmp, "captions Stream.tpa --apply subs");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "formatting tags removed")) << r.err;
    EXPECT_TRUE(contains(r.err, "0.400 s before the next cue; it stays until 00:00:01,400"))
        << r.err;
    r = packwright(tmp, "captions Stream.tpa");
    EXPECT_TRUE(contains(r.out, "1.4 Who's there?\n1.6 Hello\n")) << r.out;

    // Times that fall between fifths need --round, and nothing is written without it.
    fx::writeText(srt, "1\r\n00:00:00,000 --> 00:00:01,234\r\nHi\r\n");
    const Bytes before = fx::readFile(tmp / "Stream.tpa");
    r = packwright(tmp, "captions Stream.tpa --apply subs");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, voice + ".srt: line 2: 1.234 s is not a positive multiple"))
        << r.err;
    EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), before);
    ASSERT_EQ(packwright(tmp, "captions Stream.tpa --apply subs --round").code, 0);
    EXPECT_TRUE(contains(packwright(tmp, "captions Stream.tpa").out, "1.2 Hi\n"));
}

TEST(CliCaptions, GameLayoutKeepsFloatsSharedSoundsAndCollisionsThroughAnApply) {
    fx::TempDir tmp;
    fx::GameLayout g;
    // The first sound carries two caption lines split at a CRLF, the second none, and the third
    // one line. The export below gives each line its default time.
    g.sounds = {fx::cauFile(fx::pcmHeader(1, 16, 22050), fx::pattern(44100, 3), "Run!\r\nNow!"),
                fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(64, 5)),
                fx::cauFile(fx::imaHeader(1, 2049), fx::pattern(1028, 9), "Hold on.")};
    // gap and tableAt shape the archive the game fixture builds. The first apply must keep
    // whatever that layout is, since it is compared byte for byte.
    g.gap = 7;
    g.tableAt = 40;
    // va1 and va1_radio both point at sound 0 with different floats, so they share one stored
    // sound. hit is the id the collision record plays.
    g.ids = {{pw::computeSampleId("va1"), 0, 0.5f, -6.0f},
             {pw::computeSampleId("hit"), 1, 1.0f, 0.0f},
             {pw::computeSampleId("va1_radio"), 0, 0.25f, -12.0f},
             {pw::computeSampleId("va2"), 2, 1.0f, -1.5f}};
    g.collisions = {fx::collision("WOOD", "Anne", pw::computeSampleId("hit"))};
    const fx::GameArchive game = fx::gameArchive(g);
    fx::writeFile(tmp / "Stream.tpa", game.bytes);
    fx::writeText(tmp / "Stream_SampleIDs.txt",
                  "INGAME SAMPLE: va1\r\nINGAME SAMPLE: hit\r\nINGAME SAMPLE: va1_radio\r\n"
                  "INGAME SAMPLE: va2\r\n");

    // hit carries no captions, so the export counts 3 of 4 and repeats the shared sound's lines
    // under both of its ids.
    RunResult r = packwright(tmp, "captions Stream.tpa -o c.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    // Each id of the shared sound is a voice-over of its own.
    EXPECT_EQ(fx::readText(tmp / "c.txt"),
              "# captions of Stream.tpa: 3 captioned sounds of 4\n"
              "[va1]\n2.0 Run!\n2.8 Now!\n\n[va1_radio]\n2.0 Run!\n2.8 Now!\n\n"
              "[va2]\n2.0 Hold on.\n");
    // The unchanged export must leave the full game layout intact: floats, the shared sound and
    // the collision record included.
    ASSERT_EQ(packwright(tmp, "captions Stream.tpa --apply c.txt").code, 0);
    EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), game.bytes);

    // Changing only va1 must give it a sound of its own. va1_radio keeps the old sound and
    // captions, as the message names.
    fx::writeText(tmp / "c.txt", "[va1]\n1.0 Run!\n1.0 Now!\n");
    r = packwright(tmp, "captions Stream.tpa --apply c.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "va1 shared its sound with va1_radio, which keep their captions"))
        << r.err;

    const Bytes file = fx::readFile(tmp / "Stream.tpa");
    pw::MemorySource src(file.data(), file.size());
    pw::ArchiveRead read = pw::readArchive(src);
    ASSERT_TRUE(read.usable());
    const pw::Archive& a = read.archive;
    ASSERT_EQ(a.ids.size(), g.ids.size());
    // The floats are compared as bit patterns, so any change from the values set in g.ids is
    // caught.
    for (size_t i = 0; i < g.ids.size(); ++i) {
        EXPECT_EQ(a.ids[i].id, g.ids[i].id);
        EXPECT_EQ(a.ids[i].attenuation, pw::bitsOfFloat(g.ids[i].attenuation));
        EXPECT_EQ(a.ids[i].volume, pw::bitsOfFloat(g.ids[i].volume));
    }
    ASSERT_EQ(a.collisions.size(), 1u);
    EXPECT_EQ(pw::encodeCollision(a.collisions[0]), pw::encodeCollision(g.collisions[0]));
    // va1_radio still holds the original first sound byte for byte, while va1 now has a separate
    // copy.
    EXPECT_EQ(soundOf(tmp / "Stream.tpa", "va1_radio").bytes, g.sounds[0]);
    EXPECT_EQ(soundOf(tmp / "Stream.tpa", "hit").bytes, g.sounds[1]);
    EXPECT_EQ(soundOf(tmp / "Stream.tpa", "va2").bytes, g.sounds[2]);
    const Sound va1 = soundOf(tmp / "Stream.tpa", "va1");
    // The copy made for va1 keeps the sample data; only its caption block differs.
    EXPECT_EQ(dataOf(va1), dataOf(soundOf(tmp / "Stream.tpa", "va1_radio")));
    EXPECT_EQ(blockOf(va1), hex("1A000000 02000000 05000000 52756E2100 05000000 4E6F772100 "
                                "00000000"));
    EXPECT_EQ(packwright(tmp, "verify Stream.tpa").code, 0);
}

TEST(CliCaptions, CodePageTextRoundTripsAndIsNotedAsUnshownInTheEnglishGame) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "Stream.tpa", fx::tpaArchive(fx::threeSounds()));
    // é and the curly quotes all exist in code page 1252, so the apply with --codepage 1252
    // succeeds. The same text without a code page is refused, as the captions cases show.
    const std::string line = "2.0 Caf\xC3\xA9 \xE2\x80\x9Cici\xE2\x80\x9D\n";
    const std::string sheet = "[voice]\n" + line;
    fx::writeText(tmp / "c.txt", sheet);
    ASSERT_EQ(packwright(tmp, "captions Stream.tpa --apply c.txt --codepage 1252").code, 0);
    const Bytes applied = fx::readFile(tmp / "Stream.tpa");
    // verify still exits with 0 but notes the code-page caption. Column 4 is where é follows
    // "Caf", stored as byte 0xE9.
    RunResult r = packwright(tmp, "verify Stream.tpa");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out + r.err, "code-page-caption")) << r.out << r.err;
    EXPECT_TRUE(contains(r.out + r.err, "column 4: byte 0xE9")) << r.out << r.err;
    // The same note comes from info on the single CAU file extracted from the archive.
    ASSERT_EQ(packwright(tmp, "extract Stream.tpa voice -o x").code, 0);
    r = packwright(tmp, "info x/" + pw::sampleIdName(pw::computeSampleId("voice")) + ".cau");
    EXPECT_TRUE(contains(r.err, "which the English game cannot show")) << r.err;

    // Read back in the same code page, the export is the file applied.
    r = packwright(tmp, "captions Stream.tpa --codepage 1252 -o back.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(fx::readText(tmp / "back.txt"), line));
    ASSERT_EQ(packwright(tmp, "captions Stream.tpa --apply back.txt --codepage 1252").code, 0);
    EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), applied);
    // Without the code page the bytes are read as Windows-1252 all the same,
    // and refused going back in.
    r = packwright(tmp, "captions Stream.tpa -o plain.txt");
    EXPECT_TRUE(contains(fx::readText(tmp / "plain.txt"), line));
    r = packwright(tmp, "captions Stream.tpa --apply plain.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(fx::readFile(tmp / "Stream.tpa"), applied);
}

TEST(CliCaptions, CheckReportsWhatPlayersWouldMiss) {
    fx::TempDir tmp;
    // One second of sound under 3.2 s of captions, one line too fast to
    // read and one empty.
    const std::vector<fx::Sound> sounds = {
        {"va1", fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(11025, 3), "x")},
        {"va2", fx::cauFile(fx::pcmHeader(1, 8, 11025), fx::pattern(110250, 3), "ok")}};
    fx::writeFile(tmp / "Stream.tpa", fx::tpaArchive(sounds));
    fx::writeText(tmp / "Stream_SampleIDs.txt", "INGAME SAMPLE: va1\r\nINGAME SAMPLE: va2\r\n");
    // The first line has 50 characters in 0.2 s, and at the default 20 a second they take 50 / 20
    // = 2.5 s. The bare "3.0" line has no text. Together they last 0.2 + 3.0 = 3.2 s, past the
    // one-second sound.
    fx::writeText(tmp / "c.txt",
                  "[va1]\n0.2 This line has far too many characters for a fifth!\n3.0\n");
    ASSERT_EQ(packwright(tmp, "captions Stream.tpa --apply c.txt").code, 0);
    // --check exits with 1 whenever there are findings. va2's name never appears because it has
    // none.
    RunResult r = packwright(tmp, "captions Stream.tpa --check");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out,
                         "va1: caption line 1: 50 characters in 0.2 s; reading them at 20 "
                         "a second takes 2.5 s"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "va1: caption line 2 is empty")) << r.out;
    EXPECT_TRUE(contains(r.out, "va1: the captions last 3.2 s, longer than the sound's 1.000 s"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "3 findings in 2 captioned sounds")) << r.out;
    EXPECT_FALSE(contains(r.out, "va2")) << r.out;
    // A faster reader reads it; the rest remains.
    r = packwright(tmp, "captions Stream.tpa --check --cps 300");
    EXPECT_FALSE(contains(r.out, "characters in")) << r.out;

    // Captions anywhere else are never shown.
    std::filesystem::copy_file(tmp / "Stream.tpa", tmp / "Ambient.tpa");
    r = packwright(tmp, "captions Ambient.tpa --check");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out,
                         "2 sounds have captions, but the game shows captions only from "
                         "Stream.tpa"))
        << r.out;
    // One 1.0 s line of 5 characters needs 0.25 s to read and fits in the one-second sound, so
    // every finding clears and the check exits with 0.
    fx::writeText(tmp / "ok.txt", "[va1]\n1.0 Fine.\n");
    ASSERT_EQ(packwright(tmp, "captions Stream.tpa --apply ok.txt").code, 0);
    r = packwright(tmp, "captions Stream.tpa --check");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "0 findings in 2 captioned sounds")) << r.out;
}

TEST(CliCaptions, OneCauFileExportsAndAppliesInPlace) {
    fx::TempDir tmp;
    const Bytes data = fx::pattern(400, 5);
    fx::writeFile(tmp / "door.cau", fx::cauFile(fx::pcmHeader(), data, "Who?"));
    RunResult r = packwright(tmp, "captions door.cau");
    ASSERT_EQ(r.code, 0) << r.err;
    // A lone CAU file exports as one block named after its file name.
    EXPECT_EQ(r.out, "# captions of door.cau: 1 captioned sound of 1\n[door]\n2.0 Who?\n");
    fx::writeText(tmp / "c.txt", "[wind]\n1.0 x\n");
    // A block for any other name is refused, and the message names the file's own sound.
    r = packwright(tmp, "captions door.cau --apply c.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "[wind] is not the sound of door.cau (door)")) << r.err;
    fx::writeText(tmp / "c.txt", "[door]\n1.0 Hi\n");
    ASSERT_EQ(packwright(tmp, "captions door.cau --apply c.txt").code, 0);
    const Bytes now = fx::readFile(tmp / "door.cau");
    // The new block is 19 bytes long, so it spans offsets 36 to 55. The sample data follows it
    // unchanged.
    EXPECT_EQ(Bytes(now.begin() + 36, now.begin() + 55),
              hex("0F000000 01000000 05000000 486900 00000000"));
    EXPECT_EQ(Bytes(now.begin() + 55, now.end()), data);
    EXPECT_EQ(packwright(tmp, "info door.cau").code, 0);
}

}  // namespace
