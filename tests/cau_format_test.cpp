/*
 * Checks the .cau header and caption block encoders against hand-written bytes. makeCauHeader
 * builds a header from a WAV probe, encodeCauHeader turns it into a fixed 36-byte image, and
 * decodeCauHeader reads it back. Caption text is first normalised so that every break is CR LF.
 * captionedHeaderSize then counts the lines and the header size H, and encodeCaptionBlock writes
 * bytes 36 up to H from that layout, so both calls must be given the same normalised text.
 */
#include "cau_format.h"
#include "convert.h"

#include <gtest/gtest.h>

#include "fixtures.h"

using fx::Bytes;

namespace {

// One second of 16-bit stereo at 22,050 Hz: 22,050 frames × 2 channels × 2 bytes = 88,200 bytes,
// shared by the golden and round-trip tests.
pw::WavProbe pcmProbe() {
    pw::WavProbe p;
    p.kind = pw::WavKind::Pcm;
    p.sampleRate = 22050;
    p.bitsPerSample = 16;
    p.channels = 2;
    p.dataSize = 88200;
    return p;
}

// For PCM the header stores no block size and counts samples as data bytes, so both size fields
// read 88,200.
TEST(CauHeader, PlainPcmGoldenBytes) {
    auto b = pw::encodeCauHeader(pw::makeCauHeader(pcmProbe()));
    const Bytes golden = {
        0x57, 0x42, 0x4F, 0x52, 0x6E, 0x00, 0x00, 0x00,  // magic "WBORn"
        0x24, 0x00, 0x00, 0x00,                          // headerSize 36
        0x00, 0x00, 0x00, 0x00,                          // blockAlign 0 for PCM
        0x88, 0x58, 0x01, 0x00,                          // dataSize 88,200
        0x88, 0x58, 0x01, 0x00,                          // sampleCount = dataSize (bytes)
        0x22, 0x56, 0x00, 0x00,                          // sampleRate 22,050
        0x10,                                            // bitsPerSample 16
        0x02,                                            // channels 2
        0x00,                                            // codec PCM
        0x00,                                            // reserved
        0x00, 0x00, 0x00, 0x00,                          // captionOffset 0: no caption
    };
    EXPECT_EQ(Bytes(b.begin(), b.end()), golden);
}

TEST(CauHeader, PlainImaGoldenBytes) {
    pw::WavProbe p;
    p.kind = pw::WavKind::ImaAdpcm;
    p.sampleRate = 22050;
    p.bitsPerSample = 4;  // the WAV's own value is not used
    p.channels = 1;
    p.blockAlign = 1028;
    p.dataSize = 1028;
    p.sampleCount = 2049;  // frames
    // The count of decoded 16-bit bytes comes from the frames: 2,049 frames × 1 channel × 2 bytes
    // = 4,098, while dataSize and blockAlign pass straight through from the probe.
    auto b = pw::encodeCauHeader(pw::makeCauHeader(p));
    const Bytes golden = {
        0x57, 0x42, 0x4F, 0x52, 0x6E, 0x00, 0x00, 0x00,  // magic
        0x24, 0x00, 0x00, 0x00,                          // headerSize 36
        0x04, 0x04, 0x00, 0x00,                          // blockAlign 1028
        0x04, 0x04, 0x00, 0x00,                          // dataSize 1028
        0x02, 0x10, 0x00, 0x00,                          // sampleCount 4,098 decoded bytes
        0x22, 0x56, 0x00, 0x00,                          // sampleRate 22,050
        0x10,                                            // bitsPerSample always 16
        0x01,                                            // channels 1
        0x01,                                            // codec IMA ADPCM
        0x00,                                            // reserved
        0x00, 0x00, 0x00, 0x00,                          // captionOffset 0
    };
    EXPECT_EQ(Bytes(b.begin(), b.end()), golden);
}

TEST(CauHeader, DecodeGivesBackTheFields) {
    // headerSize and captionOffset are given values other than the defaults (55 is the one-line
    // caption size), so a decoder that dropped them would fail; re-encoding the decoded header
    // compares every field at once.
    pw::CauHeader h = pw::makeCauHeader(pcmProbe());
    h.headerSize = 55;
    h.captionOffset = 36;
    auto b = pw::encodeCauHeader(h);
    pw::CauHeader back = pw::decodeCauHeader(b.data());
    EXPECT_EQ(pw::encodeCauHeader(back), b);
}

// One worked layout: the normalised text, the expected header size H and line count, and the exact
// caption block bytes.
struct CaptionCase {
    const char* name;
    std::string text;  // normalised
    uint32_t headerSize;
    uint32_t lineCount;
    Bytes block;  // bytes from offset 36 to H
};

TEST(CaptionBlock, WorkedExamples) {
    const CaptionCase cases[] = {
        {"one line",
         "Hi",
         55,
         1,
         {
             0x0F, 0x00, 0x00, 0x00,  // blockLength H - 40 = 15
             0x01, 0x00, 0x00, 0x00,  // lineCount 1
             0x0A, 0x00, 0x00, 0x00,  // first lineTag 10
             0x48, 0x69, 0x00,        // "Hi" and its terminator
             0x00, 0x00, 0x00, 0x00,  // end marker
         }},
        {"two lines",
         "Hi\r\nYo",
         62,
         2,
         {
             0x16, 0x00, 0x00, 0x00,  // blockLength 22
             0x02, 0x00, 0x00, 0x00,  // lineCount 2
             0x0A, 0x00, 0x00, 0x00,  // lineTag 10
             0x48, 0x69, 0x00,        // "Hi"
             0x0E, 0x00, 0x00, 0x00,  // lineTag 14
             0x59, 0x6F, 0x00,        // "Yo"
             0x00, 0x00, 0x00, 0x00,  // end marker
         }},
        {"trailing break gives an empty last line",
         "Hi\r\n",
         60,
         2,
         {
             0x14, 0x00, 0x00, 0x00,  // blockLength 20
             0x02, 0x00, 0x00, 0x00,  // lineCount 2
             0x0A, 0x00, 0x00, 0x00,  // lineTag 10
             0x48, 0x69, 0x00,        // "Hi"
             0x0E, 0x00, 0x00, 0x00,  // lineTag 14
             0x00,                    // empty line
             0x00, 0x00, 0x00, 0x00,  // end marker
         }},
        {"blank line in the middle",
         "A\r\n\r\nB",
         65,
         3,
         {
             0x19, 0x00, 0x00, 0x00,              // blockLength 25
             0x03, 0x00, 0x00, 0x00,              // lineCount 3
             0x0A, 0x00, 0x00, 0x00, 0x41, 0x00,  // "A"
             0x0E, 0x00, 0x00, 0x00, 0x00,        // empty line
             0x0E, 0x00, 0x00, 0x00, 0x42, 0x00,  // "B"
             0x00, 0x00, 0x00, 0x00,              // end marker
         }},
        {"high bytes pass unchanged",
         "\xE9\xFF",
         55,
         1,
         {
             0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
             0x0A, 0x00, 0x00, 0x00, 0xE9, 0xFF, 0x00,  // one byte each
             0x00, 0x00, 0x00, 0x00,
         }},
    };
    // For each case the layout's predicted H must equal 36 plus the bytes actually written, so the
    // counted size and the written block cannot disagree.
    for (const auto& c : cases) {
        pw::CaptionLayout layout = pw::captionedHeaderSize(c.text);
        EXPECT_EQ(layout.headerSize, c.headerSize) << c.name;
        EXPECT_EQ(layout.lineCount, c.lineCount) << c.name;
        Bytes block = pw::encodeCaptionBlock(c.text, layout);
        EXPECT_EQ(block, c.block) << c.name;
        EXPECT_EQ(block.size() + 36, c.headerSize) << c.name;
    }
}

// Worked: 8 bytes of length and count, 4 of tag, 25 + 1 of text and 4 of end marker make 42, and
// 36 + 42 = 78.
TEST(CaptionBlock, StatusTextAsCaption) {
    // The status text the window leaves in its box: 25 bytes, no break.
    EXPECT_EQ(pw::captionedHeaderSize("Cau export complete . .. ").headerSize, 78u);
}

// A lone LF and a lone CR each become CR LF; LF CR and CR CR LF each count as two breaks; a NUL
// byte is removed. Each result is then pushed through the layout and encoder.
TEST(CaptionBlock, NormalisationMakesEveryBreakCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb", "a\r\nb"},     {"a\nb", "a\r\nb"},         {"a\rb", "a\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"}, {"a\r\r\nb", "a\r\n\r\nb"}, {std::string("a\0b", 3), "ab"},
        {"\n", "\r\n"},
    };
    for (const auto& [in, want] : cases) {
        std::string text = pw::normalizeCaption(in);
        EXPECT_EQ(text, want);
        // The counted length always matches what is written.
        pw::CaptionLayout layout = pw::captionedHeaderSize(text);
        EXPECT_EQ(pw::encodeCaptionBlock(text, layout).size() + 36, layout.headerSize);
    }
}

}  // namespace
