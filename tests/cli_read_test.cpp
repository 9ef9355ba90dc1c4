// The reading commands run as a user would: list, verify, extract, info,
// cau2wav and hash, and the warnings of the writing commands. WAV output is
// checked with real readers (sox, ffprobe, ffmpeg), which the setup installs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "archive_fixture.h"
#include "convert.h"
#include "run_cli.h"
#include "sample_names.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::quote;
using fx::RunResult;
using fx::shell;

namespace {

// IMA ADPCM blocks that any decoder takes: each channel's 4-byte block header
// holds a predictor and a step index of at most 88; the rest is any nibbles.
Bytes imaBlocks(uint16_t channels, size_t blocks) {
    // Each channel takes 1028 bytes of a block: a 4-byte header and 1024 bytes of nibbles. That is
    // 2048 nibble samples plus the one in the header, so 2049 frames per block, which the callers
    // multiply by the block count.
    const size_t blockAlign = 1028u * channels;
    // The whole buffer is filled from fx::pattern first. Only the header bytes that decoders check
    // are overwritten below, so the predictor bytes and all nibbles keep the pattern.
    Bytes data = fx::pattern(blockAlign * blocks, 11);
    for (size_t b = 0; b < blocks; ++b)
        for (size_t c = 0; c < channels; ++c) {
            // All channel headers sit together at the start of each block, 4 bytes apiece. Bytes 0
            // and 1 hold the predictor, which may be any 16-bit value, so they are left as filled.
            uint8_t* h = &data[b * blockAlign + 4 * c];
            // Taking the value mod 89 keeps the step index in 0..88 while varying it per block and
            // channel. For example, block 1 of channel 1 gives (7 + 13) % 89 = 20.
            h[2] = static_cast<uint8_t>((b * 7 + c * 13) % 89);
            // The fourth header byte is the reserved byte, kept zero.
            h[3] = 0;
        }
    return data;
}

// Decodes to raw signed 16-bit little-endian samples on stdout, so two files in different
// containers or codecs can be compared by sound alone. Any stderr output, even a warning, fails
// the calling test.
std::string ffmpegDecode(const fx::TempDir& tmp, const std::string& wav) {
    // The file name goes into the shell unquoted, so callers pass only plain names.
    RunResult r = shell(tmp, "ffmpeg -v error -i " + wav + " -f s16le -");
    EXPECT_EQ(r.code, 0) << wav << ": " << r.err;
    EXPECT_EQ(r.err, "") << wav;
    return r.out;
}

TEST(CliRead, CauToWavOpensInRealReadersAndConvertsBack) {
    fx::TempDir tmp;
    // Every later step shells out to sox, ffprobe or ffmpeg, so the test stops here if they are
    // absent.
    ASSERT_TRUE(fx::haveDecoders(tmp));
    // 0.25 s at 22050 Hz is 5512.5 frames; the table below expects sox to report 5512.
    ASSERT_EQ(shell(tmp, "sox -n -r 22050 -c 2 -b 16 st16.wav synth 0.25 sine 440").code, 0);
    // 0.1 s at 11025 Hz is 1102.5 frames; the table below expects 1103 for the round trip.
    ASSERT_EQ(shell(tmp, "sox -n -r 11025 -c 1 -b 8 mono8.wav synth 0.1 sine 300").code, 0);
    // 1001 bytes of 8-bit mono make 1001 frames, an odd data length that RIFF pads to an even
    // chunk size.
    fx::writeFile(tmp / "odd8.wav", fx::pcmWav(fx::pattern(1001), 1, 11025, 8));
    // Three mono blocks of 1028 bytes give 3 × 2049 = 6147 frames, the count the table expects.
    fx::writeFile(tmp / "ima1.wav", fx::imaWav(imaBlocks(1, 3), 3 * 2049, 1028, 1));
    // Two stereo blocks of 2056 bytes give 2 × 2049 = 4098 frames.
    fx::writeFile(tmp / "ima2.wav", fx::imaWav(imaBlocks(2, 2), 2 * 2049, 2056, 2));
    // Each field except the name is the exact text a reader is expected to print for the WAV
    // converted back.
    struct Case {
        const char* name;
        const char* encoding;  // as sox names it
        const char* codec;     // as ffprobe names it
        const char* channels;
        const char* rate;
        const char* frames;
    };
    const Case cases[] = {
        {"st16", "Signed Integer PCM", "pcm_s16le", "2", "22050", "5512"},
        {"mono8", "Unsigned Integer PCM", "pcm_u8", "1", "11025", "1103"},
        {"odd8", "Unsigned Integer PCM", "pcm_u8", "1", "11025", "1001"},
        {"ima1", "IMA ADPCM", "adpcm_ima_wav", "1", "22050", "6147"},
        {"ima2", "IMA ADPCM", "adpcm_ima_wav", "2", "22050", "4098"},
    };
    // Each case runs the chain WAV, CAU, WAV, CAU. It then checks the middle WAV with sox and
    // ffprobe, and its decoded sound against the first WAV.
    for (const Case& c : cases) {
        const std::string n = c.name;
        RunResult r = packwright(tmp, "wav2cau " + n + ".wav");
        ASSERT_EQ(r.code, 0) << n << r.err;
        r = packwright(tmp, "cau2wav " + n + ".cau -o " + n + "-back.wav");
        ASSERT_EQ(r.code, 0) << n << r.err;
        EXPECT_EQ(r.out, n + ".cau -> " + n + "-back.wav\n");
        // The WAV written converts back to the same CAU file.
        ASSERT_EQ(packwright(tmp, "wav2cau " + n + "-back.wav -o " + n + "-again.cau").code, 0);
        // Equal CAU files show that nothing the CAU holds is lost in the WAV written from it.
        EXPECT_EQ(fx::readFile(tmp / (n + "-again.cau")), fx::readFile(tmp / (n + ".cau"))) << n;

        const std::string back = n + "-back.wav";
        // sox --i -e, -c and -s print the encoding, the channel count and the sample frame count,
        // one line each.
        EXPECT_EQ(shell(tmp, "sox --i -e " + back).out, std::string(c.encoding) + "\n") << n;
        EXPECT_EQ(shell(tmp, "sox --i -c " + back).out, std::string(c.channels) + "\n") << n;
        EXPECT_EQ(shell(tmp, "sox --i -s " + back).out, std::string(c.frames) + "\n") << n;
        RunResult probe = shell(tmp,
                                "ffprobe -v error -show_entries "
                                "stream=codec_name,channels,sample_rate -of csv=p=0 " +
                                    back);
        // The expected line is codec, rate and channels in that order, comma-separated with no
        // prefix.
        EXPECT_EQ(probe.out, std::string(c.codec) + "," + c.rate + "," + c.channels + "\n") << n;
        // Decoded, the sound is the one the original WAV holds.
        std::string decoded = ffmpegDecode(tmp, back);
        EXPECT_FALSE(decoded.empty()) << n;
        // The comparison is of decoded samples, so IMA files pass even where the container bytes
        // differ from the sox-made or fixture-made originals.
        EXPECT_EQ(decoded, ffmpegDecode(tmp, n + ".wav")) << n;
    }
    // Canonical PCM comes back byte for byte.
    EXPECT_EQ(fx::readFile(tmp / "st16-back.wav"), fx::readFile(tmp / "st16.wav"));
    EXPECT_EQ(fx::readFile(tmp / "odd8-back.wav"), fx::readFile(tmp / "odd8.wav"));
}

TEST(CliRead, Cau2WavKeepsTheWavBesideIt) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "door.wav", fx::pcmWav(fx::pattern(8)));
    ASSERT_EQ(packwright(tmp, "wav2cau --caption Hi door.wav").code, 0);
    // The beside-it WAV now differs from what cau2wav would write, so overwriting it would lose
    // data.
    fx::writeFile(tmp / "door.wav", fx::pattern(3));  // stands for a WAV with more in it
    // With no -o, the output name is the input's with .wav, which now exists. The run must fail
    // with exit 1, say "kept", and leave the file untouched.
    RunResult r = packwright(tmp, "cau2wav door.cau");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "kept")) << r.err;
    EXPECT_EQ(fx::readFile(tmp / "door.wav"), fx::pattern(3));
    // --force replaces the existing file.
    EXPECT_EQ(packwright(tmp, "cau2wav --force door.cau").code, 0);
    // The caption stays behind; the sound is the same.
    EXPECT_EQ(fx::readFile(tmp / "door.wav"), fx::pcmWav(fx::pattern(8)));

    // A 20-byte file is refused; the message is expected to carry the number 36, and no WAV may be
    // left behind.
    fx::writeFile(tmp / "bad.cau", fx::pattern(20));
    r = packwright(tmp, "cau2wav bad.cau -o bad.wav");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "36")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(tmp / "bad.wav"));
}

