/*
 * Converts the sample rate of interleaved float frames through a libsoxr stream whose handle is
 * hidden in State. A failed creation is kept in status_, and process and flush then do nothing.
 * Callers pass each chunk to process and call flush once at the end; both append to the caller's
 * vector through run.
 */
#include "resample.h"

#include <soxr.h>

#include <cmath>

namespace pw {

struct Resampler::State {
    soxr_t soxr = nullptr;
};

uint64_t resampledFrames(uint64_t frames, uint32_t inRate, uint32_t outRate) {
    // A zero input rate returns the count unchanged instead of dividing by zero.
    if (inRate == 0) return frames;
    // Rounds to the nearest frame: 1000 frames from 44100 to 22050 Hz give (22050000 + 22050) /
    // 44100 = 500.
    return (frames * outRate + inRate / 2) / inRate;
}

Resampler::Resampler(uint32_t inRate, uint32_t outRate, unsigned channels)
    : state_(std::make_unique<State>()),
      channels_(channels),
      ratio_(static_cast<double>(outRate) / inRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    state_->soxr = soxr_create(inRate, outRate, channels, &error, &io, &quality, nullptr);
    if (error)
        status_ = Status::failure(std::string("the resampler refused the rates: ") + error,
                                  "resample-failed");
}

Resampler::~Resampler() { soxr_delete(state_->soxr); }

void Resampler::run(const float* in, size_t frames, std::vector<float>& out) {
    // Input given is taken whole; the output room is what the ratio promises
    // plus the filter's backlog, and the call repeats while it fills the room.
    size_t done = 0;
    for (;;) {
        // Room is the ratio's share of the unconsumed input plus 1024 frames for the filter's
        // backlog. When flushing, no input remains, so the room is 1024 frames.
        const size_t room = static_cast<size_t>(std::ceil((frames - done) * ratio_)) + 1024;
        const size_t start = out.size();
        out.resize(start + room * channels_);
        size_t used = 0, made = 0;
        soxr_process(state_->soxr, in ? in + done * channels_ : nullptr, in ? frames - done : 0,
                     &used, out.data() + start, room, &made);
        // Shrinks the vector to what soxr actually produced, so out holds only real frames.
        out.resize(start + made * channels_);
        done += used;
        // A completely filled room may mean more output is waiting, so the loop stops only when
        // room was left over and all input has been consumed.
        if (made < room && (in == nullptr || done == frames)) return;
    }
}

void Resampler::process(const float* in, size_t frames, std::vector<float>& out) {
    if (!status_.ok() || frames == 0) return;
    run(in, frames, out);
}

void Resampler::flush(std::vector<float>& out) {
    if (!status_.ok()) return;
    run(nullptr, 0, out);
}

}  // namespace pw
