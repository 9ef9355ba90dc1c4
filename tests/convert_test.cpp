/*
 * Checks the WAV-to-CAU conversions end to end through real files in a scratch folder:
 * convertWavToCau for one input and output path, convertSingleWav for a file converted beside
 * itself with an optional caption, and convertWavDirectory for a whole folder with progress ticks.
 * Each test builds its WAV bytes with the fx helpers and writes them to disk. It then reads back
 * the output, decodes the CAU header and compares fields and payload bytes. Most tests also list
 * the folder to show that no stray or temporary file was left.
 */
#include "convert.h"

#include <gtest/gtest.h>

#include "cau_format.h"
#include "fixtures.h"

using fx::Bytes;
using pw::WavKind;

namespace {

// Appends b to the copy of a taken by value and returns it, leaving the caller's a untouched.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A channel count of 258 (bytes 02 01), as some writers leave it: the game's
// converter reads the low byte, and the stereo block alignment agrees.
Bytes channelsHighByteSet(Bytes wav) {
    // Byte 23 is the high byte of the fmt chunk's channel field (RIFF 12 + chunk id and size 8 +
    // format tag 2 = byte 22), so 2 becomes 2 + 256 = 258.
    wav[23] = 1;
    return wav;
}

// Every case must come out the same under all three Unplayable modes: a 36-byte header followed by
// the WAV data bytes exactly as they were.
TEST(ConvertWavToCau, WritesHeaderThenTheDataUnchanged) {
    struct Case {
        const char* name;
        Bytes wav;
        Bytes data;
        uint8_t bits, channels, codec;
        uint32_t blockAlign, sampleCount;
    };
    // For PCM the expected sample count equals the data byte count; the IMA case expects 2049
    // frames × 2 channels × 2 = 8196, with codec 1 and the WAV's 2056 block alignment.
    const Case cases[] = {
        {"16-bit stereo pcm", fx::pcmWav(fx::pattern(400)), fx::pattern(400), 16, 2, 0, 0, 400},
        {"8-bit mono pcm", fx::pcmWav(fx::pattern(7), 1, 11025, 8), fx::pattern(7), 8, 1, 0, 0, 7},
        {"empty pcm", fx::pcmWav({}), {}, 16, 2, 0, 0, 0},
        {"ima 2056 stereo", fx::imaWav(fx::pattern(2056), 2049, 2056, 2), fx::pattern(2056), 16, 2,
         1, 2056, 2049 * 2 * 2},
        {"channel count 258", channelsHighByteSet(fx::pcmWav(fx::pattern(400))), fx::pattern(400),
         16, 2, 0, 0, 400},
    };
    // As the window program converts, as --exact does, and made game-ready.
    for (pw::Unplayable how :
         {pw::Unplayable::ProbeDecides, pw::Unplayable::Refuse, pw::Unplayable::MakeReady})
        for (const auto& c : cases) {
            fx::TempDir tmp;
            fx::writeFile(tmp / "in.wav", c.wav);
            pw::ConvertOptions options;
            options.unplayable = how;
            pw::ConvertResult r = pw::convertWavToCau((tmp / "in.wav").string(),
                                                      (tmp / "out.cau").string(), {}, options);
            ASSERT_TRUE(r.written()) << c.name << ": " << r.status.why;
            Bytes cau = fx::readFile(tmp / "out.cau");
            // 36 is the header with no caption, so any extra byte means something besides the data
            // was written.
            ASSERT_EQ(cau.size(), 36 + c.data.size()) << c.name;
            pw::CauHeader h = pw::decodeCauHeader(cau.data());
            EXPECT_EQ(h.headerSize, 36u) << c.name;
            EXPECT_EQ(h.bitsPerSample, c.bits) << c.name;
            EXPECT_EQ(h.channels, c.channels) << c.name;
            EXPECT_EQ(h.codec, c.codec) << c.name;
            EXPECT_EQ(h.blockAlign, c.blockAlign) << c.name;
            EXPECT_EQ(h.sampleCount, c.sampleCount) << c.name;
            EXPECT_EQ(h.captionOffset, 0u) << c.name;
            EXPECT_EQ(Bytes(cau.begin() + 36, cau.end()), c.data) << c.name;
            // Only the input and the output may remain, which shows the conversion left no
            // temporary file behind.
            EXPECT_EQ(tmp.names(), (std::vector<std::string>{"in.wav", "out.cau"})) << c.name;
        }
}

TEST(ConvertWavToCau, DataCutShortIsWhatTheHeaderSays) {
    fx::TempDir tmp;
    Bytes wav = fx::pcmWav(fx::pattern(100));
    // Bytes 40..43 are the data chunk's size field; 0xFFFFFFFF claims far more than the 100 bytes
    // that follow.
    wav[40] = wav[41] = wav[42] = wav[43] = 0xFF;  // a streamed file's data size
    fx::writeFile(tmp / "in.wav", wav);
    ASSERT_TRUE(
        pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "out.cau").string()).written());
    Bytes cau = fx::readFile(tmp / "out.cau");
    // The output holds only the bytes actually present: 36 + 100 = 136, and both size fields say
    // 100.
    EXPECT_EQ(cau.size(), 136u);
    EXPECT_EQ(pw::decodeCauHeader(cau.data()).dataSize, 100u);
    EXPECT_EQ(pw::decodeCauHeader(cau.data()).sampleCount, 100u);
}