// A folder of sounds packed by `pack`, for the listing and extraction tests.
struct Packed {
    fx::TempDir tmp;
    // The archive lists one more entry than these sounds, as the counts in the tests below show.
    std::vector<fx::Sound> sounds = fx::threeSounds();
    Packed() {
        std::filesystem::create_directories(tmp / "snd");
        for (const fx::Sound& s : sounds) fx::writeFile(tmp / "snd" / (s.name + ".cau"), s.cau);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a constructor. The
        // tests below find the archive at snd/sounds.tpa, inside the packed folder.
        RunResult r = packwright(tmp, "pack snd sounds.tpa --placeholder " PLACEHOLDER_CAU);
        EXPECT_EQ(r.code, 0) << r.err;
    }
};

TEST(CliRead, PackThenExtractGivesTheSameFiles) {
    Packed p;
    // The packed archive must verify clean before extraction is checked.
    RunResult r = packwright(p.tmp, "verify snd/sounds.tpa");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "snd/sounds.tpa: no problems\n");

    // With --placeholder, the placeholder sound is written as well, which makes four files for
    // three sounds.
    r = packwright(p.tmp, "extract snd/sounds.tpa -o out --placeholder");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "4 written, 0 kept, 0 renamed, 0 failed")) << r.out;
    // Extraction must write only into out; no stray file may appear in the working folder.
    EXPECT_EQ(p.tmp.names().size(), 2u);  // snd and out, nothing else
    for (const fx::Sound& s : p.sounds)
        EXPECT_EQ(fx::readFile(p.tmp / "out" / (s.name + ".cau")), s.cau) << s.name;
    const pw::PlaceholderImage& ph = pw::placeholderImage();
    // The extracted placeholder must equal the image the library holds, byte for byte.
    EXPECT_EQ(fx::readFile(p.tmp / "out/missing.cau"), Bytes(ph.begin(), ph.end()));

    // Existing files are kept, which is no failure, then replaced with --force.
    fx::writeFile(p.tmp / "out/door.cau", fx::pattern(5));
    // Without --placeholder, only the three sounds are considered, and all three already exist.
    // Keeping them is not a failure, so the exit code stays 0.
    r = packwright(p.tmp, "extract snd/sounds.tpa -o out");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.out, "0 written, 3 kept")) << r.out;
    EXPECT_TRUE(contains(r.out, "all 3 files are there already and kept; --force writes them"))
        << r.out;
    EXPECT_EQ(fx::readFile(p.tmp / "out/door.cau"), fx::pattern(5));
    EXPECT_EQ(packwright(p.tmp, "extract snd/sounds.tpa -o out --force").code, 0);
    EXPECT_EQ(fx::readFile(p.tmp / "out/door.cau"), p.sounds[0].cau);
}

