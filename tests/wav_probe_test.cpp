/*
 * Tests pw::probeWavBytes and pw::probeWav, which read a WAV's RIFF header and chunks into a
 * WavProbe. The probe holds a kind (Pcm, ImaAdpcm, BadBlockAlign or Unsupported), the format
 * fields, where the data starts and how long it is, and a refusal with a stable code and a text.
 * Files are built in memory with the fixture helpers, so each test sets every header byte. Some
 * tests patch fixed offsets of the canonical 44-byte PCM layout. The last two go through the disk,
 * where a failed read is reported in read.why and refused as read-failed.
 */
#include "wav_probe.h"

#include <gtest/gtest.h>

#include <tuple>

#include "fixtures.h"

using fx::Bytes;
using pw::WavKind;

namespace {

pw::WavProbe probe(const Bytes& b) { return pw::probeWavBytes(b.data(), b.size(), b.size()); }

// The fmt body comes from f, whose fields run in the order the cases below use: format tag,
// channels, sample rate, block alignment, bits per sample and the fmt chunk's size.
Bytes withFmt(const fx::Fmt& f, const Bytes& data = fx::pattern(8)) {
    Bytes chunks;
    fx::putChunk(chunks, "fmt ", fx::fmtBody(f));
    fx::putChunk(chunks, "data", data);
    return fx::riff(chunks);
}

struct KindCase {
    const char* name;
    Bytes file;
    WavKind kind;
    const char* code;  // the rejection's stable code; "" when it converts
};

TEST(WavProbe, ClassifiesByFormatChunkSizeAndBlockAlignment) {
    // A 16-byte fmt chunk is PCM whatever its tag or block alignment. IMA is kept only at block
    // alignments 1028 and 2056 (two channels), while 512 and 2048 get bad-block-align. Sizes 18, 0
    // and 40 are refused by size alone. Twelve bytes reach the RIFF id check, but ten do not.
    const KindCase cases[] = {
        {"pcm 16-byte fmt", fx::pcmWav(fx::pattern(400)), WavKind::Pcm, ""},
        {"16-byte fmt with float tag is still pcm", withFmt({3, 2, 22050, 8, 32, 16}), WavKind::Pcm,
         ""},
        {"16-byte fmt, any block alignment", withFmt({1, 1, 8000, 999, 8, 16}), WavKind::Pcm, ""},
        {"ima 1028", fx::imaWav(fx::pattern(1028), 2049, 1028), WavKind::ImaAdpcm, ""},
        {"ima 2056", fx::imaWav(fx::pattern(2056), 2049, 2056, 2), WavKind::ImaAdpcm, ""},
        {"ima 512", fx::imaWav(fx::pattern(512), 1017, 512), WavKind::BadBlockAlign,
         "bad-block-align"},
        {"ima 2048", fx::imaWav(fx::pattern(2048), 4089, 2048), WavKind::BadBlockAlign,
         "bad-block-align"},
        {"18-byte fmt", withFmt({1, 2, 22050, 4, 16, 18}), WavKind::Unsupported, "bad-fmt-size"},
        {"0-byte fmt", withFmt({1, 2, 22050, 4, 16, 0}), WavKind::Unsupported, "bad-fmt-size"},
        {"40-byte fmt", withFmt({0xFFFE, 2, 22050, 4, 16, 40}), WavKind::Unsupported,
         "bad-fmt-size"},
        {"no RIFF id", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         WavKind::Unsupported, "not-riff-wave"},
        {"empty file", Bytes{}, WavKind::Unsupported, "wav-too-short"},
        {"ten bytes", fx::pattern(10), WavKind::Unsupported, "wav-too-short"},
    };
    for (const auto& c : cases) {
        pw::WavProbe p = probe(c.file);
        EXPECT_EQ(p.kind, c.kind) << c.name;
        EXPECT_EQ(p.refusal.code, c.code) << c.name;
    }
}

TEST(WavProbe, CanonicalPcmValues) {
    Bytes file = fx::pcmWav(fx::pattern(400));
    // 444 is a 12-byte RIFF header, a 24-byte fmt chunk, an 8-byte data header and 400 data bytes,
    // hence the offset of 44.
    ASSERT_EQ(file.size(), 444u);
    pw::WavProbe p = probe(file);
    EXPECT_EQ(p.kind, WavKind::Pcm);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(p.sampleRate, 22050u);
    EXPECT_EQ(p.bitsPerSample, 16);
    EXPECT_EQ(p.dataSize, 400u);
    EXPECT_EQ(p.dataOffset, 44u);
}

TEST(WavProbe, CanonicalImaValues) {
    // The offset of 60 fits a 28-byte fmt chunk and a 12-byte fact chunk between the RIFF header
    // and the data header. A 1028-byte mono block gives 2048 nibble samples plus one in its
    // header: 2049.
    pw::WavProbe p = probe(fx::imaWav(fx::pattern(1028), 2049, 1028));
    EXPECT_EQ(p.kind, WavKind::ImaAdpcm);
    EXPECT_EQ(p.blockAlign, 1028);
    EXPECT_EQ(p.sampleCount, 2049u);
    EXPECT_EQ(p.dataSize, 1028u);
    EXPECT_EQ(p.dataOffset, 60u);
}

TEST(WavProbe, OnlyTheLowByteOfChannelsAndBitsCounts) {
    Bytes file = fx::pcmWav(fx::pattern(8));
    // Offsets 22 and 34 are the channel and bits fields; their high bytes must be ignored, so 258
    // reads as 2 and 272 as 16.
    file[22] = 0x02, file[23] = 0x01;  // channel count 258
    file[34] = 0x10, file[35] = 0x01;  // bits per sample 272
    pw::WavProbe p = probe(file);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(p.bitsPerSample, 16);
}

TEST(WavProbe, WalksPastOtherChunksToTheData) {
    Bytes chunks;
    fx::putChunk(chunks, "fmt ", fx::fmtBody({}));
    fx::putChunk(chunks, "LIST", fx::pattern(25));  // odd: a pad byte follows
    fx::putChunk(chunks, "JUNK", fx::pattern(4));
    fx::putChunk(chunks, "data", fx::pattern(100));
    Bytes file = fx::riff(chunks);
    // The probe must step over LIST's pad byte and over JUNK; data is last, so its offset is the
    // file size less 100.
    pw::WavProbe p = probe(file);
    EXPECT_EQ(p.kind, WavKind::Pcm);
    EXPECT_EQ(p.dataSize, 100u);
    EXPECT_EQ(p.dataOffset, file.size() - 100);
}

TEST(WavProbe, ImaWithoutFactCountsFramesFromBlocks) {
    Bytes chunks;
    // There is no fact chunk here, so the count has to come from the 2160 data bytes.
    fx::putChunk(chunks, "fmt ", fx::fmtBody({0x11, 1, 22050, 1028, 4, 20}));
    fx::putChunk(chunks, "data", fx::pattern(1028 * 2 + 104));
    pw::WavProbe p = probe(fx::riff(chunks));
    EXPECT_EQ(p.kind, WavKind::ImaAdpcm);
    // Two whole blocks of 2049 frames, then 100 bytes of nibbles after a 4-byte header.
    EXPECT_EQ(p.sampleCount, 2 * 2049u + 201u);
}

TEST(WavProbe, DataPastTheEndOfFileIsCutToWhatExists) {
    Bytes file = fx::pcmWav(fx::pattern(100));
    fx::Bytes streamed = file;
    // Bytes 40 to 43 are the data size field; the declared value is kept, but dataSize is cut to
    // the 100 bytes present.
    streamed[40] = streamed[41] = streamed[42] = streamed[43] = 0xFF;  // data size 0xFFFFFFFF
    pw::WavProbe p = probe(streamed);
    EXPECT_EQ(p.kind, WavKind::Pcm);
    EXPECT_EQ(p.declaredDataSize, 0xFFFFFFFFu);
    EXPECT_EQ(p.dataSize, 100u);
}

TEST(WavProbe, MissingChunksAreUnsupportedWithAReason) {
    Bytes noData, noFmt, cutFmt;
    fx::putChunk(noData, "fmt ", fx::fmtBody({}));
    fx::putChunk(noFmt, "data", fx::pattern(8));
    Bytes full = fx::pcmWav(fx::pattern(8));
    // These 30 bytes are the RIFF header, the fmt chunk's 8-byte header and 10 of its 16 body
    // bytes.
    cutFmt.assign(full.begin(), full.begin() + 30);  // ends inside the format chunk
    const std::tuple<const char*, const char*, Bytes> cases[] = {
        {"no data chunk", "no-data-chunk", fx::riff(noData)},
        {"no format chunk", "no-fmt-chunk", fx::riff(noFmt)},
        {"format chunk cut short", "fmt-cut-short", cutFmt},
    };
    for (const auto& [reason, code, file] : cases) {
        pw::WavProbe p = probe(file);
        EXPECT_EQ(p.kind, WavKind::Unsupported) << reason;
        // The text must equal the reason word for word.
        EXPECT_EQ(p.refusal.text(), reason);
        EXPECT_EQ(p.refusal.code, code) << reason;
    }
}

TEST(WavProbe, UnreadableFileSaysSoInsteadOfBlamingTheFormat) {
    fx::TempDir tmp;
    // A folder named like a WAV cannot be read as a file, so both paths must fail as reads that
    // name the path.
    std::filesystem::create_directory(tmp / "folder.wav");
    for (const auto& path : {tmp / "absent.wav", tmp / "folder.wav"}) {
        pw::WavProbe p = pw::probeWav(path.string());
        EXPECT_EQ(p.kind, WavKind::Unsupported);
        EXPECT_NE(p.read.why.find(path.string()), std::string::npos) << p.read.why;
        EXPECT_EQ(p.refusal.code, "read-failed");
    }
}

TEST(WavProbe, ReadsFromDisk) {
    fx::TempDir tmp;
    // Two-channel IMA read from disk must also report a successful read.
    fx::writeFile(tmp / "a.wav", fx::imaWav(fx::pattern(2056), 2049, 2056, 2));
    pw::WavProbe p = pw::probeWav((tmp / "a.wav").string());
    EXPECT_EQ(p.kind, WavKind::ImaAdpcm);
    EXPECT_EQ(p.channels, 2);
    EXPECT_TRUE(p.read.ok());
}

}  // namespace
