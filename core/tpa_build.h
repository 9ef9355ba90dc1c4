// The archive build: every CAU file of a directory, behind the placeholder
// sound, into one TPA archive, with a listing of the packed sample names.
#pragma once

#include <string>
#include <vector>

#include "progress.h"
#include "status.h"

namespace pw {

enum class BuildOutcome { Built, Cancelled, Failed };

struct BuildResult {
    BuildOutcome outcome = BuildOutcome::Failed;
    std::string reason;  // for Cancelled and Failed
    size_t packed = 0;   // CAU files in the archive, the placeholder not counted
    uint64_t archiveLength = 0;
    // Failed after the new archive took the old one's place: only the listing
    // keeps its previous contents.
    bool archiveReplaced = false;
    // With PackTarget::checkCau, every file that is no usable CAU sound, one
    // message each ("PATH: not a usable CAU file: why"); nothing was written.
    std::vector<std::string> refused;
};

// Names of the entries of `cauDir` that end in ".cau", any case, platform order.
std::vector<std::string> listCauFiles(const std::string& cauDir, Status& status);

// Byte order with a-z folded to A-Z, as NTFS sorts names, so one folder packs
// to the same bytes on every platform.
void sortNamesFoldedUpper(std::vector<std::string>& names);

// Enumerates `cauDir` once and packs what it finds, in the platform's order.
// Fewer than three CAU files: Cancelled, with nothing created or changed.
BuildResult buildTpaArchive(const std::string& cauDir, const std::string& tpaFileName,
                            const std::string& tpaBaseName, const std::string& placeholderPath,
                            const ProgressFn& progress = {});

// Where a pack writes, and how it names ids.
struct PackTarget {
    std::string archivePath;
    std::string listingPath;
    // A file named "0x" plus eight hex digits plus ".cau" gets the id it
    // spells (the command line's rule); otherwise every name is hashed.
    bool idNames = false;
    // Refuse files that are no usable CAU sound. Each is checked from the
    // bytes its copy reads (only a caption block costs another read), and
    // all are named, the copying stopped at the first.
    bool checkCau = false;
};

// Packs `names` (entries of `cauDir`) in the order given into `target`, with
// the same guarantees as buildTpaArchiveFrom.
BuildResult buildTpaArchiveTo(const std::string& cauDir, const std::vector<std::string>& names,
                              const PackTarget& target, const std::string& placeholderPath,
                              const ProgressFn& progress = {});

// Packs `names` (entries of `cauDir`) in the order given. The archive
// (cauDir + tpaFileName) and the listing (cauDir + tpaBaseName +
// "_SampleIDs.txt") replace the old ones only when both are complete; a
// failure before that keeps both as they were, a failure of the last rename
// sets archiveReplaced. An archive name that is one of `names` (letters
// compared without case, as the disk may) is refused.
BuildResult buildTpaArchiveFrom(const std::string& cauDir, const std::vector<std::string>& names,
                                const std::string& tpaFileName, const std::string& tpaBaseName,
                                const std::string& placeholderPath,
                                const ProgressFn& progress = {});

}  // namespace pw