TEST(CliRead, NamesFromTheListingOrAPlainListOrIds) {
    Packed p;
    RunResult r = packwright(p.tmp, "list snd/sounds.tpa");
    ASSERT_EQ(r.code, 0) << r.err;
    // The summary line gives identifier, sound and collision-record counts for the whole archive.
    EXPECT_TRUE(contains(r.out, "snd/sounds.tpa: 4 identifiers, 4 sounds, 0 collision records, "))
        << r.out;
    // pack leaves the floats 0, as the window program does.
    EXPECT_TRUE(contains(r.out,
                         "F0A07BD9         248      88236  pcm        22050   2    16     1.000"
                         "  no            0       0  -       missing\n"))
        << r.out;
    // The captioned entry shows "yes" in the caption column.
    EXPECT_TRUE(contains(r.out, "yes           0       0  -       voice\n")) << r.out;

    // With the listing gone, names can come only from --names or not at all.
    std::filesystem::remove(p.tmp / "snd/sounds_SampleIDs.txt");
    fx::writeText(p.tmp / "names.txt", "wind\n");
    const std::string windId = pw::sampleIdHex(pw::computeSampleId("wind"));
    const std::string doorId = pw::sampleIdHex(pw::computeSampleId("door"));
    r = packwright(p.tmp, "list snd/sounds.tpa");
    // An entry with no known name is shown by its hex id in the name column.
    EXPECT_TRUE(contains(r.out, "  " + windId + "\n")) << r.out;
    r = packwright(p.tmp, "list snd/sounds.tpa --names names.txt");
    EXPECT_TRUE(contains(r.out, "  wind\n")) << r.out;

    // names.txt names only wind. The door entry is then written under "0x" and its hex id.
    ASSERT_EQ(packwright(p.tmp, "extract snd/sounds.tpa --names names.txt -o out").code, 0);
    EXPECT_TRUE(std::filesystem::exists(p.tmp / "out/wind.cau"));
    EXPECT_EQ(fx::readFile(p.tmp / "out" / ("0x" + doorId + ".cau")), p.sounds[0].cau);

    // A --names file that does not exist is an error, not an empty list.
    EXPECT_EQ(packwright(p.tmp, "list snd/sounds.tpa --names absent.txt").code, 1);
}

