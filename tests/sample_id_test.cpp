/*
 * Checks the sample-ID hash and the built-in placeholder sound against fixed values. The ID is a
 * CRC-32 of the name with ASCII letters lowered and backslashes turned into slashes. The lookup
 * table is rebuilt bit by bit and compared. The placeholder's header is compared byte by byte, and
 * its samples are checked against the sine they should follow.
 */
#include "sample_id.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "placeholder.h"

namespace {

TEST(SampleId, KnownValues) {
    const std::pair<std::string, uint32_t> cases[] = {
        {"missing", 0xF0A07BD9u},
        {"Missing", 0xF0A07BD9u},
        {"MISSING", 0xF0A07BD9u},
        {"", 0u},
        {"a", 0xE8B7BE43u},  // standard CRC-32 of "a"
        // The game takes '\' as '/': both spellings of a path are one sound.
        {"sounds/door", 0x4981CA8Du},
        {"Sounds\\Door", 0x4981CA8Du},
        {"\\", 0x79D3D2D4u},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(pw::computeSampleId(name), id) << name;
    // "123456789" is the usual CRC-32 check input, and plain crc32 applies no folding.
    EXPECT_EQ(pw::crc32("123456789"), 0xCBF43926u);
}

TEST(SampleId, OnlyAsciiLettersAreFolded) {
    // 0xC9 and 0xE9 are É and é in code page 1252: they stay apart.
    EXPECT_NE(pw::computeSampleId("\xC9t\xC9"), pw::computeSampleId("\xE9t\xE9"));
    // Only T is lowered here, so the ID equals the plain CRC of the same bytes with t, both É
    // bytes kept.
    EXPECT_EQ(pw::computeSampleId("\xC9T\xC9"), pw::crc32("\xC9t\xC9"));
    EXPECT_EQ(pw::computeSampleId("[Door]_9"), pw::crc32("[door]_9"));
    // The letters' neighbours in ASCII stay as they are.
    const std::pair<char, char> edges[] = {{'@', '@'}, {'A', 'a'}, {'Z', 'z'}, {'[', '['},
                                           {'`', '`'}, {'a', 'a'}, {'z', 'z'}, {'{', '{'}};
    for (const auto& [in, out] : edges)
        EXPECT_EQ(pw::computeSampleId(std::string(1, in)), pw::crc32(std::string(1, out))) << in;
}

TEST(SampleId, TableMatchesTheBitwiseDefinition) {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Bit-at-a-time CRC-32: shift right, and xor in the reflected polynomial when the dropped
        // bit was 1; eight steps give entry n.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        ASSERT_EQ(pw::kCrcTable[n], c) << n;
    }
}

TEST(Placeholder, IsOneSecondOfTheTone) {
    const auto& img = pw::placeholderImage();
    // A 36-byte header plus 22050 frames of two 16-bit channels: 36 + 22050 × 2 × 2 = 88236.
    ASSERT_EQ(img.size(), 88236u);
    const uint8_t header[36] = {0x57, 0x42, 0x4F, 0x52, 0x6E, 0,    0, 0, 36,   0,    0, 0,
                                0,    0,    0,    0,    0x88, 0x58, 1, 0, 0x88, 0x58, 1, 0,
                                0x22, 0x56, 0,    0,    16,   2,    0, 0, 0,    0,    0, 0};
    EXPECT_TRUE(std::equal(header, header + 36, img.begin()));
    EXPECT_EQ(pw::computeSampleId("missing"), pw::kPlaceholderId);
    auto sample = [&](size_t i) {
        return static_cast<int16_t>(img[36 + 2 * i] | (img[37 + 2 * i] << 8));
    };
    EXPECT_EQ(sample(0), 0);
    EXPECT_GT(sample(2), 0);  // rising from zero
    for (size_t f = 0; f < 22050; ++f) {
        double exact = 16423.0 * std::sin(2 * std::numbers::pi * 1000.0 * f / 22050.0);
        // Each frame's first channel must be within 5 of the sine, and the two channels within 2
        // of each other.
        ASSERT_LE(std::abs(sample(2 * f) - exact), 5.0) << f;
        ASSERT_LE(std::abs(sample(2 * f) - sample(2 * f + 1)), 2) << f;
    }
}

}  // namespace
