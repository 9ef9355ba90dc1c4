// IMA ADPCM from the command line, checked by decoders that are not ours:
// ffmpeg and sox must both read what `adpcm` and `wav2cau --adpcm` write, and
// sox, which decodes as the game does, must hear it close to the input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>

#include "bytes.h"
#include "cau_format.h"
#include "fixtures.h"
#include "ima_adpcm.h"
#include "run_cli.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::quote;
using fx::RunResult;
using fx::shell;

namespace {

// Two tones and a noise burst, so that both the slow and the fast ends of
// the step table are exercised.
std::vector<int16_t> testSound(size_t frames, unsigned channels, double gain = 1) {
    std::vector<int16_t> s(frames * channels);
    uint32_t r = 7;
    for (size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c) {
            r = r * 1664525u + 1013904223u;
            double burst = (i / 3000) % 2 ? (static_cast<double>(r >> 8) / (1 << 24) - 0.5) : 0;
            double v =
                8000 * std::sin(i * 0.03 * (c + 1)) + 3000 * std::sin(i * 0.9) + 12000 * burst;
            s[i * channels + c] = static_cast<int16_t>(std::lround(gain * v));
        }
    return s;
}

Bytes pcm(const std::vector<int16_t>& s) {
    Bytes b;
    for (int16_t v : s) fx::putU16(b, static_cast<uint16_t>(v));
    return b;
}

// SNR of a raw s16le decode against the input, over the input's length
// (decoders may add the padding of the last block).
double snrOfRaw(const std::vector<int16_t>& ref, const Bytes& raw) {
    EXPECT_GE(raw.size(), ref.size() * 2);
    if (raw.size() < ref.size() * 2) return 0;
    double sig = 0, err = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        double d = static_cast<int16_t>(pw::readU16le(&raw[2 * i]));
        sig += static_cast<double>(ref[i]) * ref[i];
        err += (ref[i] - d) * (ref[i] - d);
    }
    return 10 * std::log10(sig / err);
}

// The floor sox's decode must reach on testSound, on which the encoder
// reaches about 24 dB: a decoder that reads the blocks differently from the
// writer falls far below it. sox decodes as the game does.
constexpr double kFloorDb = 22;
// ffmpeg rounds each move its own way and so drifts from what the game plays,
// most in quiet passages (about 3 dB below sox at -26 dB); a misread layout
// gives noise, far below this.
constexpr double kFfmpegFloorDb = 15;

}  // namespace

TEST(CliAdpcm, AdpcmWavDecodesWithFfmpegAndSox) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    // Loud, and quiet as speech often is, where rounding matters most.
    for (auto [ch, gain] : {std::pair{1u, 1.0}, std::pair{2u, 1.0}, std::pair{2u, 0.05}}) {
        const size_t frames = 3 * 2049 + 77;
        std::vector<int16_t> in = testSound(frames, ch, gain);
        fx::writeFile(tmp / "in.wav", fx::pcmWav(pcm(in), static_cast<uint16_t>(ch)));
        RunResult r = packwright(tmp, "adpcm in.wav -o out.wav");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "in.wav -> out.wav")) << r.out;

        RunResult probe = shell(tmp,
                                "ffprobe -v error -show_entries stream=codec_name,channels "
                                "-of default=nw=1 out.wav");
        EXPECT_TRUE(contains(probe.out, "codec_name=adpcm_ima_wav")) << probe.out << probe.err;
        EXPECT_TRUE(contains(probe.out, "channels=" + std::to_string(ch))) << probe.out;

        ASSERT_EQ(shell(tmp, "ffmpeg -v error -y -i out.wav -f s16le ff.raw").code, 0);
        ASSERT_EQ(shell(tmp, "sox out.wav -t s16 sox.raw").code, 0);
        double ff = snrOfRaw(in, fx::readFile(tmp / "ff.raw"));
        double sox = snrOfRaw(in, fx::readFile(tmp / "sox.raw"));
        EXPECT_GE(sox, kFloorDb) << ch << " " << gain;
        EXPECT_GE(ff, kFfmpegFloorDb) << ch << " " << gain;
    }
}