TEST(CliRead, ExtractWritesNamesNoDiskCanHoldUnderTheirId) {
    fx::TempDir tmp;
    // 250 bytes plus ".cau" is 254, which is still expected to be written under the name itself.
    const std::string longName(250, 'n');
    // Each listed name, and the file it is written as: itself, or its id. ("a\\b"
    // would share the id of "a/b", since the game hashes both alike.)
    const std::pair<std::string, bool> names[] = {
        {"../evil", false},
        {"sub/evil", false},
        {"C:evil", false},
        {"tab\tevil", false},
        {"", false},
        {"CON", false},
        {"nul.txt", false},
        {"Com1", false},
        {"LPT9.x.y", false},
        {"dot.", false},
        {"space ", false},
        {"a<b", false},
        {"a>b", false},
        {"a\"b", false},
        {"a|b", false},
        {"a?b", false},
        {"a*b", false},
        {"good", true},
        {"GOOD2", true},
        {"good2", false},  // the same file as GOOD2 on a disk that ignores
                           // case
        {"COM10", true},
        {"CONSOLE", true},
        {"LPT0", true},
        {longName, true},
    };
    // Every entry gets the same tiny PCM sound; only the names differ. The listing uses CRLF lines
    // as the listing files do.
    std::vector<fx::Sound> sounds;
    std::string listing;
    for (const auto& [n, kept] : names) {
        sounds.push_back({n, fx::cauFile(fx::pcmHeader(), fx::pattern(4))});
        listing += "INGAME SAMPLE: " + n + "\r\n";
    }
    fx::writeFile(tmp / "a.tpa", fx::tpaArchive(sounds));
    fx::writeText(tmp / "a_SampleIDs.txt", listing);
    // out/sub is made ahead so that "sub/evil" could land in it if separators were honoured; the
    // test later checks it stays empty.
    std::filesystem::create_directories(tmp / "out/sub");

    RunResult r = packwright(tmp, "extract a.tpa -o out");
    EXPECT_EQ(r.code, 0) << r.err;
    // 24 entries in all. 18 are renamed: the 17 unsafe names and good2, which clashes with GOOD2
    // ignoring case.
    EXPECT_TRUE(contains(r.out, "24 written, 0 kept, 18 renamed, 0 failed")) << r.out;
    // A control character is echoed escaped.
    EXPECT_TRUE(contains(r.err, "name \"tab\\x09evil\" cannot be a file name")) << r.err;
    // Besides the sounds, extract writes manifest.txt; sub is the folder made above.
    std::vector<std::string> want = {"manifest.txt", "sub"};
    for (const auto& [n, kept] : names) {
        // sampleIdName gives the file stem an unkept name is written under; the stderr message
        // names the same file.
        const std::string id = pw::sampleIdName(pw::computeSampleId(n));
        want.push_back((kept ? n : id) + ".cau");
        if (!kept) {
            EXPECT_TRUE(contains(r.err, "written as " + id + ".cau")) << n << r.err;
        }
    }
    std::sort(want.begin(), want.end());
    std::vector<std::string> got;
    for (const auto& e : std::filesystem::directory_iterator(tmp / "out"))
        got.push_back(e.path().filename().string());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "out/sub"));
    // Nothing may escape out, whether through "..", a drive prefix or a separator.
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"a.tpa", "a_SampleIDs.txt", "out"}));
}

TEST(CliRead, ExtractCutsLongNamesInMessages) {
    fx::TempDir tmp;
    // 300 bytes plus the unusable "?" make 301 bytes, so a message must name it.
    const std::string longName = std::string(300, 'x') + "?";
    fx::writeFile(tmp / "a.tpa",
                  fx::tpaArchive({{longName, fx::cauFile(fx::pcmHeader(), fx::pattern(4))}}));
    fx::writeText(tmp / "a_SampleIDs.txt", "INGAME SAMPLE: " + longName + "\r\n");
    RunResult r = packwright(tmp, "extract a.tpa -o out");
    EXPECT_EQ(r.code, 0) << r.err;
    // The message keeps the first 200 bytes, then "..." and the full length in bytes.
    EXPECT_TRUE(contains(r.err, "\"" + std::string(200, 'x') + "... (301 bytes)\"")) << r.err;
    // A run of 201 x's would mean the name was not cut.
    EXPECT_FALSE(contains(r.err, std::string(201, 'x'))) << r.err;
}

