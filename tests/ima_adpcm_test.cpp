// The IMA ADPCM block codec and the conversions that encode PCM WAV files.
#include "ima_adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adpcm_convert.h"
#include "bytes.h"
#include "cau_format.h"
#include "convert.h"
#include "fixtures.h"
#include "ima_stream.h"
#include "sample_id.h"
#include "wav_writer.h"

using fx::Bytes;

namespace {

using Samples = std::vector<int16_t>;

// Interleaved test signals, `frames` long.
Samples sine(size_t frames, unsigned channels, double freq, double amp = 12000) {
    Samples s(frames * channels);
    // Each channel is shifted by c radians, so the two channels of a stereo signal differ; the
    // phase counts frames at 22050 per second, so `freq` is in hertz only at that rate.
    for (size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            s[i * channels + c] = static_cast<int16_t>(
                std::lround(amp * std::sin(2 * 3.14159265358979 * freq * i / 22050 + c)));
    return s;
}

Samples noise(size_t frames, unsigned channels, double amp, double decay = 0) {
    Samples s(frames * channels);
    // A fixed seed, so every call with the same arguments gives the same samples; the golden
    // blocks further down depend on that.
    uint32_t r = 12345;
    for (size_t i = 0; i < frames * channels; ++i) {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
        r = r * 1664525u + 1013904223u;
        // The top 24 bits of the state scaled to [-1, 1): r >> 8 is below 2^24, so 0 maps to -1,
        // 2^23 maps to 0 and the largest value falls just short of 1.
        double u = static_cast<double>(r >> 8) / (1 << 24) * 2 - 1;
        // The envelope restarts every 11025 values of `i`, which counts interleaved samples, so in
        // stereo it restarts every 5512.5 frames; with decay 0 the factor is always 1.
        s[i] = static_cast<int16_t>(
            std::lround(amp * u * std::exp(-decay * static_cast<double>(i % 11025))));
    }
    return s;
}

// Attacks: silence, then a loud decaying burst, twice per block.
Samples hits(size_t frames) {
    Samples s = noise(frames, 1, 20000);
    for (size_t i = 0; i < frames; ++i) {
        // A period of 1024 frames: the first 512 are silent, then the noise decays by e every 80
        // frames (t = 592 scales it by about 0.37), so a 2049-frame block holds two attacks.
        size_t t = i % 1024;
        s[i] = t < 512 ? 0 : static_cast<int16_t>(s[i] * std::exp(-(t - 512.0) / 80));
    }
    return s;
}

// Encodes and decodes whole blocks of the game's size.
Samples roundTrip(const Samples& in, unsigned channels, pw::ImaEncoderSettings settings = {}) {
    pw::ImaEncoder enc(channels, settings);
    // Frames, not samples: `in` is interleaved, so its length is divided by the channel count.
    const size_t frames = in.size() / channels, per = pw::kImaGameSamplesPerBlock;
    Bytes block(enc.blockAlign());
    // `out` holds a whole decoded block even when fewer frames were encoded; only the first n
    // frames of it are kept.
    Samples out(per * channels), all;
    for (size_t f = 0; f < frames; f += per) {
        // The last block may be short; the encoder pads it to a whole block, and keeping only n
        // frames makes the result as long as the input.
        size_t n = std::min(per, frames - f);
        enc.encodeBlock(&in[f * channels], n, block.data());
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return from the function and only
        // work in functions returning void.
        EXPECT_TRUE(pw::decodeImaBlock(block.data(), enc.blockAlign(), channels, out.data()).ok);
        all.insert(all.end(), out.begin(), out.begin() + static_cast<long>(n * channels));
    }
    return all;
}

double snrDb(const Samples& ref, const Samples& got) {
    double sig = 0, err = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        sig += static_cast<double>(ref[i]) * ref[i];
        err += (static_cast<double>(ref[i]) - got[i]) * (static_cast<double>(ref[i]) - got[i]);
    }
    // Signal energy over error energy in decibels: an error energy one thousandth of the signal's
    // gives 30 dB. An exact match would divide by zero, so it returns 999, above every floor.
    // `got` must be at least as long as `ref`.
    return err == 0 ? 999 : 10 * std::log10(sig / err);
}

Bytes pcmBytes(const Samples& s) {
    Bytes b;
    // Negative samples pass through uint16_t as their two's complement bits, as a PCM data chunk
    // holds them.
    for (int16_t v : s) fx::putU16(b, static_cast<uint16_t>(v));
    return b;
}

}  // namespace

