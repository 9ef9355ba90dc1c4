/*
 * Measures the sample peak and the EBU R128 integrated loudness with libebur128, and scales a
 * sound to a peak, loudness or fixed-gain target. When a loudness target would lift peaks over
 * kLoudnessPeakCeilingDb, a smooth look-ahead limiter pulls them back. Samples are floats on the
 * 16-bit scale (full scale 32768), and every level is measured before and after the change.
 */
#include "level.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>

namespace pw {

namespace {

constexpr float kFullScale = 32768.0f;
constexpr size_t kMeterChunk = 4096;
// The limiter's gain follows the lowest need within this window either side
// of each frame, smoothed over the same span, so it starts early and never
// steps.
constexpr double kLimiterWindowSeconds = 0.002;

// Silence, with a ratio of 0, gives minus infinity, which later checks treat as nothing to level.
double toDb(double ratio) {
    return ratio > 0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

// Per-frame gains at most 1 that keep every frame's peak at or under
// `ceiling`, without steps: a sliding minimum over +-w frames, then a moving
// average over +-w/2. Each averaged frame sees only minima whose window holds
// it, so no gain ends above what its frame needs.
std::vector<float> limiterGains(const std::vector<float>& s, unsigned channels, float ceiling,
                                size_t w) {
    const size_t frames = s.size() / channels;
    std::vector<float> need(frames, 1.0f);
    for (size_t f = 0; f < frames; ++f) {
        float peak = 0;
        for (unsigned c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(s[f * channels + c]));
        if (peak > ceiling) need[f] = ceiling / peak;
    }
    std::vector<float> low(frames);
    // A monotonic deque: each new need removes any larger or equal need behind it. The front is
    // therefore the minimum of the frames seen that are still in the window.
    std::deque<size_t> window;  // indices of rising need, the front the lowest
    size_t next = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (; next < frames && next <= f + w; ++next) {
            while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
            window.push_back(next);
        }
        while (window.front() + w < f) window.pop_front();
        low[f] = need[window.front()];
    }
    const size_t h = w / 2;
    // Prefix sums give each moving average in constant time. Double keeps them precise over long
    // sounds.
    std::vector<double> sum(frames + 1, 0.0);
    for (size_t f = 0; f < frames; ++f) sum[f + 1] = sum[f] + low[f];
    std::vector<float> gains(frames);
    for (size_t f = 0; f < frames; ++f) {
        // Near the ends the span is shortened and the average divides by its real width. For
        // example, with w = 4, a peak twice the ceiling at frame 100 makes low 0.5 over frames 96
        // to 104. The average over frames 98 to 102 is then exactly 0.5.
        const size_t a = f >= h ? f - h : 0, b = std::min(frames, f + h + 1);
        gains[f] = static_cast<float>((sum[b] - sum[a]) / static_cast<double>(b - a));
    }
    return gains;
}

}  // namespace

// Keeps the libebur128 type out of the header.
struct LevelMeter::State {
    ebur128_state* meter = nullptr;
};

LevelMeter::LevelMeter(unsigned channels, uint32_t rate)
    : state_(std::make_unique<State>()), channels_(channels) {
    state_->meter = ebur128_init(channels, rate, EBUR128_MODE_I);
    // On failure the meter stays null. add still tracks the peak, and result gives a loudness of
    // minus infinity.
    if (!state_->meter)
        status_ = Status::failure("the loudness meter takes no " + std::to_string(channels) +
                                      " channels at " + std::to_string(rate) + " Hz",
                                  "meter-failed");
}

LevelMeter::~LevelMeter() {
    if (state_->meter) ebur128_destroy(&state_->meter);
}

void LevelMeter::add(const float* frames, size_t count) {
    for (size_t i = 0; i < count * channels_; ++i) peak_ = std::max(peak_, std::fabs(frames[i]));
    if (!state_->meter) return;
    // The meter takes full scale as 1.
    std::vector<float> unit(std::min(count, kMeterChunk) * channels_);
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, kMeterChunk);
        for (size_t i = 0; i < n * channels_; ++i)
            unit[i] = frames[done * channels_ + i] / kFullScale;
        ebur128_add_frames_float(state_->meter, unit.data(), n);
        done += n;
    }
}