TEST(CliRead, DamagedArchivesAreRefusedWithTheirReason) {
    Packed p;
    // Each case damages a fresh copy of the same good archive.
    const Bytes good = fx::readFile(p.tmp / "snd/sounds.tpa");
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* code;
        // Readable means list still prints a table and exits 0. Unreadable means empty stdout and
        // exit 1.
        bool readable;  // list shows it, with the problem as a warning
    };
    const Case cases[] = {
        {"bad version", [](Bytes& b) { b[0] = 0x51; }, "bad-version", false},
        {"identifiers past the end", [](Bytes& b) { b[23] = 1; }, "identifiers-past-end", false},
        {"collisions past the end", [](Bytes& b) { fx::putU32At(b, 12, 1); }, "collisions-past-end",
         false},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 1); }, "sound-past-end", true},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        fx::writeFile(p.tmp / "bad.tpa", b);
        RunResult r = packwright(p.tmp, "verify bad.tpa");
        EXPECT_EQ(r.code, 1) << c.what;
        // Every refusal is prefixed by the program and file name, followed by its stable code.
        EXPECT_TRUE(contains(r.err, std::string("packwright: bad.tpa: ") + c.code + ": "))
            << c.what << r.err;
        // Even on failure, verify prints a summary line with a problem count to stdout.
        EXPECT_TRUE(contains(r.out, "bad.tpa: ") && contains(r.out, " problem")) << c.what << r.out;

        r = packwright(p.tmp, "list bad.tpa");
        EXPECT_EQ(r.code, c.readable ? 0 : 1) << c.what;
        EXPECT_TRUE(contains(r.err, c.code)) << c.what << r.err;
        EXPECT_EQ(r.out.empty(), !c.readable) << c.what << r.out;
        // A sound that cannot be read is not written, and the run fails.
        r = packwright(p.tmp, "extract bad.tpa -o x");
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_TRUE(contains(r.err, c.code)) << c.what << r.err;
        // Only a readable archive gets its good sounds extracted, so the folder exists only then.
        // It is removed for the next case.
        EXPECT_EQ(std::filesystem::exists(p.tmp / "x"), c.readable) << c.what;
        std::filesystem::remove_all(p.tmp / "x");
    }
    // Unused bytes, which the game never reads, are a note of verify and
    // leave the archive readable.
    Bytes b = good;
    // One byte past every entry is reported as a note, not a problem, so verify exits 0 and list
    // prints no warning.
    b.push_back(0);
    fx::writeFile(p.tmp / "bad.tpa", b);
    RunResult r = packwright(p.tmp, "verify bad.tpa");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "note: trailing-bytes: ")) << r.err;
    r = packwright(p.tmp, "list bad.tpa");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// Checks the JSON with a real parser.
void expectJson(const fx::TempDir& tmp, const std::string& json, const std::string& checks) {
    // doc.json and check.py are overwritten on every call, so one folder serves any number of
    // checks.
    fx::writeText(tmp / "doc.json", json);
    // The script loads the document into d and then runs the checks. A parse error or a failed
    // assert exits non-zero and fails the test, with the document and Python's error shown.
    fx::writeText(tmp / "check.py", "import json, sys\nd = json.load(open('doc.json'))\n" + checks);
    RunResult r = shell(tmp, "python3 check.py");
    EXPECT_EQ(r.code, 0) << json << "\n" << r.err;
}

