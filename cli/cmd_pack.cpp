#include "cmd_pack.h"

#include <filesystem>

#include "install_layout.h"
#include "paths.h"
#include "platform.h"
#include "playability.h"
#include "sample_names.h"
#include "tpa_build.h"
#include "tpa_edit.h"

namespace pwcli {

namespace {
// Where the archive goes: DIR/NAME, or -o PATH (a file, or a folder for NAME).
bool archivePathFor(const PackOptions& opt, const std::string& dir, const Console& console,
                    std::string& path) {
    if (!opt.name.empty() && pw::fileNameOf(opt.name) != opt.name) {
        const std::string file = pw::fileNameOf(opt.name);
        console.error("pack: NAME is a file name; the archive goes into DIR (" + dir +
                      (file.empty() ? "NAME" : file) + "). To write it elsewhere: -o " + opt.name);
        return false;
    }
    if (opt.out.empty()) {
        if (opt.name.empty()) {
            console.error("pack: give the archive's NAME, or -o PATH");
            return false;
        }
        path = dir + opt.name;
        return true;
    }
    std::error_code ec;
    const bool folder =
        pw::fileNameOf(opt.out).empty() || std::filesystem::is_directory(pw::fsPath(opt.out), ec);
    if (folder && opt.name.empty()) {
        console.error("pack: -o " + opt.out + " is a folder; give the archive's NAME too");
        return false;
    }
    if (!folder && !opt.name.empty()) {
        console.error("pack: give NAME or -o PATH, not both (or -o FOLDER with NAME)");
        return false;
    }
    path = folder ? pw::withTrailingSeparator(opt.out) + opt.name : opt.out;
    return true;
}

// Every file must be a CAU file with an id of its own; all are named at once
// so that one run shows everything to mend. Without a shared id, the build
// checks the files from what it reads to copy them, so this reads nothing.
bool inputsRefused(const std::string& dir, const std::vector<std::string>& names,
                   const Console& console) {
    bool refused = false;
    for (const pw::SampleIdClash& c : pw::sampleIdClashes(names)) {
        console.error("pack: " + c.first + " and " + c.second + " share sample id " +
                      pw::sampleIdHex(c.id) + "; the game keeps only one. Rename one of them.");
        refused = true;
    }
    if (!refused) return false;
    for (const std::string& name : names) {
        pw::CauHeaderBytes header;
        uint64_t size = 0;
        if (pw::Status s = pw::checkCauFile(dir + name, header, size); !s.ok()) {
            console.error("pack: " + s.error);
            refused = true;
        }
    }
    if (refused) console.error("pack: nothing was written");
    return refused;
}
}  // namespace

int runPack(const PackOptions& opt, const Console& console) {
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    std::string archivePath;
    if (!archivePathFor(opt, dir, console, archivePath)) return kExitUsage;
    std::error_code ec;
    if (!std::filesystem::is_directory(pw::fsPath(opt.dir), ec)) {
        console.error(opt.dir + ": not a folder");
        return kExitFailed;
    }
    std::string placeholder = opt.placeholder;
    std::string notFound;  // where missing.cau was looked for in vain
    if (placeholder.empty()) {
        const std::vector<std::string> places = pw::placeholderCandidates(pw::executablePath());
        for (const std::string& p : places) {
            if (std::filesystem::is_regular_file(pw::fsPath(p), ec)) {
                placeholder = p;
                break;
            }
            notFound += (notFound.empty() ? "" : " nor ") + p;
        }
    }
    if (placeholder.empty())
        console.warning("no " + notFound + "; the placeholder entry uses the built-in header");
    else if (!std::filesystem::is_regular_file(pw::fsPath(placeholder), ec) ||
             std::filesystem::file_size(pw::fsPath(placeholder), ec) < 36)
        console.warning(placeholder +
                        " is missing or too short; the placeholder entry uses the built-in header");

    pw::Status listed;
    std::vector<std::string> names = pw::listCauFiles(dir, listed);
    if (!listed.ok()) {
        console.error(listed.error);
        return kExitFailed;
    }
    pw::sortNamesFoldedUpper(names);
    if (inputsRefused(dir, names, console)) return kExitFailed;

    const pw::PackTarget target{
        archivePath,
        pw::listingPathFor(pw::dirOf(archivePath),
                           pw::listingBaseNameOf(pw::fileNameOf(archivePath))),
        true, true};
    pw::BuildResult r;
    {
        Progress progress(console, "packing");
        r = pw::buildTpaArchiveTo(dir, names, target, placeholder, std::ref(progress));
    }
    if (!r.refused.empty()) {
        for (const std::string& why : r.refused) console.error("pack: " + why);
        console.error("pack: nothing was written");
        return kExitFailed;
    }
    switch (r.outcome) {
        case pw::BuildOutcome::Built:
            console.result(target.archivePath + ": " + std::to_string(r.packed) + " sounds, " +
                           std::to_string(r.archiveLength) + " bytes");
            console.result(target.listingPath);
            return kExitOk;
        case pw::BuildOutcome::Cancelled:
            console.error("tpa build was canceled . . . (" + r.reason + ")");
            return kExitFailed;
        case pw::BuildOutcome::Failed:
            break;
    }
    if (r.archiveReplaced)
        console.error("pack: " + target.archivePath + ": " + r.reason);
    else
        console.error("pack failed, nothing was changed: " + r.reason);
    return kExitFailed;
}

}  // namespace pwcli
