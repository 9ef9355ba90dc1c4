// The one writer of archives. It lays out any model the same way: the
// header, the identifiers from offset 24, each sound some identifier plays
// once, in the model's order, back to back, then the collision table. An
// archive of plain sounds with the placeholder first comes out byte for byte
// as the window program has always written it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive.h"
#include "progress.h"
#include "status.h"

namespace pw {

struct ArchiveTarget {
    std::string path;
    // Rewritten beside the archive when set: a line for each identifier but
    // the placeholder, in index order, by its name or its id name.
    std::optional<std::string> listingPath;
    // The archive the model was read from, for sounds of origin Archive.
    std::string sourcePath;
};

// A sound copied from a file, checked from the bytes its copy read:
// returns why it is refused, or "" to keep it. Once one is refused nothing
// more is copied, and the rest are checked from their files (`head` null).
using SoundCheck = std::function<std::string(const ArchiveSound& s, const CauHeaderBytes* head)>;

struct WriteResult {
    Status status;
    // Failed after the new archive replaced the old one: only the listing
    // keeps its previous contents.
    bool archiveReplaced = false;
    uint64_t archiveLength = 0;
    std::vector<std::string> refused;  // what `check` refused, one line each
};

// Writes `a` under a temporary name and renames it (then the listing) over
// the target once complete; a failure before that leaves both as they were.
// Memory stays flat whatever the archive's size. A `cancel` requested before
// the rename removes the temporaries and fails with kCancelledCode.
WriteResult writeArchive(const Archive& a, const ArchiveTarget& target,
                         const ProgressFn& progress = {}, const SoundCheck& check = {},
                         const CancelFlag* cancel = nullptr);

// The listing's text for `a`, as writeArchive writes it.
std::string listingText(const Archive& a);

}  // namespace pw