TEST(ImaAdpcm, DecodesKnownNibbles) {
    // Mono: header 0 / index 0, then all nibbles 7: moves of 11, 30, 63 as
    // the step index climbs 0 -> 8 -> 16 -> 24. Stereo: channel 1's groups
    // follow channel 0's, and its nibbles F go down by the same moves.
    Bytes mono(1028, 0x77);
    // Header bytes 0-1 are the first sample, byte 2 the step index and byte 3 is zero, so this
    // starts at sample 0 and index 0.
    mono[0] = mono[1] = mono[2] = mono[3] = 0;
    // 2049 frames: the header's sample plus two nibbles for each of the 1024 data bytes.
    Samples out(2049);
    ASSERT_TRUE(pw::decodeImaBlock(mono.data(), 1028, 1, out.data()).ok);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4),
              (std::vector<int16_t>{0, 11, 41, 104}));
    // 2048 upward moves of growing size would pass 32767 long before the end; the decoder holds
    // the value at the top.
    EXPECT_EQ(out[2048], 32767);  // clamped, not wrapped

    // Two 4-byte headers, then 256 groups of 8 bytes: 4 for channel 0, then 4 for channel 1, each
    // giving 8 nibbles, 2048 per channel.
    Bytes stereo(2056, 0);
    stereo[0] = 100;                     // channel 0 starts at 100, index 0
    // 0xFF9C read as int16 is 65436 - 65536 = -100.
    pw::writeU16le(&stereo[4], 0xFF9C);  // channel 1 starts at -100
    for (size_t g = 0; g < 256; ++g)
        for (int k = 0; k < 4; ++k) {
            stereo[8 + g * 8 + k] = 0x77;
            // Nibble F is the sign bit with magnitude 7: the same moves as 7, downward.
            stereo[8 + g * 8 + 4 + k] = 0xFF;
        }
    Samples st(2049 * 2);
    ASSERT_TRUE(pw::decodeImaBlock(stereo.data(), 2056, 2, st.data()).ok);
    // Output is interleaved frame by frame: channel 0, then channel 1.
    EXPECT_EQ(std::vector<int16_t>(st.begin(), st.begin() + 8),
              (std::vector<int16_t>{100, -100, 111, -111, 141, -141, 204, -204}));
    // The last frame of channel 1, held at the bottom as channel 0 is held at the top.
    EXPECT_EQ(st[2048 * 2 + 1], -32768);
}

TEST(ImaAdpcm, BlockSizesAndRefusedBlocks) {
    EXPECT_EQ(pw::imaSamplesPerBlock(1028, 1), 2049u);
    EXPECT_EQ(pw::imaSamplesPerBlock(2056, 2), 2049u);
    // (1024 - 4) bytes give 2040 nibbles, plus the header's sample: 2041.
    EXPECT_EQ(pw::imaSamplesPerBlock(1024, 1), 2041u);
    // 1030 - 8 leaves 1022 data bytes, not a whole number of 8-byte groups, so 0.
    EXPECT_EQ(pw::imaSamplesPerBlock(1030, 2), 0u);  // not whole groups per channel
    // A block of only a header gives 0.
    EXPECT_EQ(pw::imaSamplesPerBlock(4, 1), 0u);

    Bytes block(1028, 0);
    // Step index 89 is past the last index, 88, so the block is refused.
    block[2] = 89;
    Samples out(2049);
    EXPECT_FALSE(pw::decodeImaBlock(block.data(), 1028, 1, out.data()).ok);
}

TEST(ImaAdpcm, BlockHeadersHoldTheFirstSampleAndAStepIndex) {
    for (unsigned ch : {1u, 2u}) {
        Samples in = noise(2049, ch, 9000);
        // A first sample that noise could not produce by chance, so the header check below shows
        // it is copied as it is.
        in[0] = -1234;
        if (ch == 2) in[1] = 4321;
        pw::ImaEncoder enc(ch);
        Bytes block(enc.blockAlign());
        enc.encodeBlock(in.data(), 2049, block.data());
        ASSERT_EQ(block.size(), 1028u * ch);
        for (unsigned c = 0; c < ch; ++c) {
            EXPECT_EQ(static_cast<int16_t>(pw::readU16le(&block[4 * c])), in[c]);
            // Step indexes run 0 to 88; the reserved byte after the index is zero.
            EXPECT_LE(block[4 * c + 2], 88);
            EXPECT_EQ(block[4 * c + 3], 0);
        }
    }
}

