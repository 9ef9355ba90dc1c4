/*
 * Table-driven tests of the caption helpers: fitCaptionTimes gives each line a share of a sound's
 * length by its character count, scaleCaptionTimes rescales given line times to a new total, and
 * decodeCaptionFile turns a caption file's bytes into text. Times are in fifths of a second, so 5
 * is one second.
 */
#include "caption_text.h"

#include <gtest/gtest.h>

namespace {

// Rounding is done on the running total: 20 shared by three equal lines gives 6.67, 13.33 and 20,
// which round to 7, 13 and 20, so the lines get 7, 6 and 7. The one-second floor can push the sum
// past the total, as in 5 plus 20.
TEST(CaptionTimes, FitSharesTheSoundByCharacters) {
    struct Case {
        const char* name;
        std::vector<size_t> lengths;
        uint64_t total;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"in proportion, rounding carried", {1, 1, 1}, 20, {7, 6, 7}},
        {"empty lines share alike", {0, 0}, 20, {10, 10}},
        {"a second at least", {1, 99}, 20, {5, 20}},
        {"a silent sound still shows each line", {4}, 0, {5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::fitCaptionTimes(c.lengths, c.total), c.want) << c.name;
}

// Here too each sum equals the total unless a line's floor of one fifth overrides it, as with
// three lines in 2.
TEST(CaptionTimes, ScaleKeepsProportionsAndEndsWithTheSound) {
    struct Case {
        const char* name;
        std::vector<uint64_t> times;
        uint64_t total;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"doubled", {10, 14}, 48, {20, 28}},
        {"halved, rounding carried", {5, 5, 5}, 8, {3, 2, 3}},
        {"microseconds as well as fifths", {2000000, 2800000}, 24, {10, 14}},
        {"a line rounded to nothing keeps a fifth", {1, 1000}, 10, {1, 9}},
        {"all zero share alike", {0, 0}, 10, {5, 5}},
        {"more lines than fifths: one each", {3, 3, 3}, 2, {1, 1, 1}},
        {"a sound under a fifth", {7}, 0, {1}},
        {"no lines", {}, 20, {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> got = pw::scaleCaptionTimes(c.times, c.total);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(CaptionFiles, Utf16SurrogatesAndErrors) {
    // U+1F600 as a surrogate pair, then "!": four UTF-8 bytes and one.
    pw::Result<std::string> r =
        pw::decodeCaptionFile(std::string("\xFF\xFE\x3D\xD8\x00\xDE!\0", 8));
    ASSERT_TRUE(r.ok()) << r.status.why;
    EXPECT_EQ(r.value, "\xF0\x9F\x98\x80!");
    // The low surrogate comes with no high one before it.
    r = pw::decodeCaptionFile(std::string("\xFF\xFE\x00\xDE", 4));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.status.why.find("unpaired surrogate"), std::string::npos);
    // A lone CR is a final break too; text without a BOM passes unchanged.
    r = pw::decodeCaptionFile("\xE9t\xE9\r");
    ASSERT_TRUE(r.ok());
    // The lone 0xE9 bytes are not valid UTF-8, yet they come back as they were; only the final CR
    // is dropped.
    EXPECT_EQ(r.value, "\xE9t\xE9");
}

}  // namespace
