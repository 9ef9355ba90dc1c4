/*
 * Names an archive's entries and key materials from text found in source files.
 * `collectNameSources` turns the given files and folders into a list of files, with each folder's
 * files sorted and the archive itself left out. `recoverNames` gives a scanner the entry ids and
 * the materials taken from collision records, and reads each file through it in small buffers. It
 * then chooses a name for each id by candidate count and builds listing lines, material lines,
 * detail lines for ids with several candidates, and the counts shown by `summary`. Cancellation is
 * checked before each read and ends the work with no names.
 */
#include "name_recovery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "file_io.h"
#include "platform.h"
#include "sample_names.h"
#include "text.h"

namespace pw {

namespace fs = std::filesystem;

namespace {
// The count is right-aligned in ten columns and followed by two spaces, so 42 becomes eight
// spaces, "42" and two spaces.
std::string countColumn(uint64_t count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10llu  ", static_cast<unsigned long long>(count));
    return buf;
}

// The engine's own name of material `m`, or "".
std::string engineMaterial(uint32_t m) {
    // Each engine material name is hashed in turn and compared with `m`.
    for (std::string_view n : kEngineMaterials)
        if (computeSampleId(n) == m) return std::string(n);
    return "";
}

// Sources are read in pieces small enough that each stays in the nearest
// caches, beside the scanner's own memory, from the read to the scan: with
// 256 KiB the scan ran a third slower.
constexpr size_t kScanBufferBytes = 32 << 10;

// Scans one source file to its end; false, said in `errors`, when it cannot
// be read to the end.
bool scanFile(const NameSourceFile& file, NameScanner& scanner, std::vector<uint8_t>& buffer,
              const std::function<void(uint64_t)>& advanced, std::vector<std::string>& errors,
              const CancelFlag* cancel) {
    InFile in;
    if (Status s = in.open(file.path); !s.ok()) {
        errors.push_back(s.why);
        return false;
    }
    for (;;) {
        // Cancellation is checked before each read, so a stop waits for at most one buffer.
        if (cancelRequested(cancel)) return false;
        const size_t n = in.read(buffer.data(), buffer.size());
        scanner.feed(buffer.data(), n);
        if (advanced) advanced(n);
        // A short read ends the loop, whether at end of file or on failure; `failed` tells the two
        // apart below.
        if (n < buffer.size()) break;
    }
    // Closes the last run so that it does not join the first bytes of the next file.
    scanner.endSource();
    if (in.failed()) {
        errors.push_back(file.path +
                         ": read failed part way; its remaining bytes were not scanned");
        return false;
    }
    return true;
}
}  // namespace

std::vector<NameSourceFile> collectNameSources(const std::vector<std::string>& sources,
                                               const std::string& archivePath,
                                               std::vector<std::string>& errors) {
    std::vector<NameSourceFile> files;
    for (const std::string& source : sources) {
        std::error_code ec;
        const fs::file_status st = fs::status(fsPath(source), ec);
        // `exists` is also false when the status cannot be read.
        if (!fs::exists(st)) {
            errors.push_back(source + ": no such file or folder");
            continue;
        }
        if (!fs::is_directory(st)) {
            // Whatever it is, InFile says why when it is not a regular file.
            files.push_back(
                {source, fs::is_regular_file(st) ? fs::file_size(fsPath(source), ec) : 0});
            continue;
        }
        std::vector<NameSourceFile> found;
        fs::recursive_directory_iterator it(fsPath(source), ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc)) continue;
            const std::string path = fsPathText(it->path());
            // The archive being named is not scanned, even when it lies inside a source folder.
            if (sameFile(path, archivePath)) continue;
            found.push_back({path, it->file_size(fileEc)});
        }
        // The files found before the iteration error are still kept.
        if (ec) errors.push_back(source + ": cannot be read to the end (" + ec.message() + ")");
        // Each folder's files are sorted by path, and folders keep the order they were given in.
        std::sort(found.begin(), found.end(),
                  [](const NameSourceFile& a, const NameSourceFile& b) { return a.path < b.path; });
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

std::vector<uint32_t> keyMaterials(const Archive& a) {
    std::vector<uint32_t> out;
    for (const CollisionRecord& r : a.collisions)
        for (uint32_t m : {r.lowMaterial(), r.highMaterial()})
            if (m != 0 && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

std::string RecoveredNames::summary() const {
    std::string materialCountText;
    // The clause about materials appears only when the archive has key materials.
    if (materialCount)
        materialCountText = ", " + std::to_string(materialsNamed) + " of " +
                            counted(materialCount, "material", "materials") + " named";
    return counted(named, "entry", "entries") + " named, " + std::to_string(unnamed) +
           " unnamed, " + std::to_string(ambiguous) + " with more than one candidate" +
           materialCountText + " (" + counted(filesScanned, "file", "files") + ", " +
           counted(bytesScanned, "byte", "bytes") + " scanned)";
}

RecoveredNames recoverNames(const Archive& a, const std::vector<NameSourceFile>& files,
                            size_t minRun, const std::function<void(uint64_t)>& advanced,
                            std::vector<std::string>& errors, const CancelFlag* cancel) {
    RecoveredNames out;
    const std::vector<uint32_t> materials = keyMaterials(a);
    // The placeholder is always "missing"; listings have no line for it. The
    // scanner looks for the sample names and the materials at once.
    std::vector<size_t> entries;
    std::vector<SampleId> ids;
    // `entries` keeps each archive index for the detail lines.
    for (size_t i = 0; i < a.ids.size(); ++i)
        if (a.ids[i].id != kPlaceholderId) {
            entries.push_back(i);
            ids.push_back(a.ids[i].id);
        }
    // The scanner removes duplicate ids, so a material equal to an entry id shares its candidates.
    ids.insert(ids.end(), materials.begin(), materials.end());
    NameScanner scanner(ids, minRun);
    // `bytesScanned` adds up the sizes listed before the scan, not the bytes actually read.
    for (const NameSourceFile& f : files) out.bytesScanned += f.size;
    out.filesScanned = files.size();
    {
        std::vector<uint8_t> buffer(kScanBufferBytes);
        for (const NameSourceFile& f : files) {
            // A file that cannot be read is noted and the scan goes on with the next one.
            if (!scanFile(f, scanner, buffer, advanced, errors, cancel)) out.allRead = false;
            if (cancelRequested(cancel)) {
                out.cancelled = true;
                // A cancelled scan returns only the file and byte totals, with no names or counts
                // of names.
                return out;
            }
        }
    }

    // Adds a line with the header, the id and the outcome, then one line for each candidate with
    // its count, then the number of occurrences whose names were not kept.
    auto detail = [&](const std::string& head, SampleId id, const std::vector<NameCandidate>& c,
                      const NameChoice& choice) {
        out.details.push_back(
            head + "  " + sampleIdHex(id) + "  " +
            (choice.kind == NameChoice::Tie ? "tie, left unnamed" : "chose " + choice.name));
        for (const NameCandidate& n : c) out.details.push_back(countColumn(n.count) + n.name);
        if (const uint64_t dropped = scanner.droppedCandidates(id))
            out.details.push_back(countColumn(dropped) + "more occurrences of names not kept");
    };
    for (size_t i : entries) {
        const SampleId id = a.ids[i].id;
        const std::vector<NameCandidate> c = scanner.candidates(id);
        const NameChoice choice = chooseName(c);
        // A tie or an entry with no candidate counts as unnamed and gets no listing line.
        if (choice.kind == NameChoice::Chosen) {
            out.listing += listingLine(choice.name);
            ++out.named;
        } else {
            ++out.unnamed;
        }
        // An entry with two or more candidates counts as ambiguous even when one was chosen.
        if (c.size() < 2) continue;
        ++out.ambiguous;
        detail("  entry " + std::to_string(i), id, c, choice);
    }
    // A material the sources name settles it; else the engine's own name.
    out.materialCount = materials.size();
    for (uint32_t m : materials) {
        const std::vector<NameCandidate> c = scanner.candidates(m);
        const NameChoice choice = chooseName(c);
        // When the sources give no single name, the engine's name is used; if that is empty, the
        // material goes unnamed.
        std::string name = choice.kind == NameChoice::Chosen ? choice.name : engineMaterial(m);
        if (!name.empty()) {
            out.materials += name + "\r\n";
            ++out.materialsNamed;
        }
        if (c.size() >= 2) detail("  material", m, c, choice);
    }
    return out;
}

}  // namespace pw
