// WAV files as today's editors and converters write them, made by sox and
// ffmpeg in the test, turned into sound the game plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bytes.h"
#include "cau_format.h"
#include "convert.h"
#include "fixtures.h"
#include "run_cli.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;
using fx::shell;

namespace {

// Reads little-endian signed 16-bit samples starting at byte offset from. The count is halved with
// integer division, so a trailing odd byte is dropped: 37 bytes read from 0 give 18 samples.
std::vector<int16_t> samplesOf(const Bytes& b, size_t from = 0) {
    std::vector<int16_t> s((b.size() - from) / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(pw::readU16le(&b[from + 2 * i]));
    return s;
}

// The CAU's 16-bit PCM samples, after its 36-byte header.
std::vector<int16_t> cauSamples(const fx::TempDir& tmp, const std::string& cau) {
    return samplesOf(fx::readFile(tmp / cau), pw::kCauHeaderSize);
}

// A 40-byte extensible format chunk.
Bytes extensibleWav(uint16_t channels, uint32_t mask, uint16_t bits, const Bytes& data,
                    uint16_t subformat = 1, uint16_t validBits = 0) {
    // Fields go in the extensible layout: tag, channels, rate, byte rate, block align, bits,
    // extension size, valid bits, mask, then the 16-byte subformat. Two bytes come from subformat
    // and fourteen from tail, for 40 bytes in all. The rate is fixed at 22050 Hz. For stereo
    // 16-bit, the byte rate is 22050 x 2 x 16 / 8 = 88200 and the block align is 4.
    Bytes fmt;
    fx::putU16(fmt, 0xFFFE);
    fx::putU16(fmt, channels);
    fx::putU32(fmt, 22050);
    fx::putU32(fmt, 22050u * channels * bits / 8);
    fx::putU16(fmt, static_cast<uint16_t>(channels * bits / 8));
    fx::putU16(fmt, bits);
    // 22 counts the bytes after the first 18: valid bits (2), mask (4) and subformat (16).
    fx::putU16(fmt, 22);
    // Zero means the default, so valid bits equal the container size. The refusal cases pass 20 to
    // get a mismatch.
    fx::putU16(fmt, validBits ? validBits : bits);
    fx::putU32(fmt, mask);
    fx::putU16(fmt, subformat);
    const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), tail, tail + 14);
    Bytes chunks;
    fx::putChunk(chunks, "fmt ", fmt);
    fx::putChunk(chunks, "data", data);
    return fx::riff(chunks);
}

// Writes the whole frame frames times over. Negative values keep their two's-complement bits
// through the uint16_t cast, so {-1000, 1000} with 4 frames gives 16 bytes.
Bytes pcm16(std::initializer_list<int> values, size_t frames = 1) {
    Bytes b;
    for (size_t f = 0; f < frames; ++f)
        for (int v : values) fx::putU16(b, static_cast<uint16_t>(v));
    return b;
}

