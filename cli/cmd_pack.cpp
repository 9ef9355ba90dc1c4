#include "cmd_pack.h"

#include <filesystem>

#include "paths.h"
#include "platform.h"
#include "playability.h"
#include "sample_names.h"
#include "tpa_build.h"

namespace pwcli {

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
    if (placeholder.empty()) placeholder = pw::placeholderPathFor(pw::executablePath());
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
            console.result(pw::listingPathFor(dir, baseName));
            return kExitOk;
        case pw::BuildOutcome::Cancelled:
            console.error("tpa build was canceled . . . (" + r.reason + ")");
            return kExitFailed;
        case pw::BuildOutcome::Failed:
            break;
    }
    if (r.archiveReplaced)
        console.error("pack: " + dir + fileName + ": " + r.reason);
    else
        console.error("pack failed, nothing was changed: " + r.reason);
    return kExitFailed;
}

}  // namespace pwcli