TEST(CliAdpcm, BlockDecodeMatchesSoxAcrossTheWholeStepTable) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    // Nibbles that take the step index from 0 to 88 (7 and F: +8 each, and
    // they also pin the predictor at both ends), hold it there, bring it back
    // to 0 with every small magnitude, climb again by 4, 5 and 6, and finish
    // with arbitrary nibbles.
    std::vector<uint8_t> nibbles;
    for (int i = 0; i < 11; ++i) nibbles.push_back(i % 2 ? 0xF : 0x7);
    for (int i = 0; i < 40; ++i) nibbles.push_back(i < 20 ? 0x7 : 0xF);
    for (int i = 0; i < 88; ++i)
        nibbles.push_back(static_cast<uint8_t>((i % 4) | (i % 8 < 4 ? 0 : 8)));
    for (int i = 0; i < 30; ++i)
        nibbles.push_back(static_cast<uint8_t>(4 + i % 3 + (i % 2 ? 8 : 0)));
    uint32_t r = 99;
    while (nibbles.size() < 2048) {
        r = r * 1664525u + 1013904223u;
        nibbles.push_back(static_cast<uint8_t>(r >> 28));
    }
    for (uint16_t ch : {uint16_t{1}, uint16_t{2}}) {
        Bytes block(1028u * ch, 0);
        pw::writeU16le(&block[0], 1000);
        if (ch == 2) pw::writeU16le(&block[4], 0xFC18);  // -1000
        for (unsigned c = 0; c < ch; ++c)
            for (size_t t = 0; t < 2048; ++t) {
                // Channel 1 mirrors channel 0.
                uint8_t n = c ? nibbles[t] ^ 8 : nibbles[t];
                block[4 * ch + ((t / 8) * ch + c) * 4 + (t % 8) / 2] |=
                    static_cast<uint8_t>(n << (4 * (t % 2)));
            }
        std::vector<int16_t> ours(2049u * ch);
        ASSERT_TRUE(pw::decodeImaBlock(block.data(), 1028u * ch, ch, ours.data()).ok);
        fx::writeFile(tmp / "steps.wav",
                      fx::imaWav(block, 2049, static_cast<uint16_t>(1028 * ch), ch));
        ASSERT_EQ(shell(tmp, "sox steps.wav -t s16 steps.raw").code, 0);
        Bytes raw = fx::readFile(tmp / "steps.raw");
        ASSERT_EQ(raw.size(), ours.size() * 2) << ch;
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(static_cast<int16_t>(pw::readU16le(&raw[2 * i])), ours[i])
                << "sample " << i << ", " << ch << " ch";
    }
}

TEST(CliAdpcm, AdpcmCauHeaderAndWayBack) {
    fx::TempDir tmp;
    const size_t frames = 5000;
    std::vector<int16_t> in = testSound(frames, 2);
    fx::writeFile(tmp / "door.wav", fx::pcmWav(pcm(in), 2));
    RunResult r = packwright(tmp, "wav2cau --adpcm --caption Creak door.wav");
    ASSERT_EQ(r.code, 0) << r.err;
    Bytes cau = fx::readFile(tmp / "door.cau");
    ASSERT_GE(cau.size(), 36u);
    pw::CauHeader h = pw::decodeCauHeader(cau.data());
    EXPECT_EQ(h.blockAlign, 2056u);
    EXPECT_EQ(h.dataSize, 3u * 2056);
    EXPECT_EQ(h.sampleCount, frames * 2 * 2);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.codec, 1);
    EXPECT_EQ(h.captionOffset, 36u);
    EXPECT_EQ(cau.size(), h.headerSize + h.dataSize);

    ASSERT_TRUE(fx::haveDecoders(tmp));
    ASSERT_EQ(packwright(tmp, "cau2wav door.cau -o back.wav").code, 0);
    ASSERT_EQ(shell(tmp, "sox back.wav -t s16 sox.raw").code, 0);
    EXPECT_GE(snrOfRaw(in, fx::readFile(tmp / "sox.raw")), kFloorDb);
}

TEST(CliAdpcm, Dir2CausEncodesPcmAndSkipsWhatItCannot) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "a.wav", fx::pcmWav(pcm(testSound(3000, 1)), 1));
    fx::writeFile(tmp / "b.wav", fx::imaWav(fx::pattern(1028), 2049));  // copied as it is
    Bytes floatWav = fx::pcmWav(fx::pattern(64), 1, 22050, 32);
    floatWav[20] = 3;
    fx::writeFile(tmp / "c.wav", floatWav);
    Bytes mp3 = fx::pcmWav(fx::pattern(64), 1);
    mp3[20] = 0x55;
    fx::writeFile(tmp / "d.wav", mp3);
    RunResult r = packwright(tmp, "dir2caus --adpcm .");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out, "3 converted, 1 skipped, 0 failed")) << r.out;
    EXPECT_TRUE(contains(r.err, "c.wav: 32-bit float 22050 Hz mono -> IMA ADPCM mono")) << r.err;
    EXPECT_TRUE(contains(r.err, "d.wav: MP3 audio (format tag 0x0055)")) << r.err;
    EXPECT_EQ(pw::decodeCauHeader(fx::readFile(tmp / "a.cau").data()).codec, 1);
    EXPECT_EQ(fx::readFile(tmp / "b.cau").size(), 36u + 1028);
    EXPECT_EQ(pw::decodeCauHeader(fx::readFile(tmp / "c.cau").data()).codec, 1);
    EXPECT_FALSE(std::filesystem::exists(tmp / "d.cau"));
}