// For each case, an outside tool writes in.wav and wav2cau converts it. The stderr line must name
// the conversion. sox then makes its own 16-bit reference from the same file, and the two are
// compared sample by sample.
TEST(GameReady, SamplesAgreeWithSoxWithinTheDither) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    const std::string tone = "synth 0.2 sine 440 sine 660 sine 220 sine 880 sine 60 sine 330";
    const std::string lavfi =
        "ffmpeg -v error -f lavfi -i 'sine=f=440:d=0.2:r=44100' -af volume=4 ";
    // This is the sox form of the expected 5.1 downmix. Each side takes its own channel plus
    // 0.7071 of channel 3 and of its surround, 5 or 6. Channel 4 is left out.
    const std::string downmix = "remix 1v1,3v0.7071,5v0.7071 2v1,3v0.7071,6v0.7071";
    struct Case {
        const char* name;
        std::string make;    // writes in.wav
        std::string args;    // of wav2cau, before in.wav
        std::string change;  // the line on stderr, after "in.wav: "
        std::string effect;  // sox's conversion to 16 bits: remix, or none
        int maxDiff;         // two TPDF dithers apart: up to 3 steps
    };
    const Case cases[] = {
        {"24-bit stereo", "sox -n -r 48000 -b 24 -c 2 in.wav " + tone + " vol 0.5", "",
         "24-bit 48000 Hz stereo -> 16-bit stereo (dithered)", "", 3},
        {"32-bit integer", "sox -n -r 8000 -b 32 -c 1 in.wav " + tone + " vol 0.5", "",
         "32-bit 8000 Hz mono -> 16-bit mono (dithered)", "", 3},
        {"32-bit float", lavfi + "-c:a pcm_f32le in.wav", "",
         "32-bit float 44100 Hz mono -> 16-bit mono (dithered)", "", 3},
        {"64-bit float", lavfi + "-c:a pcm_f64le in.wav", "",
         "64-bit float 44100 Hz mono -> 16-bit mono (dithered)", "", 3},
        {"extensible 24-bit", lavfi + "-ac 2 -c:a pcm_s24le in.wav", "",
         "24-bit 44100 Hz stereo -> 16-bit stereo (dithered)", "", 3},
        {"5.1 24-bit", "sox -n -r 48000 -b 24 -c 6 in.wav " + tone + " vol 0.3", "",
         "24-bit 48000 Hz 6 channels -> 16-bit stereo (dithered)", downmix, 3},
        {"5.1 16-bit", "sox -n -r 22050 -b 16 -c 6 in.wav " + tone + " vol 0.3", "",
         "16-bit 22050 Hz 6 channels -> 16-bit stereo", downmix, 3},
        {"mono of stereo", "sox -n -r 48000 -b 24 -c 2 in.wav " + tone + " vol 0.5", "--mono ",
         "24-bit 48000 Hz stereo -> 16-bit mono (dithered)", "remix 1v0.5,2v0.5", 3},
        {"IMA ADPCM, 256-byte blocks", "sox -n -r 22050 -c 1 -e ima-adpcm in.wav " + tone, "",
         "IMA ADPCM (blocks of 256 bytes) 22050 Hz mono -> 16-bit mono", "", 0},
        {"IMA ADPCM, 1024-byte blocks",
         "sox -n -r 22050 -c 2 -b 16 pcm.wav " + tone +
             " && ffmpeg -v error -i pcm.wav -c:a adpcm_ima_wav in.wav",
         "", "IMA ADPCM (blocks of 1024 bytes) 22050 Hz stereo -> 16-bit stereo", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the directory keeps a stale in.wav, in.cau or ref.raw from an earlier case from
        // being compared if this case's tools misbehave.
        shell(tmp, "rm -f *");
        ASSERT_EQ(shell(tmp, c.make).code, 0);
        RunResult r = packwright(tmp, "wav2cau " + c.args + "in.wav");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "packwright: in.wav: " + c.change + "\n");
        // effect is empty for cases that need no channel change, so sox then only reduces the
        // sample size.
        ASSERT_EQ(shell(tmp, "sox in.wav -b 16 -t s16 ref.raw " + c.effect).code, 0);
        const std::vector<int16_t> ours = cauSamples(tmp, "in.cau");
        const std::vector<int16_t> ref = samplesOf(fx::readFile(tmp / "ref.raw"));
        // sox decodes IMA ADPCM's last block whole; the fact chunk says where it ends.
        ASSERT_LE(ours.size(), ref.size());
        // Any shortfall must stay under 1024 samples, one IMA block at most.
        ASSERT_LT(ref.size() - ours.size(), 1024u);
        // The smallest case, 0.2 s of 8000 Hz mono, gives 1600 samples, so this guards against an
        // output too short to judge.
        ASSERT_GT(ours.size(), 1000u);
        int worst = 0;
        double sq = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            // Both operands are int16_t promoted to int, so the difference cannot overflow.
            const int d = ours[i] - ref[i];
            worst = std::max(worst, std::abs(d));
            sq += double(d) * d;
        }
        // The IMA ADPCM cases use 0: both decoders must then agree exactly. The dithered and
        // remixed cases may differ by up to 3 steps.
        EXPECT_LE(worst, c.maxDiff);
        // Two independent dithers leave about 0.7 steps RMS between them.
        EXPECT_LE(std::sqrt(sq / ours.size()), c.maxDiff ? 1.0 : 0.0);
    }
}