TEST(CliRead, JsonShapes) {
    fx::TempDir tmp;
    // A name that is not UTF-8 and holds a quote, and an entry without a name.
    std::vector<fx::Sound> sounds = fx::threeSounds();
    // The byte 0xE9 is not valid UTF-8 on its own. The check below expects it as U+00E9, with the
    // quotes escaped so the document still parses.
    sounds[1].name = "caf\xe9 \"x\"";
    fx::writeFile(tmp / "a.tpa", fx::tpaArchive(sounds));
    // The fourth entry is in neither names.txt nor any listing, so its name must be null.
    fx::writeText(tmp / "names.txt", "door\n" + sounds[1].name + "\n");
    RunResult r = packwright(tmp, "list a.tpa --json --names names.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    expectJson(tmp, r.out, R"(
assert list(d) == ['entryCount', 'archiveLength', 'identifiers', 'sounds', 'collisionRecords',
                   'entries', 'collisions'], list(d)
assert d['entryCount'] == 4 and d['archiveLength'] == 88236 + 248 + 137 + 475 + 1064
assert (d['identifiers'], d['sounds'], d['collisionRecords'], d['collisions']) == (4, 4, 0, [])
keys = ['index', 'sampleId', 'id', 'name', 'offset', 'size', 'codec', 'sampleRate', 'channels',
        'bitsPerSample', 'duration', 'hasCaption', 'attenuation', 'masterVolume', 'sharedWith']
for i, e in enumerate(d['entries']):
    assert list(e) == keys, list(e)
    assert e['index'] == i
assert [e['name'] for e in d['entries']] == ['missing', 'door', 'caf\u00e9 "x"', None]
assert d['entries'][0]['sampleId'] == 0xF0A07BD9 and d['entries'][0]['offset'] == 248
assert all(e['id'] == '%08X' % e['sampleId'] for e in d['entries'])
assert [e['codec'] for e in d['entries']] == ['pcm', 'pcm', 'pcm', 'ima-adpcm']
assert [e['hasCaption'] for e in d['entries']] == [False, False, True, False]
assert d['entries'][1]['sampleRate'] == 11025 and d['entries'][1]['bitsPerSample'] == 8
assert [e['duration'] for e in d['entries']] == [1.0, 0.009, 0.005, 0.093], d['entries']
)");

    fx::writeFile(tmp / "voice.cau", sounds[1].cau);
    // info on a CAU reports its captions with cumulative times: 0.0 + 2.0 = 2.0 for the second
    // start, and 2.0 + 2.8 = 4.8 for its end.
    r = packwright(tmp, "info voice.cau --json");
    ASSERT_EQ(r.code, 0) << r.err;
    expectJson(tmp, r.out, R"(
assert d['type'] == 'cau' and d['codec'] == 'pcm' and d['channels'] == 2
assert d['captions'] == [{'tag': 10, 'seconds': 2.0, 'start': 0.0, 'end': 2.0, 'text': "Who's there?"},
                         {'tag': 14, 'seconds': 2.8, 'start': 2.0, 'end': 4.8, 'text': 'Hello'}], d['captions']
assert d['dataOffset'] == d['headerSize'] and d['dataSize'] == 400 and d['problems'] == []
)");

    // One mono block of 1028 bytes holds 2049 frames, matching the frame count given.
    fx::writeFile(tmp / "x.wav", fx::imaWav(fx::pattern(1028), 2049));
    r = packwright(tmp, "info x.wav --json");
    ASSERT_EQ(r.code, 0) << r.err;
    expectJson(tmp, r.out, R"(
assert d['type'] == 'wav' and d['kind'] == 'ima-adpcm' and d['reason'] is None
assert d['code'] is None
assert d['dataOffset'] == 60 and d['dataSize'] == 1028 and d['frames'] == 2049
)");

    // A refusal carries its stable code beside the words.
    fx::writeFile(tmp / "y.wav", fx::imaWav(fx::pattern(512), 1017, 512));
    r = packwright(tmp, "info y.wav --json");
    expectJson(tmp, r.out, R"(
assert d['kind'] == 'bad-block-align' and d['code'] == 'bad-block-align', d
)");
}

// Problems always reach stderr or the JSON document; -q silences only the count.
TEST(CliRead, VerifyQuietAndJson) {
    Packed p;
    Bytes bad = fx::readFile(p.tmp / "snd/sounds.tpa");
    // Neither bad.tpa case below expects identifiers-past-end; each expects sound-past-end.
    bad[20] = 9;       // identifiers that start past the end
    bad.push_back(0);  // and a byte no entry uses
    fx::writeFile(p.tmp / "bad.tpa", bad);
    const std::string good = "snd/sounds.tpa";
    struct Case {
        std::string args;
        int code;
        // JSON is checked by expectJson, so key order and values are tested by a real parser.
        std::string out;               // exactly, or a JSON check when it starts with "assert"
        // In JSON mode without -q, problems go only into the document, so stderr is expected
        // empty. With -q, they still reach stderr.
        std::vector<std::string> err;  // each in stderr; none means stderr is empty
    };
    const Case cases[] = {
        {"-q verify " + good, 0, "", {}},
        {"-q verify bad.tpa", 1, "", {"packwright: bad.tpa: sound-past-end: "}},
        {"-q verify bad.tpa --json", 1, "", {"packwright: bad.tpa: sound-past-end: "}},
        {"verify " + good + " --json",
         0,
         "assert d == {'archive': 'snd/sounds.tpa', 'ok': True, 'problems': [], 'notes': []}, d",
         {}},
        {"verify bad.tpa --json",
         1,
         "assert list(d) == ['archive', 'ok', 'problems', 'notes'] and d['ok'] is False\n"
         "assert 'sound-past-end' in [x['code'] for x in d['problems']], d\n"
         "assert all(list(x) == ['code', 'message'] and x['message'] for x in d['problems'])",
         {}},
    };
    for (const Case& c : cases) {
        RunResult r = packwright(p.tmp, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        // rfind with position 0 succeeds only on a prefix match, so this tests whether the text
        // starts with "assert".
        if (c.out.rfind("assert", 0) == 0)
            expectJson(p.tmp, r.out, c.out + "\n");
        else
            EXPECT_EQ(r.out, c.out) << c.args;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "") << c.args;
        }
        for (const std::string& e : c.err) EXPECT_TRUE(contains(r.err, e)) << c.args << r.err;
    }
}