Level LevelMeter::result() const {
    Level l;
    l.peakDb = toDb(peak_ / kFullScale);
    l.loudness = -std::numeric_limits<double>::infinity();
    double lufs = 0;
    // The loudness stays minus infinity when there is no meter, the call fails, or the value is
    // not finite.
    if (state_->meter && ebur128_loudness_global(state_->meter, &lufs) == EBUR128_SUCCESS &&
        std::isfinite(lufs))
        l.loudness = lufs;
    return l;
}

Level measureLevel(const std::vector<float>& samples, unsigned channels, uint32_t rate) {
    LevelMeter meter(channels, rate);
    // A fresh meter each call, so before and after are measured independently.
    meter.add(samples.data(), samples.size() / channels);
    return meter.result();
}

std::string formatDb(double db) {
    if (std::isinf(db)) return db < 0 ? "-inf" : "+inf";
    char buf[32];
    // The sign is always printed, so "+6.0" and "-1.0" line up.
    std::snprintf(buf, sizeof buf, "%+.1f", db);
    // "-0.0" reads as a level below zero.
    if (std::string(buf) == "-0.0") return "+0.0";
    return buf;
}

LevelChange applyLevel(std::vector<float>& samples, unsigned channels, uint32_t rate,
                       const LevelTarget& target) {
    LevelChange c;
    c.before = c.after = measureLevel(samples, channels, rate);
    switch (target.kind) {
        case LevelTarget::Kind::None:
            return c;
        case LevelTarget::Kind::Peak:
            // A silent sound has no finite peak or loudness, so it is returned unscaled with zero
            // gain.
            if (!std::isfinite(c.before.peakDb)) return c;
            // For example, a target of -1 with a peak at -7 gives +6 dB, about 1.995 times.
            c.gainDb = target.db - c.before.peakDb;
            break;
        case LevelTarget::Kind::Loudness:
            if (!std::isfinite(c.before.loudness)) return c;
            c.gainDb = target.db - c.before.loudness;
            break;
        case LevelTarget::Kind::Gain:
            c.gainDb = target.db;
            break;
    }
    const float gain = static_cast<float>(std::pow(10.0, c.gainDb / 20.0));
    for (float& s : samples) s *= gain;
    // Predicts the peak after the gain from the measured peak. Only a loudness target is limited;
    // Peak and Gain keep the gain as computed.
    if (target.kind == LevelTarget::Kind::Loudness &&
        c.before.peakDb + c.gainDb > kLoudnessPeakCeilingDb) {
        const float ceiling =
            kFullScale * static_cast<float>(std::pow(10.0, kLoudnessPeakCeilingDb / 20.0));
        const size_t w = std::max<size_t>(1, static_cast<size_t>(rate * kLimiterWindowSeconds));
        const std::vector<float> gains = limiterGains(samples, channels, ceiling, w);
        for (size_t f = 0; f < gains.size(); ++f)
            for (unsigned ch = 0; ch < channels; ++ch) samples[f * channels + ch] *= gains[f];
        c.limited = true;
    }
    c.after = measureLevel(samples, channels, rate);
    return c;
}

// Reads as "loudness -23.0 LUFS, peak -1.0 dBFS; gain +6.0 dB; now ...", with the limiter noted
// when it ran.
std::string LevelChange::describe() const {
    std::string s = "loudness " + formatDb(before.loudness) + " LUFS, peak " +
                    formatDb(before.peakDb) + " dBFS; gain " + formatDb(gainDb) + " dB";
    if (limited) s += ", peaks limited to " + formatDb(kLoudnessPeakCeilingDb) + " dBFS";
    s += "; now " + formatDb(after.loudness) + " LUFS, peak " + formatDb(after.peakDb) + " dBFS";
    return s;
}

}  // namespace pw