TEST(CliAdpcm, RejectionsAndUsage) {
    fx::TempDir tmp;
    Bytes wav24 = fx::pcmWav(fx::pattern(60), 1, 22050, 24);
    fx::writeFile(tmp / "deep.wav", wav24);
    fx::writeFile(tmp / "ima.wav", fx::imaWav(fx::pattern(1028), 2049));
    fx::writeFile(tmp / "old.wav", fx::pattern(5));
    const std::tuple<const char*, int, const char*> cases[] = {
        {"adpcm --help", 0, "2056"},
        {"wav2cau --help", 0, "--adpcm"},
        {"dir2caus --help", 0, "--adpcm"},
        {"adpcm deep.wav", 2, "--output"},
        {"adpcm --exact deep.wav -o old.wav", 1,
         "deep.wav: not encoded: 24-bit PCM; IMA ADPCM encoding takes 8- or 16-bit PCM, mono or "
         "stereo; drop --exact to convert it"},
        {"adpcm ima.wav -o old.wav", 1, "already IMA ADPCM"},
        {"adpcm absent.wav -o old.wav", 1, "absent.wav"},
        {"wav2cau --exact --adpcm deep.wav -o old.cau", 1, "deep.wav: 24-bit PCM; the game plays"},
        {"wav2cau --exact --mono deep.wav -o old.cau", 2, "--exact excludes --mono"},
    };
    for (const auto& [args, code, text] : cases) {
        RunResult r = packwright(tmp, args);
        EXPECT_EQ(r.code, code) << args << "\n" << r.err;
        EXPECT_TRUE(contains(r.out + r.err, text)) << args << "\n" << r.out << r.err;
    }
    EXPECT_EQ(fx::readFile(tmp / "old.wav"), fx::pattern(5));
    EXPECT_FALSE(std::filesystem::exists(tmp / "old.cau"));
}

TEST(CliAdpcm, JobsChangeNoByte) {
    fx::TempDir tmp;
    // Long enough for every thread to get blocks; a partial last block; the
    // 24-bit file takes the game-ready path, its own encoder loop.
    const size_t frames = 9 * 2049 + 300;
    fx::writeFile(tmp / "in.wav", fx::pcmWav(pcm(testSound(frames, 2)), 2));
    Bytes deep;
    for (int16_t v : testSound(frames, 1)) {
        deep.push_back(0x5A);
        fx::putU16(deep, static_cast<uint16_t>(v));
    }
    fx::writeFile(tmp / "deep.wav", fx::pcmWav(deep, 1, 22050, 24));
    std::filesystem::create_directory(tmp / "dir");
    fx::writeFile(tmp / "dir" / "in.wav", fx::pcmWav(pcm(testSound(frames, 1)), 1));
    struct Case {
        const char* command;  // {out} and {j} filled in
        const char* out;
    };
    const Case cases[] = {
        {"adpcm in.wav -o {out} -j {j}", "out.wav"},
        {"wav2cau --adpcm in.wav -o {out} -j {j}", "out.cau"},
        {"wav2cau --adpcm deep.wav -o {out} --jobs {j}", "deep.cau"},
        {"dir2caus --adpcm -j {j} dir", "dir/in.cau"},
    };
    for (const Case& c : cases) {
        Bytes first;
        for (const char* jobs : {"1", "2", "5"}) {
            std::string args = c.command;
            args.replace(args.find("{j}"), 3, jobs);
            if (size_t at = args.find("{out}"); at != std::string::npos) args.replace(at, 5, c.out);
            RunResult r = packwright(tmp, args);
            ASSERT_EQ(r.code, 0) << args << "\n" << r.err;
            Bytes got = fx::readFile(tmp / c.out);
            ASSERT_GT(got.size(), 10u * 1028) << args;
            if (first.empty())
                first = got;
            else
                EXPECT_TRUE(got == first) << args;
        }
    }
    for (const char* bad : {"0", "257", "x"}) {
        RunResult r = packwright(tmp, std::string("adpcm in.wav -o out.wav -j ") + bad);
        EXPECT_EQ(r.code, 2) << bad << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "-j")) << bad << "\n" << r.err;
    }
}
