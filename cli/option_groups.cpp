/*
 * Declares, through CLI11, the command-line options that several subcommands share, and the help
 * texts that explain them. Each add* function binds options to fields of a struct or bool owned by
 * the caller, so these must outlive parsing. Exclusions are declared here, so CLI11 rejects
 * conflicting combinations before a command runs. addShapeOptions looks up --exact, so
 * addReadyFlags must have run on the same command first. ShapeOptions::level folds the parsed
 * level options into one pw::LevelTarget.
 */
#include "option_groups.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <string>

#include "archive_edit.h"
#include "cmd_wav2cau.h"
#include "ima_stream.h"

namespace pwcli {

const char* const kGameReadyHelp =
    "The game plays 8- or 16-bit PCM, mono or stereo, and IMA ADPCM in blocks of\n"
    "1028 bytes (mono) or 2056 (stereo); such files are copied byte for byte. Other\n"
    "WAV files (deeper or float samples, more channels, other ADPCM blocks) are made\n"
    "game-ready, with one line on stderr saying what changed; --exact refuses them\n"
    "instead. `packwright info FILE.wav` tells what a file needs.\n";

const char* const kVocalHelp =
    "The game reads these two only from Effects.tpa, for dinosaur vocals: the volume\n"
    "is the vocal's level, the attenuation how fast it falls off: full level within\n"
    "3.0103 / attenuation metres. Attenuation below 0 or volume above 0 is refused.\n";

const char* const kShapeHelp =
    "--rate HZ resamples (libsoxr, very high quality): 22050 keeps an impact playable\n"
    "when the game pitches it up 4 times, and halves a 44100 Hz file. --exact\n"
    "refuses a file of another rate instead. --peak DB brings the highest sample to\n"
    "DB dBFS, --loudness LUFS the integrated loudness (EBU R128) to LUFS with peaks\n"
    "limited to -1 dBFS, --gain DB scales by DB; one line on stderr tells the level\n"
    "measured and the gain. `packwright loudness` measures sounds to match.\n";

pw::LevelTarget ShapeOptions::level() const {
    using Kind = pw::LevelTarget::Kind;
    // After parsing, at most one of these is set, since addShapeOptions makes them exclude each
    // other. The order peak, loudness, gain only decides for a struct filled by hand. None set
    // gives a default LevelTarget.
    if (peak) return {Kind::Peak, *peak};
    if (loudness) return {Kind::Loudness, *loudness};
    if (gain) return {Kind::Gain, *gain};
    return {};
}

void addCaptionOptions(CLI::App& cmd, CaptionOptions& opt) {
    auto* caption = cmd.add_option("--caption", opt.caption,
                                   "Caption text; line breaks may be CR LF, CR or LF");
    auto* captionFile = cmd.add_option("--caption-file", opt.captionFile,
                                       "Read the caption text from FILE (- reads stdin)")
                            ->type_name("FILE");
    // CLI11 rejects a command line that gives the caption both inline and from a file.
    caption->excludes(captionFile);
    cmd.add_flag("--ascii", opt.ascii,
                 "Replace typographic characters with ASCII and tabs with spaces");
    auto* times = cmd.add_option("--caption-times", opt.captionTimes,
                                 "Seconds each caption line is shown, one per line (stored\n"
                                 "in fifths of a second, rounded)")
                      ->type_name("T1,T2,...");
    auto* fit = cmd.add_flag("--caption-fit", opt.captionFit,
                             "Spread the lines over the sound's length by their\n"
                             "characters, at least 1 s each");
    // Explicit times and fitting to the sound's length are two ways to set the same durations, so
    // giving both is refused at parse time.
    times->excludes(fit);
}

void addVocalOptions(CLI::App& cmd, VocalOptions& opt) {
    // The value is kept as the text typed. No range check is declared here, unlike the level
    // options below.
    cmd.add_option_function<std::string>(
           "--attenuation", [&opt](const std::string& v) { opt.attenuation = v; },
           "The vocal's fall-off, dB per metre (>= 0, usual 1.0)")
        ->type_name("A");
    cmd.add_option_function<std::string>(
           "--volume", [&opt](const std::string& v) { opt.volume = v; },
           "The vocal's master volume, dB (<= 0, usual 0)")
        ->type_name("DB");
}

void addReadyFlags(CLI::App& cmd, bool& exact, bool& mono) {
    auto* exactFlag =
        cmd.add_flag("--exact", exact, "Refuse every file the game cannot play as it stands");
    // CLI11's excludes binds both ways, so --exact with --mono fails in either order.
    cmd.add_flag("--mono", mono, "Mix the sound down to one channel")->excludes(exactFlag);
}

// The range applies only when -j is given; otherwise `jobs` keeps the caller's value, 0 meaning
// all. The help shows imaEncodeThreads(0), the count all comes to on this machine.
void addJobsOption(CLI::App& cmd, unsigned& jobs) {
    // The same bytes on any number: each block is encoded on its own.
    cmd.add_option("-j,--jobs", jobs,
                   "Encode IMA ADPCM on at most N processors; the output is the\n"
                   "same on any number (default: all, " +
                       std::to_string(pw::imaEncodeThreads(0)) + " here)")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
}

namespace {
// A range check alone lets "nan" through, since it compares false both ways.
const CLI::Validator kFinite(
    [](std::string& text) {
        // strtod reads as much of a number as it can. "nan" and "inf" therefore fail here, while
        // text with no number reads as 0 and is left to the range check and CLI11's conversion.
        const double v = std::strtod(text.c_str(), nullptr);
        // An empty string is CLI11's signal that the value passed.
        return std::isfinite(v) ? std::string() : "a number is needed, not " + text;
    },
    "");
}  // namespace

void addShapeOptions(CLI::App& cmd, ShapeOptions& opt) {
    // get_option throws CLI::OptionNotFound when --exact was not added to `cmd` beforehand.
    CLI::Option* exact = cmd.get_option("--exact");
    // When --rate is not given, `rate` stays 0, which keeps the file's own rate.
    cmd.add_option("--rate", opt.rate, "Resample to HZ (100 to 100000; 22050 suits the game)")
        ->type_name("HZ")
        ->check(CLI::Range(100, 100000));
    // The callback runs only when the option is given, so an option left out stays an empty
    // optional and level() skips it.
    auto* peak = cmd.add_option_function<double>(
                        "--peak", [&opt](double v) { opt.peak = v; },
                        "Scale so that the highest sample is at DB dBFS (0 or less)")
                     ->type_name("DB")
                     ->check(kFinite & CLI::Range(-100.0, 0.0));
    auto* loudness = cmd.add_option_function<double>(
                            "--loudness", [&opt](double v) { opt.loudness = v; },
                            "Scale to an integrated loudness of LUFS, peaks limited")
                         ->type_name("LUFS")
                         ->check(kFinite & CLI::Range(-70.0, 0.0));
    auto* gain = cmd.add_option_function<double>(
                        "--gain", [&opt](double v) { opt.gain = v; }, "Scale by DB decibels")
                     ->type_name("DB")
                     ->check(kFinite & CLI::Range(-100.0, 100.0));
    // Each pair among the three level options, and each of them with --exact, is declared once.
    // For example, "--loudness -16 --gain 3" fails at parse time.
    peak->excludes(loudness)->excludes(gain)->excludes(exact);
    loudness->excludes(gain)->excludes(exact);
    gain->excludes(exact);
}

}  // namespace pwcli