TEST(ImaAdpcm, RoundTripsAboveTheirFloorsAndTheSearchBeatsGreedy) {
    struct Case {
        const char* name;
        Samples in;
        unsigned channels;
        double floorDb;  // SNR the default encoder must reach
        double gainDb;   // over the textbook greedy encoder
    };
    const Case cases[] = {
        {"sine 440 mono", sine(3 * 2049, 1, 440), 1, 30, 0.5},
        {"sine 3000 stereo", sine(2 * 2049 + 5, 2, 3000), 2, 14, 0.5},
        {"noise mono", noise(2 * 2049, 1, 6000), 1, 10, 0.5},
        {"attacks mono", hits(2 * 2049), 1, 12, 1.5},
    };
    for (const Case& c : cases) {
        Samples best = roundTrip(c.in, c.channels);
        // Settings {1, false}, which the Case comment calls the textbook greedy encoder.
        Samples greedy = roundTrip(c.in, c.channels, {1, false});
        ASSERT_EQ(best.size(), c.in.size()) << c.name;
        EXPECT_GE(snrDb(c.in, best), c.floorDb) << c.name;
        // The default search must beat greedy by a margin, larger for attacks; the stereo sine
        // ends 5 frames into a block, which roundTrip trims back to the input length.
        EXPECT_GE(snrDb(c.in, best), snrDb(c.in, greedy) + c.gainDb) << c.name;
    }
}

TEST(ImaAdpcm, SilenceAndHeldValuesAreExactAndShortBlocksPad) {
    // Two whole stereo blocks of silence come back as exact zeros.
    EXPECT_EQ(roundTrip(Samples(2 * 2049 * 2, 0), 2), Samples(2 * 2049 * 2, 0));

    // 100 frames then padding with the last frame: the block is whole, and
    // what follows the real frames holds near the last value.
    Samples in = sine(100, 1, 200);
    pw::ImaEncoder enc(1);
    Bytes block(1028);
    // 100 frames given, a whole 1028-byte block written.
    enc.encodeBlock(in.data(), in.size(), block.data());
    Samples out(2049);
    ASSERT_TRUE(pw::decodeImaBlock(block.data(), 1028, 1, out.data()).ok);
    // SNR over the 100 real frames only.
    EXPECT_GE(snrDb(in, Samples(out.begin(), out.begin() + 100)), 25);
    // Frames 100 to 199 are not checked; from 200 on each must be within 16 of the last real
    // sample.
    for (size_t i = 200; i < 2049; ++i) EXPECT_NEAR(out[i], in[99], 16) << i;
}

namespace {

// The game's mono decoder: it clamps the predictor to +32768, not +32767,
// keeps that as its state and stores the low 16 bits, so an upward move past
// the top plays as -32768. Written from the nibble rules, not from our decoder.
Samples gameDecodeBlock(const uint8_t* block, unsigned channels) {
    // The 89 step sizes, one per step index 0 to 88.
    static const int kSteps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    // How a magnitude of 0 to 3 lowers the step index by 1 and 4 to 7 raises it by 2, 4, 6 or 8.
    static const int kShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    Samples out(2049 * channels);
    for (unsigned c = 0; c < channels; ++c) {
        int pred = static_cast<int16_t>(pw::readU16le(block + 4 * c));
        int index = block[4 * c + 2];
        out[c] = static_cast<int16_t>(pred);
        for (size_t t = 0; t < 2048; ++t) {
            // Nibble t of channel c: after 4 × channels header bytes, groups of 4 bytes per
            // channel in turn, low nibble first. For stereo, t = 9, c = 1: group (1 × 2 + 1) × 4 =
            // 12 bytes past the header, byte 20, high nibble.
            const uint8_t* group = block + 4 * channels + ((t / 8) * channels + c) * 4;
            int nibble = (group[(t % 8) / 2] >> (4 * (t % 2))) & 0xF;
            // The move is step/8 plus step, step/2 and step/4 for each magnitude bit: step 7 with
            // nibble 7 gives 0 + 7 + 3 + 1 = 11, the first move in the known-nibble test.
            int step = kSteps[index], diff = step >> 3;
            if (nibble & 4) diff += step;
            if (nibble & 2) diff += step >> 1;
            if (nibble & 1) diff += step >> 2;
            pred = std::clamp(nibble & 8 ? pred - diff : pred + diff, -32768, 32768);
            index = std::clamp(index + kShift[nibble & 7], 0, 88);
            out[(t + 1) * channels + c] = static_cast<int16_t>(static_cast<uint16_t>(pred));
        }
    }
    return out;
}

}  // namespace

