#include "playability.h"

#include "cau_reader.h"
#include "placeholder.h"
#include "sample_names.h"

namespace pw {

std::vector<std::string> playabilityWarnings(const WavProbe& p) {
    std::vector<std::string> out;
    if (p.kind != WavKind::Pcm && p.kind != WavKind::ImaAdpcm) return out;
    if (p.channels != 1 && p.channels != 2)
        out.push_back(std::to_string(p.channels) + " channels; the game plays 1 or 2");
    // IMA ADPCM always decodes to 16 bits; its WAV says 4.
    if (p.kind == WavKind::Pcm && p.bitsPerSample != 8 && p.bitsPerSample != 16)
        out.push_back(std::to_string(p.bitsPerSample) + " bits per sample; the game plays 8 or 16");
    if (p.fmtChunkSize == 16 && p.formatTag != kWavFormatPcm)
        out.push_back("format tag " + std::to_string(p.formatTag) +
                      " is not PCM (1); the game plays the data as PCM");
    return out;
}

std::vector<std::string> convertedWarnings(const ConvertResult& r) {
    // A file made game-ready has none of the probe's faults left.
    std::vector<std::string> out =
        r.changes.empty() ? playabilityWarnings(r.probe) : std::vector<std::string>{};
    for (const Problem& silent : silentSoundProblems(r.header.sampleRate, r.header.sampleCount))
        out.push_back(silent.message);
    return out;
}

}  // namespace pw
