/*
 * Builds warnings and --rate advice, for a person, about sounds the converter accepts but the game
 * may not play. playabilityWarnings checks a WAV probe. convertedWarnings combines those warnings,
 * but only when the file was copied unchanged, with the silent-sound problems of the result's
 * header. To a bad-rate problem it appends the advice from rateFix. rateAdvice describes what
 * resampling would do to a sound.
 */
#include "playability.h"

#include <algorithm>

#include "cau_reader.h"
#include "placeholder.h"
#include "sample_names.h"

namespace pw {

std::vector<std::string> playabilityWarnings(const WavProbe& p) {
    std::vector<std::string> out;
    // Only kinds that convert get warnings; any other probe gives an empty list.
    if (p.kind != WavKind::Pcm && p.kind != WavKind::ImaAdpcm) return out;
    if (p.channels != 1 && p.channels != 2)
        out.push_back(std::to_string(p.channels) + " channels; the game plays 1 or 2");
    // IMA ADPCM always decodes to 16 bits; its WAV says 4.
    if (p.kind == WavKind::Pcm && p.bitsPerSample != 8 && p.bitsPerSample != 16)
        out.push_back(std::to_string(p.bitsPerSample) + " bits per sample; the game plays 8 or 16");
    // Only a 16-byte fmt chunk is checked for its tag; longer fmt chunks pass here unflagged.
    if (p.fmtChunkSize == 16 && p.formatTag != kWavFormatPcm)
        out.push_back("format tag " + std::to_string(p.formatTag) +
                      " is not PCM (1); the game plays the data as PCM");
    return out;
}

// Rates outside the game's range snap to the nearer bound; rates inside are returned unchanged.
uint32_t nearestPlayableRate(uint32_t rate) { return std::clamp(rate, kMinPlayRate, kMaxPlayRate); }

std::string rateFix(uint32_t rate) {
    const uint32_t nearest = nearestPlayableRate(rate);
    return "convert it with --rate 44100 (or --rate " + std::to_string(nearest) +
           ", the nearest rate the game plays)";
}

std::string rateAdvice(uint32_t rate, uint32_t frames) {
    if (rate == 0) return "--rate cannot resample a sound without a rate";
    if (rate < kMinPlayRate || rate > kMaxPlayRate) return rateFix(rate);
    auto framesAt = [&](uint32_t to) {
        // Rounds to the nearest frame: 1000 frames at 48000 Hz going to 22050 give (22050000 +
        // 24000) / 48000 = 459.
        return std::to_string((uint64_t{frames} * to + rate / 2) / rate) + " frames";
    };
    if (rate > 22050)
        return "--rate 22050 makes it " + framesAt(22050) + " of 22050 Hz, " +
               std::to_string((22050 * 100 + rate / 2) / rate) +
               "% of the size; the game pitches impacts up to 4 times, past the 100000 Hz it "
               "plays above 25000 Hz";
    return "kept at " + std::to_string(rate) +
           " Hz; --rate HZ resamples it (--rate 44100 makes it " + framesAt(44100) + ")";
}

std::vector<std::string> convertedWarnings(const ConvertResult& r) {
    // A file made game-ready has none of the probe's faults left.
    std::vector<std::string> out =
        r.changes.empty() ? playabilityWarnings(r.probe) : std::vector<std::string>{};
    for (const Problem& silent : silentSoundProblems(r.header.sampleRate, r.header.sampleCount))
        out.push_back(silent.message +
                      (silent.code == "bad-rate" ? "; " + rateFix(r.header.sampleRate) : ""));
    return out;
}

}  // namespace pw