TEST(ImaAdpcm, LoudSoundsDecodeAlikeInTheGame) {
    const size_t frames = 3 * 2049;
    // Builds `frames` interleaved frames from value(frame, channel).
    auto make = [&](unsigned ch, auto value) {
        Samples s(frames * ch);
        for (size_t i = 0; i < frames; ++i)
            for (unsigned c = 0; c < ch; ++c)
                s[i * ch + c] = static_cast<int16_t>(value(static_cast<double>(i), c));
        return s;
    };
    auto square = [](double i, unsigned c) {
        // A period of 441 frames, high for the first half; channel 1 is 100 frames ahead.
        return std::fmod(i + 100.0 * c, 441) < 220.5 ? 32767 : -32768;  // 50 Hz
    };
    auto clippedSine = [](double i, unsigned c) {
        // An amplitude of 60000 held to the int16 range, so the wave sits flat at both limits.
        return std::clamp(std::lround(60000 * std::sin(i * 0.02 + c)), -32768l, 32767l);
    };
    auto dcTop = [](double, unsigned) { return 32767; };
    // The default search, greedy, and a beam of 32.
    const pw::ImaEncoderSettings settings[] = {{}, {1, false}, {32, true}};
    for (unsigned ch : {1u, 2u}) {
        const std::pair<const char*, Samples> signals[] = {
            {"square", make(ch, square)},
            {"clipped sine", make(ch, clippedSine)},
            {"DC +32767", make(ch, dcTop)},
        };
        for (const auto& [name, in] : signals)
            for (const pw::ImaEncoderSettings& set : settings) {
                pw::ImaEncoder enc(ch, set);
                Bytes block(enc.blockAlign());
                Samples standard(2049 * ch);
                for (size_t f = 0; f < frames; f += 2049) {
                    enc.encodeBlock(&in[f * ch], 2049, block.data());
                    ASSERT_TRUE(
                        pw::decodeImaBlock(block.data(), enc.blockAlign(), ch, standard.data()).ok);
                    // Each block must decode the same in the game's model as in ours: these loud
                    // signals would show any upward move past 32767 that the game plays as -32768.
                    ASSERT_EQ(gameDecodeBlock(block.data(), ch), standard)
                        << name << ", " << ch << " ch, beam " << set.beamWidth << ", block "
                        << f / 2049;
                }
            }
    }
}

namespace {

struct ConvertedCau {
    pw::ConvertResult result;
    Bytes bytes;
};

ConvertedCau convertAdpcm(const fx::TempDir& tmp, const Bytes& wav, std::string_view caption = {}) {
    fx::writeFile(tmp / "in.wav", wav);
    // Removed first, so a conversion that writes nothing leaves `bytes` empty, not holding the
    // previous case's output.
    std::filesystem::remove(tmp / "out.cau");
    ConvertedCau c;
    c.result = pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "out.cau").string(), caption,
                                   {true, {}});
    if (std::filesystem::exists(tmp / "out.cau")) c.bytes = fx::readFile(tmp / "out.cau");
    return c;
}

Samples decodeAll(const uint8_t* data, size_t size, unsigned channels, size_t frames) {
    const uint32_t align = pw::imaGameBlockAlign(channels);
    Samples all, out(2049 * channels);
    // Whole blocks only; any shorter tail is left undecoded.
    for (size_t at = 0; at + align <= size; at += align) {
        EXPECT_TRUE(pw::decodeImaBlock(data + at, align, channels, out.data()).ok);
        all.insert(all.end(), out.begin(), out.end());
    }
    // Trims the last block's padding; if fewer blocks were given than `frames` needs, the rest is
    // zeros.
    all.resize(frames * channels);
    return all;
}

}  // namespace

