/*
 * Checks decodeCauSound against a separate path. A WAV is converted to CAU, then cauToWav turns
 * the CAU back into WAV, which the WAV reader decodes, and both paths must give the same 16-bit
 * PCM bytes. Further cases drive an ADPCM sample past the top, where the game's wrap to -32768
 * must show. Others corrupt single header bytes or cut the file short, and these must be refused.
 */
#include "sound_decode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "convert.h"
#include "fixtures.h"
#include "wav_decode.h"
#include "wav_writer.h"

using fx::Bytes;

namespace {

// 16-bit mono or stereo samples of a tone, loud enough to use every step.
Bytes tone(size_t frames, unsigned channels) {
    Bytes b;
    // Channel c's phase advances (c+1) times as fast, so the two stereo channels carry different
    // tones.
    for (size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            fx::putU16(b, static_cast<uint16_t>(static_cast<int16_t>(
                              20000 * std::sin(0.05 * static_cast<double>(i) * (c + 1)))));
    return b;
}

// The sample bytes of the WAV that cau2wav writes for `cau`, IMA ADPCM
// decoded by the WAV reader: what any player would hear.
Bytes cau2wavPcm(const std::filesystem::path& cau, const std::filesystem::path& wav) {
    EXPECT_TRUE(pw::cauToWav(cau.string(), wav.string()).ok());
    pw::FileSource src;
    EXPECT_TRUE(src.open(wav.string()).ok());
    const pw::WavProbe probe = pw::probeWavSource(src);
    const pw::WavFormat format = pw::readWavFormat(src, probe);
    // PCM output needs no decoding: its data chunk bytes, from dataOffset for dataSize, are the
    // samples.
    if (format.type != pw::SampleType::ImaAdpcm) {
        const Bytes all = fx::readFile(wav);
        return Bytes(all.begin() + static_cast<long>(format.dataOffset),
                     all.begin() + static_cast<long>(format.dataOffset + format.dataSize));
    }
    // ADPCM output is read in chunks of up to 4096 frames from the start of the data chunk. Each
    // float is rounded back to int16, so the result compares byte for byte with the CAU decoder's.
    EXPECT_TRUE(src.file().seek(format.dataOffset).ok());
    pw::WavSampleReader reader(format);
    std::vector<float> samples(4096 * format.channels);
    Bytes out;
    // got starts at 1 only to enter the loop; a read that returns 0 frames ends it.
    for (size_t got = 1; got != 0;) {
        EXPECT_TRUE(reader.read(src.file(), samples.data(), 4096, got).ok());
        for (size_t i = 0; i < got * format.channels; ++i)
            fx::putU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(samples[i]))));
    }
    return out;
}

Bytes decoded(const std::filesystem::path& cau) {
    pw::FileSource src;
    EXPECT_TRUE(src.open(cau.string()).ok());
    pw::Result<pw::DecodedSound> s = pw::decodeCauSound(src);
    EXPECT_TRUE(s.ok()) << s.status.why;
    return s.value.pcm;
}

TEST(DecodeCauSound, EqualsThePcmOfCau2wav) {
    struct Case {
        const char* name;
        Bytes wav;
        bool adpcm;
        const char* caption;
    };
    const Case cases[] = {
        {"8-bit mono PCM", fx::pcmWav(fx::pattern(301), 1, 11025, 8), false, ""},
        {"16-bit stereo PCM, captioned", fx::pcmWav(tone(500, 2), 2), false, "Who?\nMe."},
        {"IMA ADPCM mono, short last block", fx::pcmWav(tone(3000, 1), 1), true, ""},
        {"IMA ADPCM stereo, captioned", fx::pcmWav(tone(2100, 2), 2), true, "Roar."},
    };
    for (const Case& c : cases) {
        fx::TempDir tmp;
        fx::writeFile(tmp / "in.wav", c.wav);
        pw::ConvertOptions options;
        options.adpcm = c.adpcm;
        options.unplayable = pw::Unplayable::MakeReady;
        ASSERT_TRUE(pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "s.cau").string(),
                                        c.caption, options)
                        .written())
            << c.name;
        const Bytes want = cau2wavPcm(tmp / "s.cau", tmp / "back.wav");
        const Bytes got = decoded(tmp / "s.cau");
        // The byte length of the decoded PCM must equal the header's sampleCount field.
        EXPECT_EQ(got.size(), pw::decodeCauHeader(fx::readFile(tmp / "s.cau").data()).sampleCount)
            << c.name << ": the decoded length the header gives";
        EXPECT_TRUE(got == want) << c.name;
    }
}

// A mono IMA ADPCM block that climbs past the top: the game's decoder
// stores the +32768 it clamps to as -32768, where others stop at +32767.
TEST(DecodeCauSound, ClimbsPastTheTopAsTheGameDoes) {
    // 88 is the last index of the standard IMA step table, so the first nibble already uses the
    // largest step.
    Bytes block = {0x00, 0x7D, 88, 0};  // 32000, step index 88
    // 1024 bytes of 0x77 after the 4-byte header give 2048 nibbles of 7, so the block holds 1 +
    // 2048 = 2049 frames.
    block.resize(1028, 0x77);           // the largest upward move, every nibble
    Bytes tail(100, 0);                 // a short block of silence after it
    Bytes data = block;
    data.insert(data.end(), tail.begin(), tail.end());
    fx::TempDir tmp;
    // 2050 frames: 2049 from the full block and one from the tail block, whose header sample is 0.
    fx::writeFile(tmp / "in.wav", fx::imaWav(data, 2049 + 1, 1028, 1));
    ASSERT_TRUE(pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "s.cau").string()).written());
    const Bytes got = decoded(tmp / "s.cau");
    const Bytes other = cau2wavPcm(tmp / "s.cau", tmp / "back.wav");
    ASSERT_EQ(got.size(), 2050u * 2);
    auto at = [](const Bytes& b, size_t i) {
        return static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    };
    EXPECT_EQ(at(got, 0), 32000);
    // 32000 plus the top step overshoots. The game's decoder gives -32768 and still gives it at
    // sample 2048, while the WAV reader stops at 32767.
    EXPECT_EQ(at(got, 1), -32768);
    EXPECT_EQ(at(got, 2048), -32768);
    EXPECT_EQ(at(other, 1), 32767);
    EXPECT_EQ(at(got, 2049), 0) << "the short block's first sample";
}

TEST(DecodeCauSound, RefusesWhatTheGameWouldNotPlay) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "in.wav", fx::pcmWav(fx::pattern(64), 1));
    ASSERT_TRUE(pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "s.cau").string()).written());
    Bytes cau = fx::readFile(tmp / "s.cau");
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"codec 2", pw::cau::kOffCodec, 2},
        {"3 channels", pw::cau::kOffChannels, 3},
        {"not WBOR", 0, 'X'},
    };
    for (const Case& c : cases) {
        // Each case changes one byte of a fresh copy, so only that field can make it unplayable.
        Bytes bad = cau;
        bad[c.offset] = c.value;
        pw::MemorySource src(bad.data(), bad.size());
        EXPECT_FALSE(pw::decodeCauSound(src).ok()) << c.name;
    }
    // A 40-byte view ends before the sample data the header declares.
    pw::MemorySource cut(cau.data(), 40);  // data past the end
    EXPECT_FALSE(pw::decodeCauSound(cut).ok());
}

}  // namespace