TEST(ConvertWavToCau, RejectedOrUnreadableLeavesTheOldFile) {
    fx::TempDir tmp;
    std::filesystem::create_directory(tmp / "dir.wav");
    fx::writeFile(tmp / "bad.wav", fx::imaWav(fx::pattern(512), 1017, 512));
    fx::writeFile(tmp / "odd.wav", concat(fx::pcmWav({}), {}));
    Bytes odd = fx::pcmWav(fx::pattern(4));
    // Byte 16 is the fmt chunk size; it now claims 18 bytes while the body is still 16, which the
    // converter reports as Unsupported.
    odd[16] = 18;  // an 18-byte format chunk
    fx::writeFile(tmp / "odd.wav", odd);
    const std::tuple<const char*, WavKind, bool> cases[] = {
        {"bad.wav", WavKind::BadBlockAlign, false},
        {"odd.wav", WavKind::Unsupported, false},
        {"dir.wav", WavKind::Unsupported, true},
        {"absent.wav", WavKind::Unsupported, true},
    };
    for (const auto& [name, kind, unreadable] : cases) {
        fx::writeFile(tmp / "old.cau", fx::pattern(9));
        pw::ConvertResult r =
            pw::convertWavToCau((tmp / name).string(), (tmp / "old.cau").string());
        EXPECT_FALSE(r.written()) << name;
        EXPECT_EQ(r.kind, kind) << name;
        // A rejected format still reads as an ok status with nothing written; only a folder or a
        // missing path makes the status itself fail.
        EXPECT_EQ(!r.status.ok(), unreadable) << name;
        EXPECT_EQ(fx::readFile(tmp / "old.cau"), fx::pattern(9)) << name;
    }
    // absent.wav is never created and no output appears for any rejected input.
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"bad.wav", "dir.wav", "odd.wav", "old.cau"}));
}

TEST(ConvertWavToCau, ReplacesAnExistingFile) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "in.wav", fx::pcmWav(fx::pattern(8)));
    fx::writeFile(tmp / "out.cau", fx::pattern(1000));
    ASSERT_TRUE(
        pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "out.cau").string()).written());
    // The 1000-byte file is replaced completely: 36 + 8 = 44 bytes.
    EXPECT_EQ(fx::readFile(tmp / "out.cau").size(), 44u);
}

TEST(ConvertWavToCau, UnwritableTargetIsAFailureWithAReason) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "in.wav", fx::pcmWav(fx::pattern(8)));
    std::filesystem::create_directory(tmp / "out.cau");
    pw::ConvertResult r =
        pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "out.cau").string());
    EXPECT_FALSE(r.written());
    // The input was read and classified before the write failed, so kind is still Pcm and the
    // reason names the target path.
    EXPECT_EQ(r.kind, WavKind::Pcm);
    EXPECT_NE(r.status.why.find("out.cau"), std::string::npos) << r.status.why;
    // A target whose parent folders do not exist fails as well.
    r = pw::convertWavToCau((tmp / "in.wav").string(), (tmp / "no" / "such" / "out.cau").string());
    EXPECT_FALSE(r.written());
    EXPECT_FALSE(r.status.ok());
}

TEST(ConvertSingleWav, CaptionedFileLayout) {
    fx::TempDir tmp;
    const Bytes data = fx::pattern(10);
    fx::writeFile(tmp / "door.wav", fx::pcmWav(data));
    fx::writeFile(tmp / "captions.log", fx::pattern(3));  // a user's file of that name survives
    const std::string text = "Hi";
    pw::ConvertResult r = pw::convertSingleWav((tmp / "door.wav").string(), text, text.size());
    ASSERT_TRUE(r.written()) << r.status.why;
    Bytes cau = fx::readFile(tmp / "door.cau");
    // The caption block sits between the 36 fixed header bytes and the data, raising the header
    // size to 55 and the caption offset to 36.
    ASSERT_EQ(cau.size(), 55u + data.size());
    pw::CauHeader h = pw::decodeCauHeader(cau.data());
    EXPECT_EQ(h.headerSize, 55u);
    EXPECT_EQ(h.captionOffset, 36u);
    EXPECT_EQ(Bytes(cau.begin() + 36, cau.begin() + 55),
              (Bytes{0x0F, 0, 0, 0, 1, 0, 0, 0, 0x0A, 0, 0, 0, 'H', 'i', 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(cau.begin() + 55, cau.end()), data);
    EXPECT_EQ(fx::readFile(tmp / "captions.log"), fx::pattern(3));
    // The output is door.cau next to the input, and no caption file is added beside it.
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"captions.log", "door.cau", "door.wav"}));
}

