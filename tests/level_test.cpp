// The limiter of --loudness: it holds every peak at the ceiling, acts only
// around the peaks, and moves its gain without steps.
#include "level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A quiet stereo tone with a loud click in the left channel every half second.
std::vector<float> tonesWithClicks(size_t frames, size_t clickEvery) {
    std::vector<float> s(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const float v = static_cast<float>(300.0 * std::sin(2 * kPi * 440 * f / kRate));
        s[2 * f] = s[2 * f + 1] = v;
        if (f % clickEvery == clickEvery / 2) s[2 * f] = 20000;
    }
    return s;
}

TEST(Limiter, HoldsPeaksAtTheCeilingAndLeavesTheRestAlone) {
    const size_t frames = 3 * kRate, clickEvery = kRate / 2;
    const std::vector<float> in = tonesWithClicks(frames, clickEvery);
    std::vector<float> out = in;
    const pw::LevelChange c =
        pw::applyLevel(out, 2, kRate, {pw::LevelTarget::Kind::Loudness, -12.0});
    ASSERT_TRUE(c.limited);
    const float ceiling = 32768.0f * static_cast<float>(std::pow(10.0, -1.0 / 20));
    const float gain = static_cast<float>(std::pow(10.0, c.gainDb / 20));
    // The gain that each frame got, from the channel that carries the tone.
    auto gainAt = [&](size_t f) {
        return std::fabs(in[2 * f + 1]) > 50 ? out[2 * f + 1] / in[2 * f + 1] : NAN;
    };
    float lastGain = gain;
    size_t lastFrame = 0;
    for (size_t f = 0; f < frames; ++f) {
        ASSERT_LE(std::fabs(out[2 * f]), ceiling * 1.0001f) << "frame " << f;
        ASSERT_LE(std::fabs(out[2 * f + 1]), ceiling * 1.0001f) << "frame " << f;
        const float g = gainAt(f);
        if (std::isnan(g)) continue;
        // Both channels of a frame take one gain, so the image holds.
        if (std::fabs(in[2 * f] - in[2 * f + 1]) < 1e-3f) {
            EXPECT_NEAR(out[2 * f], out[2 * f + 1], 1e-3f);
        }
        // Far from a click (10 ms), the full gain; near one, no step larger
        // than a few per cent a frame.
        const size_t pos = f % clickEvery, half = clickEvery / 2;
        const size_t fromClick = pos > half ? pos - half : half - pos;
        if (fromClick > kRate / 100) {
            EXPECT_NEAR(g, gain, gain * 1e-4f) << "frame " << f;
        }
        EXPECT_LT(std::fabs(g - lastGain) / static_cast<float>(f - lastFrame), gain * 0.05f)
            << "frame " << f;
        lastGain = g;
        lastFrame = f;
    }
}

TEST(Limiter, StaysOutOfTheWayWhenThePeaksFit) {
    std::vector<float> s = tonesWithClicks(kRate, kRate / 2);
    const pw::LevelChange c = pw::applyLevel(s, 2, kRate, {pw::LevelTarget::Kind::Loudness, -40.0});
    EXPECT_FALSE(c.limited);
    EXPECT_NEAR(c.after.loudness, -40.0, 0.01);
}

}  // namespace