TEST(CliRead, InfoAndHash) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "voice.cau", fx::threeSounds()[1].cau);
    RunResult r = packwright(tmp, "info voice.cau");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "voice.cau: CAU sound, pcm\n")) << r.out;
    EXPECT_TRUE(
        contains(r.out, "       0.0 -    2.0 s  Who's there?\n       2.0 -    4.8 s  Hello\n"))
        << r.out;

    Bytes odd = fx::pcmWav(fx::pattern(4));
    // Byte 16 is the low byte of the format chunk's size. Raising it from 16 to 18 makes the
    // reader look for the next chunk two bytes late, which the expected "no data chunk" and "18
    // bytes" lines reflect.
    odd[16] = 18;
    fx::writeFile(tmp / "odd.wav", odd);
    r = packwright(tmp, "info odd.wav");
    EXPECT_EQ(r.code, 1);
    // A WAV that cannot be converted still prints its layout to stdout, with exit code 1.
    EXPECT_TRUE(contains(r.out, "not converted: a broken WAV file (no data chunk)")) << r.out;
    EXPECT_TRUE(contains(r.out, "format chunk    18 bytes")) << r.out;

    fx::writeFile(tmp / "junk.bin", fx::pattern(100));
    EXPECT_EQ(packwright(tmp, "info junk.bin").code, 1);

    // Per the expected ids, hashing ignores case and treats "\" and "/" alike. The shell's single
    // quotes pass the backslash through.
    r = packwright(tmp, "hash missing MISSING Door_Open 'Sounds\\Door' sounds/door");
    EXPECT_EQ(r.out, "F0A07BD9  missing\nF0A07BD9  MISSING\n" +
                         pw::sampleIdHex(pw::computeSampleId("door_open")) +
                         "  Door_Open\n4981CA8D  Sounds\\Door\n4981CA8D  sounds/door\n");
    // Names the game cannot hash as shown are warned about; the id is still printed.
    const std::pair<std::string, const char*> hashCases[] = {
        {"", "at least one character"},       {std::string(1024, 'n'), "1,023"},
        {std::string(1023, 'n'), nullptr},    {"caf\xc3\xa9", "bytes of 0x80 or more"},
        {"caf\xe9", "bytes of 0x80 or more"}, {"Door_Open", nullptr},
    };
    for (const auto& [name, warning] : hashCases) {
        // quote shell-quotes the name, so the empty name and control bytes reach the program as
        // one argument.
        r = packwright(tmp, "hash " + quote(name));
        EXPECT_EQ(r.code, 0) << name;
        // Each hash line starts with 8 hex digits and two spaces, 10 characters, even when a
        // warning is printed.
        EXPECT_EQ(r.out.substr(0, 10), pw::sampleIdHex(pw::computeSampleId(name)) + "  ") << name;
        if (warning) {
            EXPECT_TRUE(contains(r.err, "warning: ") && contains(r.err, warning)) << name << r.err;
        } else {
            EXPECT_EQ(r.err, "") << name;
        }
    }
    // Every reading command answers --help with exit code 0.
    for (const char* cmd : {"list", "verify", "extract", "info", "cau2wav", "hash"})
        EXPECT_EQ(packwright(tmp, std::string(cmd) + " --help").code, 0) << cmd;
}