// The same 24-bit sine is written a second time as raw 32-bit samples, which gives the exact value
// of every input sample. The library converts the file twice, and the bytes must match, so the
// dither depends on nothing that changes between runs. The error against the exact values is then
// measured.
TEST(GameReady, DitherLeavesHalfAStepOfNoiseAndTheSameBytesEveryRun) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    ASSERT_EQ(shell(tmp,
                    "sox -n -r 48000 -b 24 -c 1 sine.wav synth 1 sine 997 vol 0.5 && "
                    "sox sine.wav -t s32 sine.raw")
                  .code,
              0);
    pw::ConvertOptions options;
    options.unplayable = pw::Unplayable::MakeReady;
    // Both conversions use the same options and input and differ only in the output name.
    for (const char* out : {"a.cau", "b.cau"})
        ASSERT_TRUE(
            pw::convertWavToCau((tmp / "sine.wav").string(), (tmp / out).string(), {}, options)
                .written());
    EXPECT_EQ(fx::readFile(tmp / "a.cau"), fx::readFile(tmp / "b.cau"));

    const Bytes raw = fx::readFile(tmp / "sine.raw");
    const std::vector<int16_t> ours = cauSamples(tmp, "a.cau");
    // There are four raw bytes per output sample, so no frames were added or dropped. One second
    // at 48000 Hz gives 48000 samples.
    ASSERT_EQ(ours.size() * 4, raw.size());
    double sum = 0, sq = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // Dividing by 65536 scales a 32-bit sample to 16-bit steps with its fraction kept. A
        // 24-bit sample of 300 is 76800 in 32 bits, or 1.171875 steps.
        const double exact = static_cast<int32_t>(pw::readU32le(&raw[4 * i])) / 65536.0;
        const double e = ours[i] - exact;
        sum += e;
        sq += e * e;
    }
    // TPDF of +-1 step: 0.5 steps RMS, -96.3 dBFS; rounding alone gives 0.29 (-101).
    const double rms = std::sqrt(sq / ours.size());
    EXPECT_NEAR(20 * std::log10(rms / 32768), -96.3, 1.0) << rms;
    // A mean error this close to zero shows that the dither adds no offset.
    EXPECT_NEAR(sum / ours.size(), 0, 0.02);
}

TEST(GameReady, DownmixFollowsTheChannelMask) {
    // One frame per case, repeated; the expected levels are L + 0.7071 x (centre,
    // surround) for each side.
    struct Case {
        const char* name;
        uint16_t channels;
        uint32_t mask;
        std::initializer_list<int> frame;
        std::vector<int> stereo;
        int mono;
    };
    const Case cases[] = {
        {"5.1 back", 6, 0x3F, {1000, 2000, 3000, 30000, 4000, 5000}, {5950, 7657}, 6803},
        {"5.1 side", 6, 0x60F, {1000, 2000, 3000, 30000, 4000, 5000}, {5950, 7657}, 6803},
        {"no mask is 5.1", 6, 0, {1000, 2000, 3000, 30000, 4000, 5000}, {5950, 7657}, 6803},
        {"back centre", 3, 0x103, {1000, 2000, 3000}, {3121, 4121}, 3621},
        {"7.1", 8, 0x63F, {1000, 0, 0, 9000, 0, 0, 1000, 0}, {1707, 0}, 854},
        {"stereo keeps its channels", 2, 0x3, {-1000, 1000}, {-1000, 1000}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx::TempDir tmp;
        // The input is 16-bit, so exact equality below needs mixing to round without dither. The
        // 5.1 16-bit stderr line in the first test likewise has no "(dithered)".
        fx::writeFile(tmp / "in.wav", extensibleWav(c.channels, c.mask, 16, pcm16(c.frame, 4)));
        for (bool mono : {false, true}) {
            pw::ConvertOptions options;
            options.unplayable = pw::Unplayable::MakeReady;
            options.mono = mono;
            pw::ConvertResult r = pw::convertWavToCau((tmp / "in.wav").string(),
                                                      (tmp / "out.cau").string(), {}, options);
            ASSERT_TRUE(r.written()) << r.refusal.text();
            const std::vector<int16_t> s = cauSamples(tmp, "out.cau");
            const std::vector<int> want = mono ? std::vector<int>{c.mono} : c.stereo;
            // Four frames go in, so four frames of one or two channels must come out.
            ASSERT_EQ(s.size(), 4 * want.size());
            // The index wraps around want, because every output frame is the same.
            for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], want[i % want.size()]) << i;
        }
    }
}

