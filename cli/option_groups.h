// Options and help that several subcommands' setups declare alike, so each
// is worded once.
#pragma once

#include <cstdint>
#include <optional>

#include "level.h"

namespace CLI {
class App;
}

namespace pwcli {

struct CaptionOptions;
struct VocalOptions;

// How a converted sound is resampled and levelled.
struct ShapeOptions {
    uint32_t rate = 0;  // 0 keeps the file's
    std::optional<double> peak, loudness, gain;

    pw::LevelTarget level() const;
};

// How WAV files are made game-ready; for wav2cau and dir2caus.
extern const char* const kGameReadyHelp;
// What the two floats of an identifier do in the game; for add and set.
extern const char* const kVocalHelp;

void addCaptionOptions(CLI::App& cmd, CaptionOptions& opt);
void addVocalOptions(CLI::App& cmd, VocalOptions& opt);
// --exact and --mono, which exclude each other.
void addReadyFlags(CLI::App& cmd, bool& exact, bool& mono);
// -j N, the processors IMA ADPCM encoding takes; 0 (not given) takes all.
void addJobsOption(CLI::App& cmd, unsigned& jobs);
// --rate, and --peak, --loudness and --gain, which exclude each other and
// --exact; after addReadyFlags.
void addShapeOptions(CLI::App& cmd, ShapeOptions& opt);
// What --rate and the level options do, for the help of each command that
// takes them.
extern const char* const kShapeHelp;

}  // namespace pwcli
