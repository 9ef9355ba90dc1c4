/*
 * Writes entries of a TPA archive out as CAU or WAV files into a folder, or one entry to standard
 * output. selectJobs turns the ENTRY arguments, or the whole archive, into identifier indices.
 * runExtract then names each file, falling back to the id form for unsafe or already used names,
 * and writes it unless the file is kept. When the whole archive is extracted, it also writes
 * manifest.txt, which names each sound's CAU file. The written, kept, renamed and failed counts
 * make up the summary line and decide the exit status.
 */
#include "cmd_extract.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "archive_names.h"
#include "file_io.h"
#include "manifest.h"
#include "paths.h"
#include "placeholder.h"
#include "platform.h"
#include "printable.h"
#include "sample_names.h"
#include "std_files.h"
#include "text.h"
#include "wav_writer.h"

namespace pwcli {

namespace {
// Both the standard-output path and the folder path go through here, passing a sound's offset and
// size the same way; the caller's buffer is reused from entry to entry.
pw::Status writeSound(pw::FileSource& src, const pw::ArchiveSound& sound, bool wav,
                      const std::string& target, std::vector<uint8_t>& buffer) {
    return pw::writeArchivedSound(src, sound.offset, sound.size, wav, target, buffer);
}

// One file to write: a sound, named after identifier `id`.
struct Job {
    // An index into the archive's ids list, not the sample id itself.
    size_t id = 0;
};

// The identifiers asked for, in index order: every one named or given by id;
// or, for the whole archive, the first identifier of each sound, leaving out
// the built-in placeholder unless --placeholder. False after a message for a
// name that no identifier answers to.
bool selectJobs(const ExtractOptions& opt, NamedArchive& archive, const Console& console,
                std::vector<Job>& jobs) {
    const pw::Archive& a = archive.archive;
    if (opt.entries.empty()) {
        // Several identifiers can share one sound. seen is set before the placeholder check, so a
        // sound whose first identifier is the skipped placeholder is left out entirely rather than
        // written under a later identifier.
        std::vector<bool> seen(a.sounds.size(), false);
        for (size_t i = 0; i < a.ids.size(); ++i) {
            const size_t s = a.ids[i].sound;
            if (seen[s]) continue;
            seen[s] = true;
            if (a.ids[i].id == pw::kPlaceholderId && !opt.placeholder &&
                pw::isBuiltinPlaceholder(archive.src, a, i))
                continue;
            jobs.push_back({i});
        }
        return true;
    }
    std::vector<bool> take(a.ids.size(), false);
    bool allFound = true;
    for (const std::string& arg : opt.entries) {
        // Names and hex ids both resolve to a sample id, and every identifier with that id is
        // marked.
        const pw::SampleId id = pw::sampleIdOfArgument(arg);
        bool found = false;
        for (size_t i = 0; i < a.ids.size(); ++i)
            if (a.ids[i].id == id) take[i] = found = true;
        if (!found) {
            console.error(opt.archive + ": no entry is named " + arg + " (sample id " +
                          pw::sampleIdHex(id) + ")");
            allFound = false;
        }
    }
    // Gathering into take first keeps index order and drops duplicates, so an entry named twice is
    // written once.
    for (size_t i = 0; i < a.ids.size(); ++i)
        if (take[i]) jobs.push_back({i});
    // Jobs for the names that were found are still filled in, but on false the caller writes
    // nothing.
    return allFound;
}
}  // namespace

void setupExtract(CLI::App& cmd, ExtractOptions& opt) {
    cmd.footer(
        "Each entry becomes NAME.cau in DIR (default: the current folder), named as list\n"
        "names it, or 0x and its sample id (0x43B9FE3C.cau) when its name is unknown,\n"
        "which pack and add turn back into that id. A name unsafe as a file name (a path,\n"
        "\"..\", one Windows cannot hold, a second that differs only in case) is written\n"
        "under its id with a warning. The built-in placeholder is left out unless\n"
        "--placeholder; existing files are kept unless --force. The whole archive comes\n"
        "with manifest.txt, by which pack makes it again. Names or ids given write only\n"
        "those; -o - writes the one asked for to standard output.\n\n"
        "  packwright extract sounds.tpa -o unpacked/\n"
        "  packwright extract sounds.tpa door 43B9FE3C -o unpacked/\n"
        "  packwright extract sounds.tpa door --wav -o - | play -t wav -");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("ENTRY", opt.entries, "Entries to write, by name or id (default: all)");
    cmd.add_option("-o,--output", opt.dir,
                   "Folder to write into, made when missing; - for standard output")
        ->type_name("DIR");
    cmd.add_option("--names", opt.names, "Names to match to the entries' ids")->type_name("FILE");
    cmd.add_flag("--force", opt.force, "Replace existing files");
    cmd.add_flag("--placeholder", opt.placeholder, "Write entry 0 too, as missing.cau");
    cmd.add_flag("--wav", opt.wav, "Write WAV files instead of CAU files");
}

int runExtract(const ExtractOptions& opt, const Console& console) {
    NamedArchive archive;
    if (!openNamedArchive(opt.archive, opt.names, console, archive)) return kExitFailed;
    pw::FileSource& src = archive.src;
    const pw::Archive& a = archive.archive;

    std::vector<Job> jobs;
    if (!selectJobs(opt, archive, console, jobs)) {
        console.error("extract: nothing was written");
        return kExitFailed;
    }
    if (opt.dir == "-") {
        // For example, naming two entries with different ids together with -o - selects two, and
        // the run stops with a usage error before writing anything.
        if (jobs.size() != 1) {
            console.error("extract: -o - writes one entry to standard output; " +
                          std::to_string(jobs.size()) +
                          " are selected (name one entry, by name or id)");
            return kExitUsage;
        }
        const size_t i = jobs[0].id;
        std::vector<uint8_t> buffer;
        const pw::Status s = writeThroughStdout([&](const std::string& path) {
            return writeSound(src, a.sounds[a.ids[i].sound], opt.wav, path, buffer);
        });
        if (!s.ok()) {
            console.error("entry " + std::to_string(i) + ": " + s.why);
            return kExitFailed;
        }
        return kExitOk;
    }

    std::error_code ec;
    // The creation error is kept only for the message; success is judged by is_directory, so an
    // existing folder passes even if creation reported an error.
    std::filesystem::create_directories(pw::fsPath(opt.dir), ec);
    if (std::error_code isDir; !std::filesystem::is_directory(pw::fsPath(opt.dir), isDir)) {
        console.error(opt.dir + ": not a folder and cannot be made one" +
                      (ec ? " (" + ec.message() + ")" : std::string()));
        return kExitFailed;
    }
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    const std::string extension = opt.wav ? ".wav" : ".cau";
    // A manifest of the whole archive names the CAU files; with --wav, those
    // the WAV files convert back to.
    const bool withManifest = opt.entries.empty();
    // Indexed by sound and filled as jobs are named. A sound not selected, such as the left-out
    // placeholder, keeps an empty string.
    std::vector<std::string> fileOfSound(a.sounds.size());

    size_t written = 0, kept = 0, renamed = 0, failed = 0;
    bool manifestKept = false;
    // Holds folded names, so two names that differ only in case count as one taken name.
    std::set<std::string> used;
    std::vector<uint8_t> buffer;
    // A name no disk can hold, or one an earlier entry took, gives way to the
    // entry's id form: every entry asked for is written, on every platform alike.
    auto idName = [&used](const pw::Identifier& d, size_t i) {
        std::string name = pw::sampleIdName(d.id);
        // When the id name is also taken, the entry index is appended: 0x43B9FE3C for entry 7
        // becomes 0x43B9FE3C_7.
        if (!used.insert(pw::foldedName(name)).second) {
            name += "_" + std::to_string(i);
            used.insert(pw::foldedName(name));
        }
        return name;
    };
    // May `target` be written? False after a message when it is the archive
    // itself or an existing file that --force does not replace; `counted`
    // adds it to the entries' counts.
    auto mayWrite = [&](const std::string& target, bool counted) {
        // The archive is open for reading, so writing over it is refused and counted as a failure.
        if (pw::sameFile(target, opt.archive)) {
            console.error(target + ": is the archive itself; not written");
            failed += counted;
            return false;
        }
        if (!opt.force && std::filesystem::exists(pw::fsPath(target), ec)) {
            // Keeping is what was asked for without --force, not a failure.
            console.note(target + ": exists, kept (--force replaces it)");
            kept += counted;
            // counted is false only for the manifest, so manifestKept records that an existing
            // manifest.txt was kept; the exit status then counts it as present.
            manifestKept = manifestKept || !counted;
            return false;
        }
        return true;
    };
    for (const Job& job : jobs) {
        const size_t i = job.id;
        const pw::Identifier& d = a.ids[i];
        const std::string who = "entry " + std::to_string(i);
        // An id name packs back to the same id.
        std::string name = a.nameOf(i);
        // An empty reason means the name can be used. The manifest check adds one more reason only
        // when a manifest is written.
        std::string why = pw::unsafeNameReason(name);
        if (why.empty() && withManifest && !pw::manifestHolds(name)) why = "it begins with a space";
        if (!why.empty()) {
            const std::string other = idName(d, i);
            console.warning(who + ": name \"" + pw::printable(pw::nameForMessage(name)) +
                            "\" cannot be a file name (" + why + "); written as " + other +
                            extension);
            name = other;
            ++renamed;
        } else if (!used.insert(pw::foldedName(name)).second) {
            const std::string other = idName(d, i);
            // Also when the names differ only in case: one file on such a disk.
            console.warning(who + ": " + pw::printable(pw::nameForMessage(name)) + extension +
                            " is taken by an earlier entry; written as " + other + extension);
            name = other;
            ++renamed;
        }
        // Set before the write check, so a kept or failed file is still named in the manifest. The
        // .cau form is recorded even with --wav.
        fileOfSound[d.sound] = name + ".cau";
        const std::string target = dir + name + extension;
        // With counted true, a refusal adds to kept or failed.
        if (!mayWrite(target, true)) continue;
        const pw::Status s = writeSound(src, a.sounds[d.sound], opt.wav, target, buffer);
        if (!s.ok()) {
            console.error(who + ": " + s.why);
            ++failed;
            continue;
        }
        ++written;
        console.result(target);
    }
    // With no manifest to write, manifestDone stays true and has no effect on the exit status.
    bool manifestDone = true;
    if (withManifest) {
        const std::string target = dir + std::string(pw::kManifestFileName);
        manifestDone = false;
        if (mayWrite(target, false)) {
            const std::string text =
                pw::writeManifest(a, fileOfSound, pw::loadMaterialNames(opt.archive));
            // Each step runs only if the one before it succeeded, and commit comes after the whole
            // text is written.
            pw::AtomicOutFile out;
            pw::Status s = out.open(target);
            if (s.ok()) s = out.write(text.data(), text.size());
            if (s.ok()) s = out.commit();
            if (s.ok()) {
                console.result(target);
                manifestDone = true;
            } else {
                console.error(target + ": " + s.why);
            }
        }
    }
    console.result(std::to_string(written) + " written, " + std::to_string(kept) + " kept, " +
                   std::to_string(renamed) + " renamed, " + std::to_string(failed) + " failed");
    // A second run finds every file there: nothing went wrong.
    const bool allThere = written + kept == jobs.size() && (manifestDone || manifestKept);
    // This line is printed only when nothing was written and every selected file was already
    // there.
    if (allThere && written == 0 && kept > 0)
        console.result("all " + counted(kept, "file is", "files are") +
                       " there already and kept; --force writes them again");
    return allThere ? kExitOk : kExitFailed;
}

}  // namespace pwcli