TEST(GameReady, RefusalsSayWhatTheFileIsAndWhatToDo) {
    // Offset 20 holds the format tag when the fmt chunk directly follows the 12-byte RIFF header
    // and its own 8-byte chunk header.
    auto withTag = [](uint16_t tag, uint16_t bits = 16) {
        Bytes b = fx::pcmWav(fx::pattern(64), 2, 22050, bits);
        pw::writeU16le(&b[20], tag);
        return b;
    };
    // 60 bytes are 10 frames of 24-bit stereo. Offset 32 is the block align (20 + 2 + 2 + 4 + 4),
    // which should be 6 here and is set to 4.
    Bytes badAlign = fx::pcmWav(fx::pattern(60), 2, 22050, 24);
    pw::writeU16le(&badAlign[32], 4);
    // Relabelling a plain 16-byte format chunk as extensible leaves it without the 24 bytes of
    // extension.
    Bytes shortExt = fx::pcmWav(fx::pattern(64));
    pw::writeU16le(&shortExt[20], 0xFFFE);
    Bytes twelve = extensibleWav(12, 0, 16, fx::pattern(48));
    const std::string takes = "the game plays 8- or 16-bit PCM or IMA ADPCM, mono or stereo; ";
    // Each entry holds a name, the file bytes, extra arguments (with a trailing space) and the
    // expected refusal text.
    const std::tuple<const char*, Bytes, std::string, std::string> cases[] = {
        {"mp3", withTag(0x55), "",
         "MP3 audio (format tag 0x0055); " + takes + "save it as PCM or IMA ADPCM first"},
        {"msadpcm", withTag(2), "",
         "MS ADPCM (format tag 0x0002); " + takes + "save it as PCM or IMA ADPCM first"},
        {"unknown tag", withTag(0x1234), "",
         "audio of format tag 0x1234; " + takes + "save it as PCM or IMA ADPCM first"},
        {"subformat", extensibleWav(2, 3, 16, fx::pattern(16), 0x55), "",
         "MP3 audio (format tag 0x0055); " + takes + "save it as PCM or IMA ADPCM first"},
        {"16-bit float", withTag(3), "",
         "16-bit float; " + takes + "save it as PCM or IMA ADPCM first"},
        {"12 channels", twelve, "",
         "12 channels (at most 8 are mixed down); " + takes + "mix it down to stereo first"},
        {"block alignment", badAlign, "",
         "a broken WAV file (block alignment 4 for stereo of 24 bits); " + takes +
             "export it again from the editor"},
        {"short extensible", shortExt, "",
         "a broken WAV file (extensible format chunk of 16 bytes, not 40); " + takes +
             "export it again from the editor"},
        {"valid bits", extensibleWav(2, 3, 16, fx::pattern(16), 1, 20), "",
         "a broken WAV file (20 valid bits in 16); " + takes + "export it again from the editor"},
        {"ima block", fx::imaWav(fx::pattern(60), 10, 6, 2), "",
         "a broken IMA ADPCM file (blocks of 6 bytes cannot hold stereo); " + takes +
             "export it again from the editor"},
        {"not a wav", fx::pattern(64), "",
         "not a WAV file (no RIFF WAVE header); " + takes + "export it as a WAV file first"},
        {"24-bit exact", fx::pcmWav(fx::pattern(60), 2, 22050, 24), "--exact ",
         "24-bit PCM; " + takes + "drop --exact to convert it"},
        {"5.1 exact", extensibleWav(6, 0x3F, 16, fx::pattern(48)), "--exact ",
         "16-bit PCM, 6 channels; " + takes + "drop --exact to convert it"},
        {"extensible exact", extensibleWav(2, 3, 16, fx::pattern(48)), "--exact ",
         "16-bit PCM in an extensible format chunk; " + takes + "drop --exact to convert it"},
        {"20-bit exact", extensibleWav(2, 3, 24, fx::pattern(48), 1, 20), "--exact ",
         "20-bit PCM in 24-bit samples; " + takes + "drop --exact to convert it"},
    };
    for (const auto& [name, wav, args, message] : cases) {
        SCOPED_TRACE(name);
        fx::TempDir tmp;
        fx::writeFile(tmp / "in.wav", wav);
        RunResult r = packwright(tmp, "wav2cau " + args + "in.wav");
        // A refusal exits with code 1. The next check shows it writes no CAU file.
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "packwright: in.wav: " + message + "\n");
        EXPECT_EQ(tmp.names(), std::vector<std::string>{"in.wav"});
        // Converting the directory must count the same file as skipped, not failed, and still
        // leave nothing behind.
        r = packwright(tmp, "dir2caus " + args + ".");
        EXPECT_EQ(r.out, "0 converted, 1 skipped, 0 failed\n");
        EXPECT_EQ(tmp.names(), std::vector<std::string>{"in.wav"});
    }
}