TEST(AdpcmConvert, CauHeaderDescribesTheEncodedSound) {
    fx::TempDir tmp;
    struct Case {
        unsigned channels;
        size_t frames;
        uint32_t blocks;
    };
    // Blocks are frames / 2049 rounded up: 2049 mono frames fill 1, 2050 stereo need 2, 5000 mono
    // need 3, and 0 frames give no data at all.
    for (const Case& k : {Case{1, 2049, 1}, Case{2, 2050, 2}, Case{1, 5000, 3}, Case{2, 0, 0}}) {
        Samples in = sine(k.frames, k.channels, 500);
        ConvertedCau c =
            convertAdpcm(tmp, fx::pcmWav(pcmBytes(in), static_cast<uint16_t>(k.channels)));
        ASSERT_TRUE(c.result.written()) << c.result.probe.refusal.text() << c.result.status.why;
        pw::CauHeader h = pw::decodeCauHeader(c.bytes.data());
        EXPECT_EQ(h.blockAlign, 1028u * k.channels);
        EXPECT_EQ(h.dataSize, k.blocks * 1028u * k.channels);
        // The byte length of the 16-bit PCM the sound decodes to: 2049 mono frames give 4098.
        EXPECT_EQ(h.sampleCount, k.frames * k.channels * 2);
        EXPECT_EQ(h.sampleRate, 22050u);
        EXPECT_EQ(h.bitsPerSample, 16);
        EXPECT_EQ(h.channels, k.channels);
        EXPECT_EQ(h.codec, 1);
        // 36 with no caption: the data starts right after the header.
        EXPECT_EQ(h.headerSize, 36u);
        ASSERT_EQ(c.bytes.size(), 36u + h.dataSize);
        Samples got = decodeAll(&c.bytes[36], h.dataSize, k.channels, k.frames);
        if (k.frames) {
            EXPECT_GE(snrDb(in, got), 25) << k.frames;
        }
    }
}

TEST(AdpcmConvert, CaptionedAndEightBitInput) {
    fx::TempDir tmp;
    // 8-bit samples are unsigned around 128 and widen to 16 bits.
    Bytes pcm8;
    Samples widened;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned 8-bit samples, 128 plus or minus 90.
        uint8_t v = static_cast<uint8_t>(128 + std::lround(90 * std::sin(i * 0.05)));
        pcm8.push_back(v);
        // The widening expected: 218 becomes (218 - 128) × 256 = 23040.
        widened.push_back(static_cast<int16_t>((v - 128) * 256));
    }
    ConvertedCau c = convertAdpcm(tmp, fx::pcmWav(pcm8, 1, 11025, 8), "Hi");
    ASSERT_TRUE(c.result.written());
    pw::CauHeader h = pw::decodeCauHeader(c.bytes.data());
    EXPECT_EQ(h.captionOffset, 36u);
    // 36 plus the caption block written at offset 36; the data follows it.
    EXPECT_EQ(h.headerSize, 55u);
    EXPECT_EQ(h.sampleRate, 11025u);
    EXPECT_EQ(h.bitsPerSample, 16);
    // 3000 frames counted as 16-bit bytes: 6000.
    EXPECT_EQ(h.sampleCount, 6000u);
    ASSERT_EQ(c.bytes.size(), h.headerSize + h.dataSize);
    // The block header holds the first sample as it is: a widening off by one
    // step (around 127) shows here, not in the SNR.
    EXPECT_EQ(static_cast<int16_t>(pw::readU16le(&c.bytes[h.headerSize])), widened[0]);
    EXPECT_GE(snrDb(widened, decodeAll(&c.bytes[h.headerSize], h.dataSize, 1, 3000)), 25);
}

TEST(AdpcmConvert, GameReadyAdpcmIsCopiedAsItIs) {
    fx::TempDir tmp;
    // Stereo IMA ADPCM already in the game's 2056-byte blocks of 2049 frames.
    Bytes wav = fx::imaWav(fx::pattern(2056), 2049, 2056, 2);
    ConvertedCau c = convertAdpcm(tmp, wav);
    ASSERT_TRUE(c.result.written());
    EXPECT_EQ(Bytes(c.bytes.begin() + 36, c.bytes.end()), fx::pattern(2056));
    // 2049 frames × 2 channels × 2 bytes = 8196.
    EXPECT_EQ(pw::decodeCauHeader(c.bytes.data()).sampleCount, 2049u * 2 * 2);
}

