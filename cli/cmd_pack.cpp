#include <filesystem>
#include <memory>

#include "commands.h"
#include "paths.h"
#include "platform.h"
#include "playability.h"
#include "sample_names.h"
#include "tpa_build.h"

namespace pwcli {

void setupPack(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<PackOptions>();
    CLI::App* cmd = app.add_subcommand("pack", "Pack the CAU files of a folder into a TPA archive");
    cmd->footer(
        "The archive and its listing are written into DIR.\n"
        "The archive starts with the built-in placeholder sound \"missing\"; each CAU\n"
        "file's name less \".cau\" is its in-game sample name. A listing NAME less its\n"
        "last four characters + \"_SampleIDs.txt\" is written beside the archive.\n"
        "Files are taken in name order (letters compared without case), so a folder\n"
        "packs to the same bytes everywhere. At least three CAU files are needed.\n\n"
        "  packwright pack sounds/ sounds.tpa   (sounds/sounds.tpa, sounds/sounds_SampleIDs.txt)");
    cmd->add_option("DIR", opt->dir, "Folder of CAU files")->required();
    cmd->add_option("NAME", opt->name, "Archive file name; only its last path part is used")
        ->required();
    cmd->add_option("--placeholder", opt->placeholder,
                    "CAU file whose first 36 bytes head the placeholder entry\n"
                    "(default: missing.cau beside this program)")
        ->type_name("FILE");
    cmd->callback([opt, &console, &exitCode] { exitCode = runPack(*opt, console); });
}

int runPack(const PackOptions& opt, const Console& console) {
    const std::string fileName = pw::fileNameOf(opt.name);
    if (fileName.empty()) {
        console.error("pack: NAME must end in a file name, not a folder: " + opt.name);
        return kExitUsage;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.dir, ec)) {
        console.error(opt.dir + ": not a folder");
        return kExitFailed;
    }
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    std::string placeholder = opt.placeholder;
    if (placeholder.empty()) placeholder = pw::dirOf(pw::executablePath()) + "missing.cau";
    if (!std::filesystem::is_regular_file(placeholder, ec) ||
        std::filesystem::file_size(placeholder, ec) < 36)
        console.warning(placeholder +
                        " is missing or too short; the placeholder entry uses the built-in header");

    pw::Status listed;
    std::vector<std::string> names = pw::listCauFiles(dir, listed);
    if (!listed.ok()) {
        console.error(listed.error);
        return kExitFailed;
    }
    pw::sortNamesFoldedUpper(names);
    for (const pw::SampleIdClash& c : pw::sampleIdClashes(names))
        console.warning(c.first + " and " + c.second + " share sample id " + pw::sampleIdHex(c.id) +
                        "; the game keeps only one");
    const std::string baseName = pw::tpaBaseNameOf(fileName);
    pw::BuildResult r;
    {
        Progress progress(console, "packing");
        r = pw::buildTpaArchiveFrom(dir, names, fileName, baseName, placeholder,
                                    std::ref(progress));
    }
    switch (r.outcome) {
        case pw::BuildOutcome::Built:
            console.result(dir + fileName + ": " + std::to_string(r.packed) + " sounds, " +
                           std::to_string(r.archiveLength) + " bytes");
            console.result(dir + baseName + "_SampleIDs.txt");
            return kExitOk;
        case pw::BuildOutcome::Cancelled:
            console.error("tpa build was canceled . . . (" + r.reason + ")");
            return kExitFailed;
        case pw::BuildOutcome::Failed:
            break;
    }
    console.error("pack failed, nothing was changed: " + r.reason);
    return kExitFailed;
}

}  // namespace pwcli
