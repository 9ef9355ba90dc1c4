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
#include "name_scan.h"
#include "paths.h"
#include "platform.h"
#include "sample_names.h"

namespace pwcli {

namespace fs = std::filesystem;

namespace {
struct SourceFile {
    std::string path;
    uint64_t size;
};

bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(pw::fsPath(a), pw::fsPath(b), ec);
}

// The files to scan: each SOURCE file, and the regular files under each SOURCE
// folder in name order. The archive is skipped: sound data holds no names.
// False when a SOURCE (or part of a folder) cannot be read.
bool collectSources(const NamesOptions& opt, const Console& console,
                    std::vector<SourceFile>& files) {
    bool ok = true;
    for (const std::string& source : opt.sources) {
        std::error_code ec;
        const fs::file_status st = fs::status(pw::fsPath(source), ec);
        if (!fs::exists(st)) {
            console.error(source + ": no such file or folder");
            ok = false;
            continue;
        }
        if (!fs::is_directory(st)) {
            // Whatever it is, InFile says why when it is not a regular file.
            files.push_back(
                {source, fs::is_regular_file(st) ? fs::file_size(pw::fsPath(source), ec) : 0});
            continue;
        }
        std::vector<SourceFile> found;
        fs::recursive_directory_iterator it(pw::fsPath(source), ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc)) continue;
            const std::string path = pw::fsPathText(it->path());
            if (samePath(path, opt.archive)) continue;
            found.push_back({path, it->file_size(fileEc)});
        }
        if (ec) {
            console.error(source + ": cannot be read to the end (" + ec.message() + ")");
            ok = false;
        }
        std::sort(found.begin(), found.end(),
                  [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
        files.insert(files.end(), found.begin(), found.end());
    }
    return ok;
}

// Scans one source file to its end; false, said on `console`, when it cannot
// be read to the end.
bool scanFile(const SourceFile& file, pw::NameScanner& scanner, std::vector<uint8_t>& buffer,
              const Console& console, const std::function<void(uint64_t)>& advanced) {
    pw::InFile in;
    if (pw::Status s = in.open(file.path); !s.ok()) {
        console.error(s.why);
        return false;
    }
    for (;;) {
        const size_t n = in.read(buffer.data(), buffer.size());
        scanner.feed(buffer.data(), n);
        advanced(n);
        if (n < buffer.size()) break;
    }
    scanner.endSource();
    if (in.failed()) {
        console.error(file.path + ": read failed part way; its remaining bytes were not scanned");
        return false;
    }
    return true;
}

// Sources are read in pieces small enough that each stays in the nearest
// caches, beside the scanner's own memory, from the read to the scan: with
// 256 KiB the scan ran a third slower.
constexpr size_t kScanBufferBytes = 32 << 10;
}  // namespace