TEST(AdpcmConvert, RefusesWhatItCannotEncode) {
    fx::TempDir tmp;
    // The Fmt fields read, as the cases bear them out: format tag, channels, rate, block align,
    // bits, then the chunk's length; tag 3 is floating point and 0xFFFE extensible.
    auto withFmt = [](fx::Fmt f, size_t dataBytes = 64) {
        Bytes chunks;
        fx::putChunk(chunks, "fmt ", fx::fmtBody(f));
        fx::putChunk(chunks, "data", fx::pattern(dataBytes));
        return fx::riff(chunks);
    };
    Bytes noData;
    fx::putChunk(noData, "fmt ", fx::fmtBody({1, 1, 22050, 2, 16, 16}));
    const std::pair<const char*, Bytes> cases[] = {
        {"floating-point", withFmt({3, 1, 22050, 4, 32, 16})},
        {"24-bit", withFmt({1, 2, 22050, 6, 24, 16})},
        {"3 channels", withFmt({1, 3, 22050, 6, 16, 16})},
        {"extensible", withFmt({0xFFFE, 2, 22050, 4, 16, 40})},
        {"IMA ADPCM", fx::imaWav(fx::pattern(1024), 2041, 1024)},
        {"no data chunk", fx::riff(noData)},
    };
    for (const auto& [why, wav] : cases) {
        // A known old output, so the check at the end shows a refusal leaves it untouched.
        fx::writeFile(tmp / "old.cau", fx::pattern(9));
        fx::writeFile(tmp / "in.wav", wav);
        pw::ConvertResult r = pw::convertWavToCau((tmp / "in.wav").string(),
                                                  (tmp / "old.cau").string(), {}, {true, {}});
        EXPECT_FALSE(r.written()) << why;
        // Each refusal names its reason, the key in the table above.
        EXPECT_NE(r.probe.refusal.text().find(why), std::string::npos) << r.probe.refusal.text();
        EXPECT_NE(r.probe.refusal.text().find("takes 8- or 16-bit PCM, mono or stereo"),
                  std::string::npos)
            << why;
        EXPECT_EQ(r.probe.refusal.code, "not-encodable") << why;
        EXPECT_EQ(fx::readFile(tmp / "old.cau"), fx::pattern(9)) << why;
    }
    // The ADPCM WAV writer says so for game-ready input too.
    fx::writeFile(tmp / "ima.wav", fx::imaWav(fx::pattern(1028), 2049));
    pw::AdpcmWavResult w =
        pw::convertWavToImaWav((tmp / "ima.wav").string(), (tmp / "x.wav").string());
    EXPECT_NE(w.status.why.find("already IMA ADPCM"), std::string::npos) << w.status.why;
    // The refusal writes no output file.
    EXPECT_FALSE(std::filesystem::exists(tmp / "x.wav"));
}

TEST(AdpcmConvert, ImaWavHasTheCanonicalHeader) {
    fx::TempDir tmp;
    // An 18-byte format chunk, which some tools write for PCM, is taken too.
    Samples in = sine(2049 + 10, 2, 700);
    Bytes wav = fx::pcmWav(pcmBytes(in), 2);
    Bytes chunks;
    fx::putChunk(chunks, "fmt ", fx::fmtBody({1, 2, 22050, 4, 16, 18}));
    fx::putChunk(chunks, "data", pcmBytes(in));
    fx::writeFile(tmp / "in.wav", fx::riff(chunks));
    // Input and output are one path; the checks below show the file ends up holding the whole
    // converted sound.
    pw::AdpcmWavResult r =
        pw::convertWavToImaWav((tmp / "in.wav").string(), (tmp / "in.wav").string());
    ASSERT_TRUE(r.status.ok()) << r.status.why;
    Bytes out = fx::readFile(tmp / "in.wav");  // replaced in place
    // A 60-byte header and two stereo blocks: 2059 frames need two blocks of 2049.
    ASSERT_EQ(out.size(), 60u + 2 * 2056);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
    EXPECT_EQ(fx::u32At(out, 4), out.size() - 8);
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");
    // A 20-byte format chunk: the 16 of PCM, a 2-byte extra length, and 2 bytes of samples per
    // block.
    EXPECT_EQ(fx::u32At(out, 16), 20u);
    // Format tag 0x11, IMA ADPCM.
    EXPECT_EQ(pw::readU16le(&out[20]), 0x11);
    EXPECT_EQ(pw::readU16le(&out[22]), 2);
    EXPECT_EQ(fx::u32At(out, 24), 22050u);
    EXPECT_EQ(fx::u32At(out, 28), 22125u);  // 22050 x 2056 / 2049, rounded down
    // Block align 2056, 4 bits per sample, an extra length of 2 and 2049 samples per block follow.
    EXPECT_EQ(pw::readU16le(&out[32]), 2056);
    EXPECT_EQ(pw::readU16le(&out[34]), 4);
    EXPECT_EQ(pw::readU16le(&out[36]), 2);
    EXPECT_EQ(pw::readU16le(&out[38]), 2049);
    EXPECT_EQ(std::string(out.begin() + 40, out.begin() + 44), "fact");
    EXPECT_EQ(fx::u32At(out, 44), 4u);
    // The fact chunk holds the true frame count, 2059, not the padded 2 × 2049.
    EXPECT_EQ(fx::u32At(out, 48), 2059u);
    EXPECT_EQ(std::string(out.begin() + 52, out.begin() + 56), "data");
    EXPECT_EQ(fx::u32At(out, 56), 2u * 2056);

    // Read back, the file probes as IMA ADPCM of 2059 frames.
    pw::WavProbe p = pw::probeWavBytes(out.data(), out.size(), out.size());
    EXPECT_EQ(p.kind, pw::WavKind::ImaAdpcm);
    EXPECT_EQ(p.sampleCount, 2059u);
    EXPECT_GE(snrDb(in, decodeAll(&out[60], 2 * 2056, 2, 2059)), 25);
}