TEST(ConvertSingleWav, LengthZeroMeansNoCaption) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "Door.WAV", fx::pcmWav(fx::pattern(10)));
    // The output name takes .cau even though the input ends in upper-case .WAV; a length of 0
    // drops the text, giving 36 + 10 = 46 bytes.
    ASSERT_TRUE(pw::convertSingleWav((tmp / "Door.WAV").string(), "ignored", 0).written());
    Bytes cau = fx::readFile(tmp / "Door.cau");
    EXPECT_EQ(cau.size(), 46u);
    EXPECT_EQ(pw::decodeCauHeader(cau.data()).captionOffset, 0u);
}

TEST(ConvertSingleWav, LoneLineFeedsAreCountedAsBreaks) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "a.wav", fx::pcmWav(fx::pattern(4)));
    const std::string text = "Hi\nYo";  // becomes Hi CR LF Yo
    ASSERT_TRUE(pw::convertSingleWav((tmp / "a.wav").string(), text, text.size()).written());
    Bytes cau = fx::readFile(tmp / "a.cau");
    // The line break changes the caption's stored length, so the header is 62 bytes instead of the
    // 55 that "Hi" alone gives.
    EXPECT_EQ(pw::decodeCauHeader(cau.data()).headerSize, 62u);
    EXPECT_EQ(cau.size(), 62u + 4);
}

TEST(ConvertWavDirectory, ConvertsSkipsAndNamesEachFile) {
    fx::TempDir tmp;
    Bytes odd = fx::pcmWav(fx::pattern(4));
    odd[16] = 18;
    fx::writeFile(tmp / "door.wav", fx::pcmWav(fx::pattern(10)));
    fx::writeFile(tmp / "bang.WAV", fx::imaWav(fx::pattern(1028), 2049));
    fx::writeFile(tmp / "odd.wav", odd);
    fx::writeFile(tmp / "doorwav", fx::pcmWav(fx::pattern(2)));
    fx::writeFile(tmp / "notes.txt", fx::pattern(2));
    fx::writeFile(tmp / "bang.cau", fx::pattern(99));  // replaced
    std::filesystem::create_directory(tmp / "sub.wav");

    std::vector<size_t> ticks;
    pw::DirConversionSummary s = pw::convertWavDirectory(
        tmp.dir(), [&](size_t done, size_t total) { ticks.push_back(done * 100 + total); });
    EXPECT_TRUE(s.listing.ok());
    // door.wav, bang.WAV and doorwav are converted (doorwav becomes doorcau, with no dot), odd.wav
    // is skipped and the folder sub.wav fails.
    EXPECT_EQ(s.converted(), 3u);
    EXPECT_EQ(s.skipped(), 1u);
    EXPECT_EQ(s.failed(), 1u);
    // One tick for each of the five names ending in wav, whatever their outcome; notes.txt gets
    // none.
    EXPECT_EQ(ticks.size(), 5u);
    EXPECT_EQ(tmp.names(),
              (std::vector<std::string>{"bang.WAV", "bang.cau", "door.cau", "door.wav", "doorcau",
                                        "doorwav", "notes.txt", "odd.wav", "sub.wav"}));
    EXPECT_EQ(pw::decodeCauHeader(fx::readFile(tmp / "door.cau").data()).headerSize, 36u);
    // The old 99-byte bang.cau is replaced by the 36-byte header plus the 1028 IMA data bytes.
    EXPECT_EQ(fx::readFile(tmp / "bang.cau").size(), 36u + 1028);
}

TEST(ConvertWavDirectory, EmptyOrMissingFolder) {
    fx::TempDir tmp;
    pw::DirConversionSummary s = pw::convertWavDirectory(tmp.dir());
    EXPECT_TRUE(s.listing.ok());
    EXPECT_TRUE(s.files.empty());
    // A folder that does not exist shows up as a failed listing.
    s = pw::convertWavDirectory(tmp.dir() + "nope/");
    EXPECT_FALSE(s.listing.ok());
}

}  // namespace