namespace {
std::string countColumn(uint64_t count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10llu  ", static_cast<unsigned long long>(count));
    return buf;
}

// The materials of the collision keys, each once, in the order they are first
// keyed; a zero half is never looked up by the game.
std::vector<uint32_t> keyMaterials(const pw::Archive& a) {
    std::vector<uint32_t> out;
    for (const pw::CollisionRecord& r : a.collisions)
        for (uint32_t m : {r.lowMaterial(), r.highMaterial()})
            if (m != 0 && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

// The materials list beside the listing, named after the archive as the one
// that list reads beside it.
std::string materialsPathFor(const NamesOptions& opt, const std::string& listing) {
    if (opt.out.empty()) return pw::companionMaterialsPath(opt.archive);
    return pw::dirOf(listing) + pw::listingBaseNameOf(pw::fileNameOf(opt.archive)) +
           std::string(pw::kMaterialsSuffix);
}

// The engine's own name of material `m`, or "".
std::string engineMaterial(uint32_t m) {
    for (std::string_view n : pw::kEngineMaterials)
        if (pw::computeSampleId(n) == m) return std::string(n);
    return "";
}

pw::Status writeText(const std::string& path, const std::string& text) {
    pw::AtomicOutFile out;
    pw::Status s = out.open(path);
    if (s.ok()) s = out.write(text.data(), text.size());
    if (s.ok()) s = out.commit();
    return s;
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
    const std::vector<uint32_t> materials = keyMaterials(archive);

    // Refuse before the scan, which may take long, rather than after it.
    const std::string listing = opt.out.empty() ? pw::companionListingPath(opt.archive) : opt.out;
    std::error_code ec;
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
    std::vector<SourceFile> files;
    bool allRead = collectSources(opt, console, files);
    for (const auto& [path, exists, what] :
         {std::tuple{listing, listingExists, "listing"},
          std::tuple{materialsList, materialsExist, "materials list"}}) {
        if (!exists) continue;
        if (samePath(path, opt.archive)) {
            console.error(path + ": is the archive; give the " + what + " another name");
            return kExitFailed;
        }
        for (const SourceFile& f : files)
            if (samePath(path, f.path)) {
                console.error(path + ": is one of the sources; give the " + what + " another name");
                return kExitFailed;
            }
    }

    // The placeholder is always "missing"; listings have no line for it. The
    // scanner looks for the sample names and the materials at once.
    std::vector<size_t> entries;
    std::vector<pw::SampleId> ids;
    for (size_t i = 0; i < archive.ids.size(); ++i)
        if (archive.ids[i].id != pw::kPlaceholderId) {
            entries.push_back(i);
            ids.push_back(archive.ids[i].id);
        }
    ids.insert(ids.end(), materials.begin(), materials.end());
    pw::NameScanner scanner(ids, opt.minRun);
    uint64_t total = 0;
    for (const SourceFile& f : files) total += f.size;
    {
        constexpr unsigned kMiB = 20;
        Progress progress(console, "scanning", "MiB");
        const auto totalMiB = static_cast<size_t>((total + (uint64_t{1} << kMiB) - 1) >> kMiB);
        uint64_t done = 0;
        auto advanced = [&](uint64_t n) {
            done += n;
            progress(static_cast<size_t>(std::min(done, total) >> kMiB), totalMiB);
        };
        std::vector<uint8_t> buffer(kScanBufferBytes);
        for (const SourceFile& f : files)
            if (!scanFile(f, scanner, buffer, console, advanced)) allRead = false;
    }

    std::string text;
    size_t named = 0, unnamed = 0, ambiguous = 0;
    std::vector<std::string> details;
    auto detail = [&](const std::string& head, pw::SampleId id,
                      const std::vector<pw::NameCandidate>& c, const pw::NameChoice& choice) {
        details.push_back(
            head + "  " + pw::sampleIdHex(id) + "  " +
            (choice.kind == pw::NameChoice::Tie ? "tie, left unnamed" : "chose " + choice.name));
        for (const pw::NameCandidate& n : c) details.push_back(countColumn(n.count) + n.name);
        if (const uint64_t dropped = scanner.droppedCandidates(id))
            details.push_back(countColumn(dropped) + "more occurrences of names not kept");
    };
    for (size_t i : entries) {
        const pw::SampleId id = archive.ids[i].id;
        const std::vector<pw::NameCandidate> c = scanner.candidates(id);
        const pw::NameChoice choice = pw::chooseName(c);
        if (choice.kind == pw::NameChoice::Chosen) {
            text += pw::listingLine(choice.name);
            ++named;
        } else {
            ++unnamed;
        }
        if (c.size() < 2) continue;
        ++ambiguous;
        detail("  entry " + std::to_string(i), id, c, choice);
    }
    // A material the sources name settles it; else the engine's own name.
    std::string materialText;
    size_t materialsNamed = 0;
    for (uint32_t m : materials) {
        const std::vector<pw::NameCandidate> c = scanner.candidates(m);
        const pw::NameChoice choice = pw::chooseName(c);
        std::string name = choice.kind == pw::NameChoice::Chosen ? choice.name : engineMaterial(m);
        if (!name.empty()) {
            materialText += name + "\r\n";
            ++materialsNamed;
        }
        if (c.size() >= 2) detail("  material", m, c, choice);
    }
    std::string materialCount;
    if (!materials.empty())
        materialCount = ", " + std::to_string(materialsNamed) + " of " +
                        counted(materials.size(), "material", "materials") + " named";
    console.result(opt.archive + ": " + counted(named, "entry", "entries") + " named, " +
                   std::to_string(unnamed) + " unnamed, " + std::to_string(ambiguous) +
                   " with more than one candidate" + materialCount + " (" +
                   counted(files.size(), "file", "files") + ", " + counted(total, "byte", "bytes") +
                   " scanned)");
    for (const std::string& line : details) console.result(line);

    bool ok = allRead;
    if (named == 0) {
        console.error(opt.archive + ": no entry's name was found in the sources; " + listing +
                      " not written");
        ok = false;
    } else if (pw::Status s = writeText(listing, text); !s.ok()) {
        console.error(s.why);
        return kExitFailed;
    } else {
        console.result(listing);
    }
    if (materialsNamed > 0) {
        if (pw::Status s = writeText(materialsList, materialText); !s.ok()) {
            console.error(s.why);
            return kExitFailed;
        }
        console.result(materialsList);
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace pwcli
