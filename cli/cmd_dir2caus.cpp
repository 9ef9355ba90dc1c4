#include <filesystem>
#include <memory>

#include "commands.h"
#include "convert.h"
#include "paths.h"
#include "playability.h"

namespace pwcli {

void reportNotConverted(const Console& console, const std::string& name,
                        const pw::ConvertResult& r);

void setupDir2Caus(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<Dir2CausOptions>();
    CLI::App* cmd =
        app.add_subcommand("dir2caus", "Convert every WAV file of a folder into CAU sounds");
    cmd->footer(
        "Each CAU file is written beside its WAV, without a caption.\n"
        "Every name ending in the letters wav (any case) is taken; those letters become\n"
        "cau (door.wav -> door.cau, doorwav -> doorcau). Files the game cannot use are\n"
        "skipped and named with the reason; the run ends with a summary line.\n"
        "With --adpcm, PCM files are encoded as IMA ADPCM (a quarter of the size);\n"
        "IMA ADPCM files the game takes are copied as they are.\n\n"
        "  packwright dir2caus sounds/\n"
        "  packwright dir2caus --adpcm sounds/");
    cmd->add_option("DIR", opt->dir, "Folder of WAV files")->required();
    cmd->add_flag("--adpcm", opt->adpcm, "Encode PCM files as IMA ADPCM");
    cmd->callback([opt, &console, &exitCode] { exitCode = runDir2Caus(*opt, console); });
}

int runDir2Caus(const Dir2CausOptions& opt, const Console& console) {
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.dir, ec)) {
        console.error(opt.dir + ": not a folder");
        return kExitFailed;
    }
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    pw::AppState state;
    pw::DirConversionSummary summary;
    {
        Progress progress(console, "converting");
        summary = pw::convertWavDirectory(dir, state, std::ref(progress), {opt.adpcm});
    }
    if (!summary.listing.ok()) {
        console.error(summary.listing.error);
        return kExitFailed;
    }
    for (const pw::DirFileResult& f : summary.files)
        if (!f.result.written()) reportNotConverted(console, dir + f.name, f.result);
    for (const pw::DirFileResult& f : summary.files)
        if (f.result.written())
            for (const std::string& w : pw::playabilityWarnings(f.result.probe))
                console.warning(dir + f.name + ": " + w);
    console.result(std::to_string(summary.converted()) + " converted, " +
                   std::to_string(summary.skipped()) + " skipped, " +
                   std::to_string(summary.failed()) + " failed");
    return summary.converted() == summary.files.size() ? kExitOk : kExitFailed;
}

}  // namespace pwcli