TEST(CliRead, FieldsTheGameCannotPlayAreConvertedOrRefusedUnderExact) {
    fx::TempDir tmp;
    // Builds a WAV with the given tag, channel count and bit depth, with a block align of ch ×
    // bits / 8 and 24 bytes of data. For example, 6 channels of 16 bits give a block align of 12.
    auto wav = [](uint16_t tag, uint16_t ch, uint16_t bits) {
        Bytes c;
        fx::putChunk(c, "fmt ",
                     fx::fmtBody({tag, ch, 22050, static_cast<uint16_t>(ch * bits / 8), bits, 16}));
        fx::putChunk(c, "data", fx::pattern(24));
        return fx::riff(c);
    };
    // A 16-byte format chunk used to be copied with a warning whatever it said.
    fx::writeFile(tmp / "six.wav", wav(1, 6, 16));
    fx::writeFile(tmp / "deep.wav", wav(1, 2, 24));
    fx::writeFile(tmp / "float.wav", wav(3, 1, 32));
    fx::writeFile(tmp / "fine.wav", wav(1, 2, 16));
    // Each tuple holds the file stem, the change message wav2cau prints, and the refusal text
    // under --exact. Empty strings mean no change and no refusal.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"six", "six.wav: 16-bit 22050 Hz 6 channels -> 16-bit stereo\n", "16-bit PCM, 6 channels"},
        {"deep", "deep.wav: 24-bit 22050 Hz stereo -> 16-bit stereo (dithered)\n", "24-bit PCM"},
        {"float",
         "float.wav: 32-bit float 22050 Hz mono -> 16-bit mono (dithered), 2 samples clipped\n",
         "32-bit float"},
        {"fine", "", ""}};
    for (const auto& [name, change, refusal] : cases) {
        const std::string n = name;
        RunResult r = packwright(tmp, "wav2cau " + n + ".wav");
        EXPECT_EQ(r.code, 0) << n;
        EXPECT_EQ(r.out, n + ".wav -> " + n + ".cau\n");
        // Dereferencing the C string tests whether it is non-empty.
        EXPECT_EQ(r.err, *change ? "packwright: " + std::string(change) : "") << n;
        // The CAU is removed so the --exact run is not stopped by an existing file.
        std::filesystem::remove(tmp / (n + ".cau"));
        r = packwright(tmp, "wav2cau --exact " + n + ".wav");
        if (*refusal) {
            EXPECT_EQ(r.code, 1) << n;
            EXPECT_TRUE(contains(r.err, n + ".wav: " + refusal + "; the game plays")) << r.err;
            EXPECT_FALSE(std::filesystem::exists(tmp / (n + ".cau"))) << n;
            continue;
        }
        EXPECT_EQ(r.code, 0) << n;
        // For a file needing no change, --exact must write exactly what the library converter
        // writes.
        ASSERT_TRUE(
            pw::convertWavToCau((tmp / (n + ".wav")).string(), (tmp / (n + ".ref")).string())
                .written());
        EXPECT_EQ(fx::readFile(tmp / (n + ".cau")), fx::readFile(tmp / (n + ".ref"))) << n;
    }
    RunResult r = packwright(tmp, "dir2caus .");
    EXPECT_EQ(r.out, "4 converted, 0 skipped, 0 failed\n");
    EXPECT_TRUE(contains(r.err, "six.wav: 16-bit 22050 Hz 6 channels -> 16-bit stereo")) << r.err;
    // Under --exact, the three files needing a change are skipped, not failed.
    r = packwright(tmp, "dir2caus --exact .");
    EXPECT_EQ(r.out, "1 converted, 3 skipped, 0 failed\n");

    // An archive that holds one id twice (pack refuses to make one): verify
    // names the clash; extract keeps both sounds, the second under its id, as
    // one folder on a disk that ignores case cannot hold both names.
    std::vector<fx::Sound> clash;
    // "Door" and "door" hash alike, because hashing ignores case, so the archive holds one id
    // twice.
    for (const char* n : {"Door", "door", "missing", "wind"})
        clash.push_back({n, fx::cauFile(fx::pcmHeader(), fx::pattern(4))});
    fx::writeFile(tmp / "s.tpa", fx::tpaArchive(clash));
    fx::writeText(tmp / "s_SampleIDs.txt", "INGAME SAMPLE: Door\r\nINGAME SAMPLE: door\r\n");
    const std::string doorId = pw::sampleIdHex(pw::computeSampleId("door"));
    r = packwright(tmp, "verify s.tpa");
    EXPECT_TRUE(contains(r.err, "duplicate-id: sample id " + doorId + " is in entries 1 and 2"))
        << r.err;
    r = packwright(tmp, "extract s.tpa -o out");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "is taken by an earlier entry; written as 0x" + doorId + ".cau"))
        << r.err;
    // Both clashing sounds are kept; the later one is written under its id and has the 40 bytes
    // each CAU above was built with.
    EXPECT_EQ(fx::readFile(tmp / "out" / ("0x" + doorId + ".cau")).size(), 40u);
    // The packed missing.cau is a sound of the archive's own, named by its id.
    EXPECT_EQ(fx::readFile(tmp / "out/missing.cau").size(), 40u);
}

}  // namespace
