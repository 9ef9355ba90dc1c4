// What the game cannot use although the converter and the packer accept it:
// warnings for a person, never a reason to change the output.
#pragma once

#include <string>
#include <vector>

#include "convert.h"
#include "wav_probe.h"

namespace pw {

// For a WAV that converts (Pcm or ImaAdpcm): channels other than 1 or 2, bits
// other than 8 or 16, or a 16-byte format chunk whose tag is not PCM.
std::vector<std::string> playabilityWarnings(const WavProbe& probe);

// The rate in the game's range nearest to `rate`.
uint32_t nearestPlayableRate(uint32_t rate);
// For a rate the game plays silent: "convert it with --rate 44100 (or --rate
// 100000, the nearest rate the game plays)".
std::string rateFix(uint32_t rate);
// What --rate would do with a sound of `rate` and `frames`, for info.
std::string rateAdvice(uint32_t rate, uint32_t frames);

// For a conversion done (or previewed): the probe's warnings when the file was
// copied as it is, and a rate or length the game plays silent.
std::vector<std::string> convertedWarnings(const ConvertResult& result);

}  // namespace pw
