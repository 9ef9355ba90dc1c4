// Names recovered for an archive from the files that use them: the files of
// the sources gathered, scanned for the archive's ids and its collision
// records' materials, and the names chosen, as the listing and the materials
// list that sit beside an archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive.h"
#include "name_scan.h"
#include "progress.h"

namespace pw {

struct NameSourceFile {
    std::string path;
    uint64_t size = 0;
};

// The files to scan: each source file, and the regular files under each
// source folder in name order, less the archive itself (sound data holds no
// names). What cannot be read is said in `errors`, one line each.
std::vector<NameSourceFile> collectNameSources(const std::vector<std::string>& sources,
                                               const std::string& archivePath,
                                               std::vector<std::string>& errors);

// The materials of the collision keys, each once, in the order they are first
// keyed; a zero half is never looked up by the game.
std::vector<uint32_t> keyMaterials(const Archive& a);

struct RecoveredNames {
    std::string listing;    // the listing's text: a line for each entry named
    std::string materials;  // the materials list's text, "" when none is named
    size_t named = 0, unnamed = 0, ambiguous = 0;
    size_t materialCount = 0, materialsNamed = 0;
    uint64_t bytesScanned = 0;
    size_t filesScanned = 0;
    // Each id found with several names: its entry, the names and how often.
    std::vector<std::string> details;
    bool allRead = true;     // every file was read to its end
    bool cancelled = false;  // stopped on request; nothing else is filled in
    // "N entries named, N unnamed, ..." after the archive's name.
    std::string summary() const;
};

// Scans `files` for the names of `a`'s entries (the placeholder is always
// "missing") and its materials. `advanced` hears of each piece read, in
// bytes; files that cannot be read to the end are said in `errors`. A
// `cancel` requested stops the scan at its next piece.
RecoveredNames recoverNames(const Archive& a, const std::vector<NameSourceFile>& files,
                            size_t minRun, const std::function<void(uint64_t)>& advanced,
                            std::vector<std::string>& errors, const CancelFlag* cancel = nullptr);

}  // namespace pw
