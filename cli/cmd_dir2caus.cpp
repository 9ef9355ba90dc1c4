/*
 * Converts every WAV-named file in a folder to a CAU file beside it through
 * pw::convertWavDirectory, then reports the outcome. Before each file is encoded, a callback sets
 * up that file's block progress and reads the captions of the CAU file about to be replaced. It
 * records their count and, with --keep-captions, copies their text and timing into that file's
 * plan. After the run, results are reported in passes: files not converted, then changes,
 * warnings, caption notes for CAU files that were really replaced, and a summary line.
 */
#include "cmd_dir2caus.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "cau_reader.h"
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
        "With --adpcm every sound is stored as IMA ADPCM, a quarter of the size.\n" + kShapeHelp +
        "\n"
        "A CAU file that is replaced and had a caption is named; --keep-captions\n"
        "carries its lines and their times over into the new one.\n\n"
        "  packwright dir2caus sounds/\n"
        "  packwright dir2caus --adpcm --keep-captions sounds/\n"
        "  packwright dir2caus --rate 22050 --peak -1 sounds/");
    cmd.add_option("DIR", opt.dir, "Folder of WAV files")->required();
    cmd.add_flag("--adpcm", opt.adpcm, "Store every sound as IMA ADPCM");
    addReadyFlags(cmd, opt.exact, opt.mono);
    addJobsOption(cmd, opt.jobs);
    addShapeOptions(cmd, opt.shape);
    cmd.add_flag("--keep-captions", opt.keepCaptions,
                 "Give each new CAU file the caption of the one it replaces");
}

namespace {
// The caption lines of the CAU file at `path`; none when there is no such
// file, or it cannot be read.
std::vector<pw::CaptionLine> captionsOf(const std::string& path) {
    // Every failure gives an empty list: no such path, not a regular file, an open error or an
    // unreadable CAU. The caller treats an empty list as nothing to record.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(pw::fsPath(path), ec)) return {};
    pw::FileSource src;
    if (!src.open(path).ok()) return {};
    pw::CauRead r = pw::readCau(src);
    return r.ok() ? std::move(r.info.captions) : std::vector<pw::CaptionLine>{};
}
}  // namespace

int runDir2Caus(const Dir2CausOptions& opt, const Console& console) {
    std::error_code ec;
    if (!std::filesystem::is_directory(pw::fsPath(opt.dir), ec)) {
        console.error(opt.dir + ": not a folder");
        return kExitFailed;
    }
    // The trailing separator lets names be joined by plain concatenation, as in dir + name below.
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    pw::DirConversionSummary summary;
    // The captioned CAU files about to be replaced, with their line counts.
    std::vector<std::pair<std::string, size_t>> captioned;
    {
        // Both progress objects live in this scope, so they are destroyed before any report below
        // is printed.
        Progress progress(console, opt.dir, "files");
        std::optional<Progress> inFile;  // a long file's blocks, while it is encoded
        auto eachFile = [&](const std::string& name, const std::string& cauPath,
                            pw::DirFilePlan& plan) {
            // The previous file's block progress is destroyed before this file's one is made.
            inFile.reset();
            inFile.emplace(console, dir + name, "blocks");
            // Only IMA ADPCM encoding is given the block progress. std::ref hands over a reference
            // to the object inside the optional, which lives until the next file resets it.
            if (plan.options.adpcm) plan.options.encodeProgress = std::ref(*inFile);
            const std::vector<pw::CaptionLine> lines = captionsOf(cauPath);
            if (lines.empty()) return;
            // Recorded even without --keep-captions, so that the warning after the run can say how
            // many lines were lost.
            captioned.emplace_back(cauPath, lines.size());
            if (!opt.keepCaptions) return;
            for (size_t i = 0; i < lines.size(); ++i) {
                // Lines are joined with CRLF, so "Hi" and "Bye" become "Hi\r\nBye". Each line's
                // tag is pushed in the same order, one per line.
                plan.caption += (i ? "\r\n" : "") + lines[i].text;
                plan.timing.fifths.push_back(lines[i].tag);
            }
        };
        summary = pw::convertWavDirectory(
            dir, std::ref(progress),
            convertOptions(opt.adpcm, opt.exact, opt.mono, opt.jobs, opt.shape), eachFile);
    }
    // A listing failure means the folder's files could not be gathered, so no per-file results are
    // reported.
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
    // Said after the run, of the files that really were replaced.
    for (const auto& [cauPath, lines] : captioned) {
        const std::string& path = cauPath;  // a lambda may not capture a binding
        const bool replaced = std::any_of(
            summary.files.begin(), summary.files.end(), [&](const pw::DirFileResult& f) {
                // A recorded path matches only a file that was written and whose CAU name, built
                // from the same folder prefix, equals it. A skipped or failed file leaves its
                // caption entry unmentioned.
                return f.result.written() && dir + pw::dirCauNameFor(f.name) == path;
            });
        if (!replaced) continue;
        if (opt.keepCaptions)
            console.note(cauPath + ": replaced; its " +
                         counted(lines, "caption line", "caption lines") + " carried over");
        else
            console.warning(cauPath + ": replaced by one without its " +
                            counted(lines, "caption line", "caption lines") +
                            " (--keep-captions carries them over)");
    }
    console.result(std::to_string(summary.converted()) + " converted, " +
                   std::to_string(summary.skipped()) + " skipped, " +
                   std::to_string(summary.failed()) + " failed");
    // Any skipped or failed file makes the run fail. A folder with no WAV-named files gives 0 == 0
    // and succeeds.
    return summary.converted() == summary.files.size() ? kExitOk : kExitFailed;
}

}  // namespace pwcli