TEST(AdpcmConvert, AdpcmAndCau2WavWriteTheSameHeader) {
    fx::TempDir tmp;
    // Mono 22050 Hz is where the rounding shows: 22050 x 1028 / 2049 is
    // 11062.96, and readers take the byte rate rounded down.
    for (uint16_t ch : {uint16_t{1}, uint16_t{2}}) {
        Samples in = sine(3000, ch, 300);
        fx::writeFile(tmp / "in.wav", fx::pcmWav(pcmBytes(in), ch));
        ASSERT_TRUE(pw::convertWavToImaWav((tmp / "in.wav").string(), (tmp / "ima.wav").string())
                        .status.ok());
        ConvertedCau c = convertAdpcm(tmp, fx::pcmWav(pcmBytes(in), ch));
        ASSERT_TRUE(c.result.written());
        pw::WavHeader back = pw::wavHeaderForCau(pw::decodeCauHeader(c.bytes.data()));
        ASSERT_TRUE(back.ok()) << back.why;
        Bytes ima = fx::readFile(tmp / "ima.wav");
        // The whole 60-byte header, fmt, fact and data headers included, must match byte for byte.
        EXPECT_EQ(Bytes(ima.begin(), ima.begin() + 60), back.bytes) << ch;
        EXPECT_EQ(fx::u32At(ima, 28), ch == 1 ? 11062u : 22125u);
    }
}

namespace {

// The encoder's output, pinned: any change in its search shows here, not only
// in the round-trip floors above. A block's first bytes and the CRC-32 of all.
TEST(ImaAdpcm, EncoderGoldenBlocks) {
    struct Case {
        unsigned channels;
        Samples in;
        const char* head;  // the first 16 bytes, hex
        uint32_t crc;
    };
    const Case cases[] = {
        {1, noise(pw::kImaGameSamplesPerBlock, 1, 8000), "06E2450060201F00C0132D88B2849990",
         269803410u},
        {2, noise(pw::kImaGameSamplesPerBlock, 2, 20000), "10B5510076B45400340B6D99B413D822",
         293809981u},
    };
    for (const Case& c : cases) {
        pw::ImaEncoder enc(c.channels);
        Bytes block(enc.blockAlign());
        // noise() has a fixed seed, so the input, and with it these bytes, is the same on every
        // run.
        enc.encodeBlock(c.in.data(), pw::kImaGameSamplesPerBlock, block.data());
        std::string head;
        for (size_t i = 0; i < 16; ++i) {
            char hex[3];
            // Three bytes: two hex digits and the terminator.
            std::snprintf(hex, sizeof hex, "%02X", block[i]);
            head += hex;
        }
        const std::string_view all(reinterpret_cast<const char*>(block.data()), block.size());
        EXPECT_EQ(head, c.head) << c.channels << " channels";
        EXPECT_EQ(pw::crc32(all), c.crc) << c.channels << " channels";
    }
}

}  // namespace

