// The level of a sound: its sample peak and its integrated loudness (EBU R128,
// through libebur128), and the gain that brings it to a peak, a loudness or
// by a plain amount. Samples are floats on the 16-bit scale (full scale is
// 32768), interleaved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "status.h"

namespace pw {

// What the level is brought to; Kind::None leaves it alone.
struct LevelTarget {
    enum class Kind { None, Peak, Loudness, Gain };
    Kind kind = Kind::None;
    double db = 0;  // dBFS for Peak, LUFS for Loudness, dB for Gain

    bool any() const { return kind != Kind::None; }
};

// Where --loudness puts the highest sample at most, so that the gain never
// clips and leaves room for IMA ADPCM's overshoot.
constexpr double kLoudnessPeakCeilingDb = -1.0;

struct Level {
    // dBFS of the highest sample; -infinity for silence.
    double peakDb = 0;
    // LUFS, integrated; -infinity when under 0.4 s of sound or all of it
    // below the gate.
    double loudness = 0;
};

// Measures a sound fed a piece at a time.
class LevelMeter {
public:
    LevelMeter(unsigned channels, uint32_t rate);
    ~LevelMeter();
    LevelMeter(const LevelMeter&) = delete;
    LevelMeter& operator=(const LevelMeter&) = delete;

    const Status& status() const { return status_; }
    void add(const float* frames, size_t count);
    Level result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    unsigned channels_;
    float peak_ = 0;
    Status status_;
};

Level measureLevel(const std::vector<float>& samples, unsigned channels, uint32_t rate);

struct LevelChange {
    Level before, after;
    double gainDb = 0;
    bool limited = false;  // peaks held at kLoudnessPeakCeilingDb
    // One line for a person: "loudness -31.2 LUFS, peak -9.5 dBFS; gain
    // +8.2 dB; now -23.0 LUFS, peak -1.3 dBFS".
    std::string describe() const;
};

// Scales `samples` to `target`. A silent sound, or one too short to have a
// loudness for Loudness, is left as it is, with a gain of 0.
LevelChange applyLevel(std::vector<float>& samples, unsigned channels, uint32_t rate,
                       const LevelTarget& target);

// "-23.0", "+4.5", "-inf".
std::string formatDb(double db);

}  // namespace pw
