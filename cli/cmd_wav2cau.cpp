#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "commands.h"
#include "convert.h"
#include "paths.h"
#include "playability.h"

namespace pwcli {

namespace {
bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
}  // namespace

// Shared by wav2cau and dir2caus: one line on stderr for a file that was not
// converted, saying why.
void reportNotConverted(const Console& console, const std::string& name,
                        const pw::ConvertResult& r) {
    if (!r.status.ok()) {
        console.error(name + ": not converted: " + r.status.error);
        return;
    }
    std::string line = name + ": " + pw::wavKindMessage(r.kind);
    if (!r.probe.reason.empty()) line += "\n  (" + r.probe.reason + ")";
    console.error(line);
}

void setupWav2Cau(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<Wav2CauOptions>();
    CLI::App* cmd = app.add_subcommand("wav2cau", "Convert WAV files into CAU sounds beside them");
    cmd->footer(
        "Accepted: uncompressed PCM, and IMA ADPCM with a block alignment of 1028 or 2056.\n"
        "door.wav becomes door.cau; an existing CAU file of that name is replaced.\n"
        "A caption is stored in the CAU file as lines of text, one per line break.\n"
        "With --adpcm, 8- or 16-bit PCM (mono or stereo) is encoded as IMA ADPCM in the\n"
        "game's block size, a quarter of the size; other inputs convert as without it.\n\n"
        "  packwright wav2cau door.wav\n"
        "  packwright wav2cau door.wav --caption-file door.txt -o mod/door1.cau\n"
        "  packwright wav2cau *.wav\n"
        "  packwright wav2cau --adpcm door.wav");
    cmd->add_option("WAV", opt->wavs, "WAV files to convert")->required();
    auto* caption = cmd->add_option("--caption", opt->caption,
                                    "Caption text; line breaks may be CR LF, CR or LF");
    auto* captionFile =
        cmd->add_option("--caption-file", opt->captionFile, "Read the caption text from FILE")
            ->type_name("FILE");
    caption->excludes(captionFile);
    cmd->add_option("-o,--output", opt->out, "Write the CAU file here (one WAV only)")
        ->type_name("OUT");
    cmd->add_flag("--adpcm", opt->adpcm,
                  "Encode 8- or 16-bit PCM as IMA ADPCM, a quarter of the size");
    cmd->callback([opt, &console, &exitCode] { exitCode = runWav2Cau(*opt, console); });
}

int runWav2Cau(const Wav2CauOptions& opt, const Console& console) {
    if (!opt.out.empty() && opt.wavs.size() != 1) {
        console.error("wav2cau: -o takes a single WAV file, not " +
                      std::to_string(opt.wavs.size()));
        return kExitUsage;
    }
    std::string caption = opt.caption;
    if (!opt.captionFile.empty() && !readWholeFile(opt.captionFile, caption)) {
        console.error(opt.captionFile + ": cannot read the caption file");
        return kExitFailed;
    }

    int exitCode = kExitOk;
    for (const std::string& wav : opt.wavs) {
        std::string target = opt.out.empty() ? pw::cauPathForWav(wav) : opt.out;
        pw::ConvertResult r = pw::convertWavToCau(wav, target, caption, {opt.adpcm});
        if (r.written()) {
            console.result(wav + " -> " + target);
            for (const std::string& w : pw::playabilityWarnings(r.probe))
                console.warning(wav + ": " + w);
        } else {
            reportNotConverted(console, wav, r);
            exitCode = kExitFailed;
        }
    }
    return exitCode;
}

}  // namespace pwcli
