/*
 * Implements the pack subcommand. runPack checks that DIR is a folder, resolves the archive path,
 * then lists the CAU files and sorts them without case. A folder holding a manifest goes to
 * packByManifest, which parses the manifest, refuses files it does not name, builds a model
 * archive and writes it. Any other folder goes through placeholderFile and inputsRefused and is
 * written by buildTpaArchiveTo. Both paths hand any outcome but Built to buildFailed; otherwise
 * they print the archive path with counts, then the listing path.
 */
#include "cmd_pack.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <set>

#include "archive.h"
#include "archive_names.h"
#include "byte_source.h"
#include "file_io.h"
#include "file_kind.h"
#include "install_layout.h"
#include "manifest.h"
#include "not_converted.h"
#include "paths.h"
#include "placeholder.h"
#include "platform.h"
#include "playability.h"
#include "printable.h"
#include "sample_names.h"
#include "text.h"
#include "tpa_build.h"

namespace pwcli {

namespace {
// Where the archive goes: DIR/NAME, or -o PATH (a file, or a folder for NAME).
bool archivePathFor(const PackOptions& opt, const std::string& dir, const Console& console,
                    std::string& path) {
    // A NAME with a folder part is refused: for sub/x.tpa, fileNameOf gives x.tpa, which differs,
    // so the message suggests -o sub/x.tpa instead.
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
    // -o counts as a folder when it ends in a separator (no file name) or names an existing
    // directory. So: no -o needs NAME and gives DIR/NAME; -o FOLDER needs NAME and gives
    // FOLDER/NAME; -o FILE without NAME gives FILE; -o FILE with NAME is refused.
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
    // The separator is added so that -o out with NAME x.tpa gives out/x.tpa and not outx.tpa.
    path = folder ? pw::withTrailingSeparator(opt.out) + opt.name : opt.out;
    return true;
}

// Every file must be a CAU file with an id of its own and a name the game
// can hash; all are named at once so that one run shows everything to mend.
// Without a shared id, the build checks the files from what it reads to copy
// them, so this reads nothing.
bool inputsRefused(const std::string& dir, const std::vector<std::string>& names,
                   const Console& console) {
    bool refused = false;
    for (const std::string& name : names) {
        // Drops the four-character extension: door.cau gives the sample name door.
        const std::string sample = name.substr(0, name.size() - 4);
        warnUnshowableCaption("pack", dir + name, console);
        // A name that idOfIdName reads as an id already has its id, so the sample-name check and
        // the non-ASCII warning are skipped for it.
        if (pw::idOfIdName(sample)) continue;
        if (pw::Status s = pw::checkSampleName(sample); !s.ok()) {
            console.error("pack: " + dir + pw::printable(pw::nameForMessage(name)) + ": " + s.why +
                          "; rename the file");
            refused = true;
        } else {
            warnNonAsciiName("pack", sample, console);
        }
    }
    bool clash = false;
    pw::IdClaims claims;
    (void)claims.claim(pw::kPlaceholderId, "missing (the placeholder)");
    // Every name is claimed even after a clash, so that one run reports every clash.
    for (const std::string& name : names)
        if (pw::Status s = claims.claim(pw::sampleIdOfName(name.substr(0, name.size() - 4)), name);
            !s.ok()) {
            console.error("pack: " + s.why + ". Rename one of them.");
            refused = clash = true;
        }
    // A clash stops the run before the build, which would otherwise check each file as it reads
    // it, so here each file is checked so that any non-CAU file is reported in the same run.
    if (clash)
        for (const std::string& name : names) {
            if (pw::Result<pw::CauFileHead> r = pw::checkCauFile(dir + name); !r.ok())
                console.error("pack: " + r.status.why);
        }
    if (refused) console.error("pack: nothing was written");
    return refused;
}

// The placeholder file whose first 36 bytes head the built-in sound: --placeholder,
// or missing.cau where the program finds it. Without one the built-in header
// gives the same bytes, so that is said only of a file that is there but
// cannot serve, or of a missing.cau whose header is not the built-in one.
std::string placeholderFile(const PackOptions& opt, const Console& console) {
    std::error_code ec;
    std::string placeholder = opt.placeholder;
    // Candidates are tried in order, and the first that exists is taken even if it later proves
    // unreadable.
    if (placeholder.empty())
        for (const std::string& p : pw::placeholderCandidates(pw::executablePath()))
            if (std::filesystem::exists(pw::fsPath(p), ec)) {
                placeholder = p;
                break;
            }
    // Empty means none was given or found; the built-in header is then used and nothing is said.
    if (placeholder.empty()) return placeholder;
    uint8_t head[pw::kCauHeaderSize] = {};
    pw::FileSource src;
    // Readable means a regular file that opens and gives all kCauHeaderSize bytes read at offset
    // 0.
    const bool readable = std::filesystem::is_regular_file(pw::fsPath(placeholder), ec) &&
                          src.open(placeholder).ok() && src.readAt(0, head, sizeof head);
    if (!readable) {
        console.warning(
            placeholder +
            " is unreadable or too short; the placeholder entry uses the built-in header");
    } else if (opt.placeholder.empty() &&
               !std::equal(head, head + sizeof head, pw::placeholderImage().begin())) {
        console.warning("the placeholder entry takes its header from " + placeholder +
                        ", which differs from the built-in one");
    }
    return placeholder;
}

// What a build that did not succeed says; always kExitFailed.
int buildFailed(const pw::BuildResult& r, const pw::PackTarget& target, const Console& console) {
    // Refusals come first, since they list each reason. A cancelled build had nothing to pack.
    // When archiveReplaced is set, the message names the archive path instead of saying that
    // nothing was changed.
    if (!r.refused.empty()) {
        for (const std::string& why : r.refused) console.error("pack: " + why);
        console.error("pack: nothing was written");
    } else if (r.outcome == pw::BuildOutcome::Cancelled) {
        console.error("pack: nothing to pack: " + r.why);
    } else if (r.archiveReplaced) {
        console.error("pack: " + target.archivePath + ": " + r.why);
    } else {
        console.error("pack failed, nothing was changed: " + r.why);
    }
    return kExitFailed;
}

// The folder packed by its manifest: every CAU file it names, each id with
// its floats, the sharing and the collision records as written there.
int packByManifest(const PackOptions& opt, const std::string& dir,
                   const std::vector<std::string>& names, const std::string& manifestPath,
                   const pw::PackTarget& target, const Console& console) {
    pw::Result<std::string> text = pw::readSmallFile(manifestPath, pw::kMaxManifestBytes);
    // A failed read carries its status into parsed, so one error path reports both a read failure
    // and a parse failure.
    pw::Result<pw::Manifest> parsed =
        text.ok() ? pw::parseManifest(text.value, manifestPath) : text.status;
    if (!parsed.ok()) {
        console.error("pack: " + parsed.status.why);
        console.error("pack: nothing was written");
        return kExitFailed;
    }
    const pw::Manifest& m = parsed.value;
    for (const std::string& w : m.warnings) console.warning(w);

    // A CAU file the manifest leaves out would silently go missing from the
    // archive. Letters compare without case, as the disk may.
    const std::vector<std::string> files = m.files();
    std::set<std::string> named;
    // Folded names let Door.CAU on disk match door.cau in the manifest.
    for (const std::string& f : files) named.insert(pw::foldedName(f));
    bool refused = false;
    for (const std::string& name : names)
        if (!named.count(pw::foldedName(name))) {
            console.error("pack: " + dir + pw::printable(name) + ": " + manifestPath +
                          " does not name it; add an id block for it there, or remove the file");
            refused = true;
        }
    pw::Archive model;
    if (!refused) {
        // Only when some placeholder id has no file of its own is a placeholder header file looked
        // for, so otherwise no warning about missing.cau appears.
        const bool builtin = std::any_of(m.ids.begin(), m.ids.end(), [](const pw::ManifestId& i) {
            return i.placeholder && i.file.empty();
        });
        pw::Result<pw::Archive> made =
            pw::manifestArchive(m, dir, builtin ? placeholderFile(opt, console) : "");
        if (!made.ok()) {
            console.error("pack: " + made.status.why);
            refused = true;
        }
        model = std::move(made.value);
    }
    if (refused) {
        console.error("pack: nothing was written");
        return kExitFailed;
    }
    pw::BuildResult r;
    {
        Progress progress(console, target.archivePath, "sounds");
        // std::ref hands over the Progress itself rather than a copy; the block ends the progress
        // display before the results are printed.
        r = pw::writePackedArchive(model, dir, files, target, std::ref(progress));
    }
    if (r.outcome != pw::BuildOutcome::Built) return buildFailed(r, target, console);
    // Ids and sounds are counted apart, since ids in a manifest may share one sound.
    console.result(target.archivePath + ": " + counted(r.packed, "id", "ids") + " on " +
                   counted(files.size(), "sound", "sounds") + ", " +
                   counted(model.collisions.size(), "collision record", "collision records") +
                   ", " + counted(r.archiveLength, "byte", "bytes") + ", by " + manifestPath);
    console.result(target.listingPath);
    return kExitOk;
}
}  // namespace

void setupPack(CLI::App& cmd, PackOptions& opt) {
    cmd.footer(
        "Writes the archive NAME and its listing (NAME less \".tpa\" + \"_SampleIDs.txt\")\n"
        "into DIR, or where -o says. Each CAU file's name less \".cau\" is its sample name;\n"
        "0x and eight hex digits (0x43B9FE3C.cau, as extract names an unknown sound) is\n"
        "that id. Files are taken in name order, letters compared without case, so a\n"
        "folder packs to the same bytes everywhere. A folder with a manifest.txt (as\n"
        "extract writes it) is packed by it. Nothing is written when a file is not a CAU\n"
        "file or two files would share a sample id, since the game keeps only one.\n\n"
        "  packwright pack sounds/ sounds.tpa         (sounds/sounds.tpa and its listing)\n"
        "  packwright pack sounds/ -o /mods/mod.tpa   (and /mods/mod_SampleIDs.txt)");
    cmd.add_option("DIR", opt.dir, "Folder of CAU files")->required();
    cmd.add_option("NAME", opt.name, "Archive file name, written into DIR");
    cmd.add_option("-o,--output", opt.out,
                   "Write the archive here instead (a path, or a folder for NAME)")
        ->type_name("PATH");
    cmd.add_option("--placeholder", opt.placeholder,
                   "CAU file whose first 36 bytes head the placeholder entry\n"
                   "(default: missing.cau beside this program or, installed,\n"
                   "in share/packwright under the install's prefix)")
        ->type_name("FILE");
}

int runPack(const PackOptions& opt, const Console& console) {
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    // The folder first: `pack demo.tpa folder` has the two swapped, and
    // advice about NAME would mislead.
    std::error_code ec;
    if (!std::filesystem::is_directory(pw::fsPath(opt.dir), ec)) {
        // sniffFileKind tells a recognised kind, such as an archive given first by mistake, from
        // any other file, so the message can say the arguments look swapped.
        const pw::FileKind kind = pw::sniffFileKind(opt.dir);
        if (!std::filesystem::exists(pw::fsPath(opt.dir), ec))
            console.error("pack: the folder " + opt.dir + " does not exist");
        else if (kind != pw::FileKind::Other)
            console.error("pack: " + opt.dir + " is " + std::string(pw::kindName(kind)) +
                          ", not a folder; the folder of CAU files comes first: pack DIR NAME");
        else
            console.error("pack: " + opt.dir + " is a file, not a folder of CAU files");
        return kExitFailed;
    }
    std::string archivePath;
    // A bad combination of NAME and -o is a usage fault, hence kExitUsage rather than kExitFailed.
    if (!archivePathFor(opt, dir, console, archivePath)) return kExitUsage;
    pw::Result<std::vector<std::string>> listed = pw::listCauFiles(dir);
    if (!listed.ok()) {
        console.error(listed.status.why);
        return kExitFailed;
    }
    std::vector<std::string>& names = listed.value;
    // Sorting without case makes the order, and so the bytes, the same on every system.
    pw::sortNamesFoldedUpper(names);

    // The listing follows the archive's own folder and base name, so -o /mods/mod.tpa puts it
    // beside that file in /mods.
    pw::PackTarget target{archivePath,
                          pw::listingPathFor(pw::dirOf(archivePath),
                                             pw::listingBaseNameOf(pw::fileNameOf(archivePath))),
                          true, true};
    // The command line packs archives of any size; add-on archives of a sound
    // or two are common.
    target.minFiles = 1;
    const std::string manifestPath = dir + std::string(pw::kManifestFileName);
    // A manifest takes precedence, and this path skips placeholderFile's lookup unless the
    // manifest needs a built-in placeholder, and skips inputsRefused altogether.
    if (std::filesystem::is_regular_file(pw::fsPath(manifestPath), ec))
        return packByManifest(opt, dir, names, manifestPath, target, console);

    // Looked up before inputsRefused, so any placeholder warning comes before the refusals.
    const std::string placeholder = placeholderFile(opt, console);
    if (inputsRefused(dir, names, console)) return kExitFailed;
    pw::BuildResult r;
    {
        Progress progress(console, target.archivePath, "sounds");
        r = pw::buildTpaArchiveTo(dir, names, target, placeholder, std::ref(progress));
    }
    if (r.outcome != pw::BuildOutcome::Built) return buildFailed(r, target, console);
    console.result(target.archivePath + ": " + counted(r.packed, "sound", "sounds") + ", " +
                   counted(r.archiveLength, "byte", "bytes"));
    console.result(target.listingPath);
    return kExitOk;
}

}  // namespace pwcli
