// Options and help that several subcommands' setups declare alike, so each
// is worded once.
#pragma once

namespace CLI {
class App;
}

namespace pwcli {

struct CaptionOptions;
struct VocalOptions;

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

}  // namespace pwcli
