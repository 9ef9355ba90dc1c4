// The pack of a folder: every CAU file of it, behind the placeholder sound,
// into one archive, with a listing of the packed sample names. The model is
// laid out by the one writer (archive_writer.h).
#pragma once

#include <string>
#include <vector>

#include "archive.h"
#include "progress.h"
#include "status.h"

namespace pw {

enum class BuildOutcome { Built, Cancelled, Failed };

struct BuildResult {
    BuildOutcome outcome = BuildOutcome::Failed;
    std::string why;    // for Cancelled and Failed
    size_t packed = 0;  // CAU files in the archive, the placeholder not counted
    uint64_t archiveLength = 0;
    // Failed after the new archive took the old one's place: only the listing
    // keeps its previous contents.
    bool archiveReplaced = false;
    // With PackTarget::checkCau, every file that is no usable CAU sound, one
    // message each ("PATH: not a usable CAU file: why"); nothing was written.
    std::vector<std::string> refused;
};

// Names of the entries of `cauDir` that end in ".cau", any case, platform order.
Result<std::vector<std::string>> listCauFiles(const std::string& cauDir);

// Byte order with a-z folded to A-Z, as NTFS sorts names, so one folder packs
// to the same bytes on every platform.
void sortNamesFoldedUpper(std::vector<std::string>& names);

// The window program packs at least this many files.
constexpr size_t kWindowMinCauFiles = 3;

// Enumerates `cauDir` once and packs what it finds, in the platform's order.
// Fewer than three CAU files: Cancelled, with nothing created or changed.
BuildResult buildTpaArchive(const std::string& cauDir, const std::string& tpaFileName,
                            const std::string& tpaBaseName, const std::string& placeholderPath,
                            const ProgressFn& progress = {});

// The model of a pack: the placeholder (the built-in image, with the first 36
// bytes of `placeholderPath` as its header copy, or the image's own when that
// file is missing or short), then each of `names` (entries of `cauDir`) in the
// order given, sized but not yet read. With `idNames`, a file named "0x" plus
// eight hex digits plus ".cau" gets the id it spells.
Result<Archive> packedArchive(const std::string& cauDir, const std::vector<std::string>& names,
                              const std::string& placeholderPath, bool idNames);

// Where a pack writes, and how it names ids.
struct PackTarget {
    std::string archivePath;
    std::string listingPath;
    bool idNames = false;
    // Refuse files that are no usable CAU sound, each checked from the bytes
    // its copy reads; all are named, the copying stopped at the first.
    bool checkCau = false;
    // Fewer files than this: Cancelled, nothing written.
    size_t minFiles = kWindowMinCauFiles;
};

// Packs `names` (entries of `cauDir`) in the order given into `target`. The
// archive and the listing replace the old ones only when both are complete.
// An archive name that is one of `names` (letters compared without case, as
// the disk may) is refused.
BuildResult buildTpaArchiveTo(const std::string& cauDir, const std::vector<std::string>& names,
                              const PackTarget& target, const std::string& placeholderPath,
                              const ProgressFn& progress = {});

// Writes a model made by packedArchive (and changed since, by a manifest) to
// `target`, with the same checks and guarantees.
BuildResult writePackedArchive(const Archive& a, const std::string& cauDir,
                               const std::vector<std::string>& names, const PackTarget& target,
                               const ProgressFn& progress = {});

// Packs `names` (entries of `cauDir`) in the order given, as the window
// program does: the archive (cauDir + tpaFileName) and the listing (cauDir +
// tpaBaseName + "_SampleIDs.txt").
BuildResult buildTpaArchiveFrom(const std::string& cauDir, const std::vector<std::string>& names,
                                const std::string& tpaFileName, const std::string& tpaBaseName,
                                const std::string& placeholderPath,
                                const ProgressFn& progress = {});

}  // namespace pw
