#include "cmd_dir2caus.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "convert.h"
#include "not_converted.h"
#include "option_groups.h"
#include "paths.h"
#include "platform.h"
#include "playability.h"

namespace pwcli {

void setupDir2Caus(CLI::App& cmd, Dir2CausOptions& opt) {
    cmd.footer(
        std::string("Every name ending in the letters wav (any case) becomes the same name ending\n"
                    "in cau beside it (door.wav -> door.cau, doorwav -> doorcau), without a\n"
                    "caption. Files the game cannot use are named with the reason; a summary line\n"
                    "ends the run.\n") +
        kGameReadyHelp +
        "With --adpcm every sound is stored as IMA ADPCM, a quarter of the size.\n\n"
        "  packwright dir2caus sounds/\n"
        "  packwright dir2caus --adpcm sounds/");
    cmd.add_option("DIR", opt.dir, "Folder of WAV files")->required();
    cmd.add_flag("--adpcm", opt.adpcm, "Store every sound as IMA ADPCM");
    addReadyFlags(cmd, opt.exact, opt.mono);
}

int runDir2Caus(const Dir2CausOptions& opt, const Console& console) {
    std::error_code ec;
    if (!std::filesystem::is_directory(pw::fsPath(opt.dir), ec)) {
        console.error(opt.dir + ": not a folder");
        return kExitFailed;
    }
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    pw::DirConversionSummary summary;
    {
        Progress progress(console, opt.dir, "files");
        summary = pw::convertWavDirectory(dir, std::ref(progress),
                                          convertOptions(opt.adpcm, opt.exact, opt.mono));
    }
    if (!summary.listing.ok()) {
        console.error(summary.listing.why);
        return kExitFailed;
    }
    for (const pw::DirFileResult& f : summary.files)
        if (!f.result.written()) reportNotConverted(console, dir + f.name, f.result);
    for (const pw::DirFileResult& f : summary.files)
        if (f.result.written()) reportChanges(console, dir + f.name, f.result);
    for (const pw::DirFileResult& f : summary.files)
        if (f.result.written())
            for (const std::string& w : pw::convertedWarnings(f.result))
                console.warning(dir + f.name + ": " + w);
    console.result(std::to_string(summary.converted()) + " converted, " +
                   std::to_string(summary.skipped()) + " skipped, " +
                   std::to_string(summary.failed()) + " failed");
    return summary.converted() == summary.files.size() ? kExitOk : kExitFailed;
}

}  // namespace pwcli
