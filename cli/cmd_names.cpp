/*
 * Implements the names subcommand. setupNames declares the archive, the sources, the output, the
 * shortest run and the force flag. runNames opens the archive and refuses existing outputs before
 * the scan. It then collects the source files, scans them with pw::recoverNames under a progress
 * display, and writes the listing and, when materials were named, the materials list. Unreadable
 * sources are reported but do not stop the run; they only make it end with kExitFailed.
 */
#include "cmd_names.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <tuple>

#include "archive_names.h"
#include "file_io.h"
#include "name_recovery.h"
#include "name_scan.h"
#include "paths.h"
#include "platform.h"
#include "sample_names.h"

namespace pwcli {

namespace fs = std::filesystem;

namespace {
// The materials list beside the listing, named after the archive as the one
// that list reads beside it.
std::string materialsPathFor(const NamesOptions& opt, const std::string& listing) {
    // With no -o the path comes from the archive path alone. With -o it goes into the listing's
    // folder but keeps the archive's base name: -o out/guess.txt for sounds.tpa gives out/, then
    // the archive's base name, then kMaterialsSuffix.
    if (opt.out.empty()) return pw::companionMaterialsPath(opt.archive);
    return pw::dirOf(listing) + pw::listingBaseNameOf(pw::fileNameOf(opt.archive)) +
           std::string(pw::kMaterialsSuffix);
}

}  // namespace

void setupNames(CLI::App& cmd, NamesOptions& opt) {
    cmd.footer(
        "The game finds a sound by the id of a name spelled out in its level files and\n"
        "scripts. Each SOURCE (a file, or a folder with everything under it) is read as\n"
        "bytes; every run of printable characters at least --min long, and the paths,\n"
        "words and fields in it, are tried against the archive's ids. Matched names are\n"
        "written as the listing beside the archive (sounds.tpa -> sounds_SampleIDs.txt)\n"
        "unless -o, and the names of collision records' materials into\n"
        "sounds_Materials.txt; existing files are kept unless --force. An id found with\n"
        "several names takes the most frequent; a tie is left unnamed. Exit 1 when no\n"
        "name is found or a source cannot be read.\n\n"
        "  packwright names sounds.tpa levels/\n"
        "  packwright names sounds.tpa levels/ scripts/ -o sounds_guess.txt");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("SOURCE", opt.sources, "Files and folders to search for names")->required();
    cmd.add_option("-o,--output", opt.out, "Write the listing here")->type_name("LISTING");
    // CLI11 checks the range when it parses the arguments, so recoverNames never gets a shortest
    // run of zero; capture_default_str shows kDefaultMinRun in the help.
    cmd.add_option("--min", opt.minRun, "Shortest run of printable characters taken")
        ->type_name("N")
        ->check(CLI::Range(size_t{1}, pw::kMaxScannedName))
        ->capture_default_str();
    cmd.add_flag("--force", opt.force, "Replace an existing listing");
}

int runNames(const NamesOptions& opt, const Console& console) {
    pw::FileSource src;
    pw::Archive archive;
    if (!openArchive(opt.archive, src, archive, console)) return kExitFailed;
    // An empty result skips every check on the materials list below.
    const std::vector<uint32_t> materials = pw::keyMaterials(archive);

    // Refuse before the scan, which may take long, rather than after it.
    const std::string listing = opt.out.empty() ? pw::companionListingPath(opt.archive) : opt.out;
    std::error_code ec;
    // The error_code overload does not throw: on an error it gives false, so a path that cannot be
    // checked counts as absent and is left for the write to report.
    const bool listingExists = fs::exists(pw::fsPath(listing), ec);
    if (listingExists && !opt.force) {
        console.error(listing + ": exists, kept (--force replaces it, -o writes elsewhere)");
        return kExitFailed;
    }
    // Written only for an archive with collision records, so checked only then.
    const std::string materialsList = materialsPathFor(opt, listing);
    const bool materialsExist = !materials.empty() && fs::exists(pw::fsPath(materialsList), ec);
    if (materialsExist && !opt.force) {
        console.error(materialsList + ": exists, kept (--force replaces it, -o writes elsewhere)");
        return kExitFailed;
    }
    std::vector<std::string> errors;
    const std::vector<pw::NameSourceFile> files =
        pw::collectNameSources(opt.sources, opt.archive, errors);
    bool allRead = errors.empty();
    for (const std::string& e : errors) console.error(e);
    // Only an output that already exists, and was let through by --force, can be the archive or a
    // source, since a file not yet on disk cannot be the same file as either; writing it would
    // overwrite an input.
    for (const auto& [path, exists, what] :
         {std::tuple{listing, listingExists, "listing"},
          std::tuple{materialsList, materialsExist, "materials list"}}) {
        if (!exists) continue;
        if (pw::sameFile(path, opt.archive)) {
            console.error(path + ": is the archive; give the " + what + " another name");
            return kExitFailed;
        }
        for (const pw::NameSourceFile& f : files)
            if (pw::sameFile(path, f.path)) {
                console.error(path + ": is one of the sources; give the " + what + " another name");
                return kExitFailed;
            }
    }

    uint64_t total = 0;
    for (const pw::NameSourceFile& f : files) total += f.size;
    pw::RecoveredNames found;
    {
        constexpr unsigned kMiB = 20;
        Progress progress(console, "scanning", "MiB");
        // Rounds up to whole MiB: 1,572,864 bytes (1.5 MiB) plus 1,048,575, shifted right by 20,
        // gives 2, so a partial last MiB still counts toward the goal.
        const auto totalMiB = static_cast<size_t>((total + (uint64_t{1} << kMiB) - 1) >> kMiB);
        uint64_t done = 0;
        auto advanced = [&](uint64_t n) {
            done += n;
            // done is clamped to total, so the shown count cannot pass totalMiB if the scan
            // reports more bytes than were listed at collection; the shift truncates, so 1.5 MiB
            // done shows 1.
            progress(static_cast<size_t>(std::min(done, total) >> kMiB), totalMiB);
        };
        // Cleared so that the collection errors, already printed, are not printed again.
        errors.clear();
        found = pw::recoverNames(archive, files, opt.minRun, advanced, errors);
        for (const std::string& e : errors) console.error(e);
        if (!found.allRead) allRead = false;
    }
    const size_t named = found.named;
    const size_t materialsNamed = found.materialsNamed;
    const std::string& text = found.listing;
    const std::string& materialText = found.materials;
    console.result(opt.archive + ": " + found.summary());
    for (const std::string& line : found.details) console.result(line);

    bool ok = allRead;
    // With no names the listing is not written, yet the materials list below may still be, and the
    // run ends with kExitFailed.
    if (named == 0) {
        console.error(opt.archive + ": no entry's name was found in the sources; " + listing +
                      " not written");
        ok = false;
    } else if (pw::Status s = pw::writeWholeFile(listing, text); !s.ok()) {
        console.error(s.why);
        return kExitFailed;
    } else {
        console.result(listing);
    }
    if (materialsNamed > 0) {
        if (pw::Status s = pw::writeWholeFile(materialsList, materialText); !s.ok()) {
            console.error(s.why);
            return kExitFailed;
        }
        console.result(materialsList);
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace pwcli
