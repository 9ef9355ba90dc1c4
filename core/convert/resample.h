// Sample-rate conversion of interleaved float frames through libsoxr at its
// very-high-quality setting, streamed a chunk at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "status.h"

namespace pw {

// Frames a whole sound of `frames` at `inRate` has at `outRate`, rounded to
// the nearest: what the converted sound is cut or padded to.
uint64_t resampledFrames(uint64_t frames, uint32_t inRate, uint32_t outRate);

class Resampler {
public:
    Resampler(uint32_t inRate, uint32_t outRate, unsigned channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Why the resampler could not be made; empty when it works.
    const Status& status() const { return status_; }
    // Appends what `frames` more input frames give to `out`.
    void process(const float* in, size_t frames, std::vector<float>& out);
    // Appends what the filter still holds at the end of the input.
    void flush(std::vector<float>& out);

private:
    void run(const float* in, size_t frames, std::vector<float>& out);

    struct State;
    std::unique_ptr<State> state_;
    unsigned channels_;
    double ratio_;
    Status status_;
};

}  // namespace pw