namespace {

// A sound's blocks from one encoder, one after another: what every number of
// threads must give.
Bytes encodeInOrder(const Samples& in, unsigned channels, pw::ImaEncoderSettings settings = {}) {
    // One encoder encoding block after block; the last, short block is padded and appended whole.
    pw::ImaEncoder enc(channels, settings);
    const size_t frames = in.size() / channels, per = pw::kImaGameSamplesPerBlock;
    Bytes all, block(enc.blockAlign());
    for (size_t f = 0; f < frames; f += per) {
        enc.encodeBlock(&in[f * channels], std::min(per, frames - f), block.data());
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

struct Streamed {
    pw::Status status;
    Bytes bytes;
    std::vector<size_t> progress;  // blocks written, as reported
    unsigned threads = 0;
};

// The same through ImaStreamEncoder; the sink refuses its block number
// `failAt` (counting from 0).
Streamed encodeStreamed(const Samples& in, unsigned channels, unsigned threads,
                        pw::ImaEncoderSettings settings = {}, size_t failAt = SIZE_MAX) {
    Streamed r;
    const size_t frames = in.size() / channels, per = pw::kImaGameSamplesPerBlock;
    // Counts calls to the sink, failed ones included.
    size_t sunk = 0;
    pw::ImaStreamOptions options;
    options.threads = threads;
    options.settings = settings;
    // Whole blocks rounded up: 7 × 2049 + 100 frames give 8.
    options.blocks = (frames + per - 1) / per;
    options.progress = [&](size_t done, size_t total) {
        EXPECT_EQ(total, options.blocks);
        r.progress.push_back(done);
    };
    pw::ImaStreamEncoder enc(
        channels,
        [&](const uint8_t* block, size_t size) {
            // The count is compared before it is raised, so failAt 0 refuses the very first block.
            if (sunk++ == failAt) return pw::Status::failure("disk full");
            r.bytes.insert(r.bytes.end(), block, block + size);
            return pw::Status::success();
        },
        options);
    // The number of threads the encoder used, which can differ from the number asked.
    r.threads = enc.threads();
    // One block's worth of frames per push, the last short; the first failure stops the pushes.
    for (size_t f = 0; f < frames && r.status.ok(); f += per)
        r.status = enc.push(&in[f * channels], std::min(per, frames - f));
    // finish runs only when every push succeeded, and its status is the one reported.
    if (r.status.ok()) r.status = enc.finish();
    return r;
}

}  // namespace

TEST(ImaStream, AnyNumberOfThreadsWritesTheBytesOfOne) {
    // Lengths that end on a partial block, one frame, a whole block, and
    // enough blocks that the ring of slots wraps several times. Noise with
    // attacks, so that blocks take the trellis and the beam unevenly and
    // finish out of order.
    const size_t per = pw::kImaGameSamplesPerBlock;
    const size_t lengths[] = {1, per, per + 1, 7 * per + 100, 40 * per};
    for (unsigned ch : {1u, 2u}) {
        for (size_t frames : lengths) {
            Samples in = noise(frames, ch, 9000, 0.0004);
            for (size_t i = 0; i < in.size(); ++i)
                if ((i / ch) % 3000 < 700) in[i] = static_cast<int16_t>(in[i] / 64);
            const Bytes want = encodeInOrder(in, ch);
            // Every block, a padded last one included, is 1028 bytes per channel.
            ASSERT_EQ(want.size(), (frames + per - 1) / per * 1028 * ch);
            for (unsigned threads : {1u, 2u, 3u, 7u}) {
                Streamed got = encodeStreamed(in, ch, threads);
                const std::string label = std::to_string(ch) + " ch, " + std::to_string(frames) +
                                          " frames, " + std::to_string(threads) + " threads";
                ASSERT_TRUE(got.status.ok()) << label << ": " << got.status.why;
                EXPECT_EQ(got.threads, threads) << label;
                EXPECT_TRUE(got.bytes == want) << label;
                // Progress counts every block, in order, up to all of them.
                std::vector<size_t> counted(want.size() / (1028 * ch));
                for (size_t i = 0; i < counted.size(); ++i) counted[i] = i + 1;
                EXPECT_EQ(got.progress, counted) << label;
            }
        }
    }
}

TEST(ImaStream, GreedySettingsStayInOrderAndAFailingSinkStopsTheRun) {
    const size_t per = pw::kImaGameSamplesPerBlock;
    Samples in = hits(12 * per + 5);
    // A beam of 1 carries its step index from block to block: one thread,
    // whatever is asked, and the bytes of one encoder.
    Streamed greedy = encodeStreamed(in, 1, 4, {1, false});
    EXPECT_EQ(greedy.threads, 1u);
    EXPECT_TRUE(greedy.bytes == encodeInOrder(in, 1, {1, false}));

    // The sink's failure comes back, with the blocks before it written and
    // none after, on one thread and on several; the workers still in flight
    // are stopped, not waited for forever.
    const Bytes all = encodeInOrder(in, 1);
    for (unsigned threads : {1u, 3u})
        for (size_t failAt : {size_t{0}, size_t{5}, size_t{12}}) {
            Streamed r = encodeStreamed(in, 1, threads, {}, failAt);
            EXPECT_EQ(r.status.why, "disk full") << threads << " threads, fail at " << failAt;
            // 12 × 2049 + 5 frames make 13 blocks, so failAt 12 refuses the last one and 0 refuses
            // all.
            EXPECT_TRUE(r.bytes == Bytes(all.begin(), all.begin() + failAt * 1028))
                << threads << " threads, fail at " << failAt;
            // Progress is reported only for blocks the sink took.
            EXPECT_EQ(r.progress.size(), failAt);
        }
}