// Files already playable get no stderr line with or without --exact. The CLI's output must equal
// the library's default conversion, and the CAU's sample data must appear unchanged inside the
// WAV.
TEST(GameReady, FilesTheGamePlaysAreCopiedByteForByte) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    ASSERT_EQ(shell(tmp,
                    "sox -n -r 22050 -b 16 -c 2 s16.wav synth 0.1 sine 440 && "
                    "sox -n -r 11025 -b 8 -c 1 u8.wav synth 0.1 sine 440 && "
                    "ffmpeg -v error -i s16.wav -c:a pcm_s16le -metadata title=x ff16.wav")
                  .code,
              0);
    fx::writeFile(tmp / "ima1.wav", fx::imaWav(fx::pattern(2 * 1028), 4098));
    fx::writeFile(tmp / "ima2.wav", fx::imaWav(fx::pattern(2056), 2049, 2056, 2));
    for (const char* name : {"s16", "u8", "ff16", "ima1", "ima2"}) {
        SCOPED_TRACE(name);
        const std::string wav = std::string(name) + ".wav";
        // The window program's conversion, which is today's.
        ASSERT_TRUE(
            pw::convertWavToCau((tmp / wav).string(), (tmp / (name + std::string(".ref"))).string())
                .written());
        // Each run writes the same name.cau, so each comparison reads the file this run made.
        for (const char* args : {"", "--exact "}) {
            RunResult r = packwright(tmp, std::string("wav2cau ") + args + wav);
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const Bytes cau = fx::readFile(tmp / (name + std::string(".cau")));
            EXPECT_EQ(cau, fx::readFile(tmp / (name + std::string(".ref"))));
            // and its data are the WAV's, unchanged
            const Bytes in = fx::readFile(tmp / wav);
            // An empty payload would make std::search return in.begin() and pass trivially, so the
            // CAU must carry data past its 36-byte header.
            ASSERT_GT(cau.size(), 36u);
            EXPECT_NE(std::search(in.begin(), in.end(), cau.begin() + 36, cau.end()), in.end());
        }
    }
}

TEST(GameReady, AdpcmAndInfoUseTheSameRules) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    // 0.3 s at 48000 Hz gives 14400 frames, which the fact chunk below must report.
    ASSERT_EQ(shell(tmp, "sox -n -r 48000 -b 24 -c 6 c51.wav synth 0.3 sine 440 vol 0.3").code, 0);
    // The adpcm command must downmix and dither 5.1 24-bit input under the same rules as wav2cau,
    // and report it in the same words.
    RunResult r = packwright(tmp, "adpcm c51.wav -o c51_ima.wav");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err,
              "packwright: c51.wav: 24-bit 48000 Hz 6 channels -> IMA ADPCM stereo "
              "(dithered)\n");
    r = packwright(tmp, "info c51_ima.wav");
    EXPECT_TRUE(contains(r.out, "converts as ima-adpcm")) << r.out;
    EXPECT_EQ(fx::u32At(fx::readFile(tmp / "c51_ima.wav"), 48), 14400u);  // fact: the frames
    // sox exits with 0 only if it can decode the IMA ADPCM file that was written.
    EXPECT_EQ(shell(tmp, "sox c51_ima.wav -n").code, 0);

    r = packwright(tmp, "wav2cau --adpcm --mono c51.wav");
    ASSERT_EQ(r.code, 0) << r.err;
    // Codec 1, one channel and 1028-byte blocks are what --adpcm --mono must produce from the 5.1
    // source.
    const pw::CauHeader h = pw::decodeCauHeader(fx::readFile(tmp / "c51.cau").data());
    EXPECT_EQ(h.codec, 1);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.blockAlign, 1028u);
    EXPECT_EQ(h.sampleCount, 14400u * 2);

    // info on the untouched source reports the same conversion text that wav2cau and adpcm print,
    // as plain text and as JSON with a null refusal.
    r = packwright(tmp, "info c51.wav");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.out,
                         "c51.wav: WAV file, made game-ready\n  conversion      24-bit "
                         "48000 Hz 6 channels -> 16-bit stereo (dithered)\n"))
        << r.out;
    r = packwright(tmp, "info c51.wav --json");
    EXPECT_TRUE(contains(r.out,
                         "\"conversion\":\"24-bit 48000 Hz 6 channels -> 16-bit stereo "
                         "(dithered)\",\"refusal\":null"))
        << r.out;
}

}  // namespace
