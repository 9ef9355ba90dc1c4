// One sound at a time through the system's wave output. The device plays
// from the player's own copy of the samples, on the system's thread, so the
// window only asks how far it has got.
#pragma once

#include <windows.h>
// Needs windows.h before it.
#include <mmsystem.h>

#include <string>
#include <vector>

#include "sound_decode.h"

namespace pw {

class SoundPlayer {
public:
    SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;
    ~SoundPlayer() { stop(); }

    // Starts `sound` from its beginning, stopping any other first. Why it
    // cannot play (no sound device, a format the device refuses); "" when it
    // plays.
    std::wstring play(const DecodedSound& sound);
    void stop();
    // False once the sound has played to its end, or was stopped.
    bool playing() const;
    // Seconds played so far.
    double seconds() const;

private:
    HWAVEOUT out_ = nullptr;
    WAVEHDR header_{};
    std::vector<uint8_t> pcm_;
    uint32_t bytesPerSecond_ = 0;
};

}  // namespace pw
