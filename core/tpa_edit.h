// Changing an archive that exists: entries added, replaced, removed or
// renamed while every other entry keeps its id and its bytes. The new archive
// is written beside the old one, its kept entries copied straight from the
// old file, and renamed over it only when complete, so a failure leaves the
// old archive whole. The companion listing, when there is one, follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cau_format.h"
#include "convert.h"  // ProgressFn
#include "sample_id.h"
#include "status.h"
#include "tpa_reader.h"

namespace pw {

struct EditEntry {
    SampleId id = 0;
    std::optional<std::string> name;  // the sample name, when known
    uint32_t size = 0;
    CauHeaderBytes header{};
    // Where the bytes come from: a CAU file, or (when empty) the old archive
    // at `offset`.
    std::string source;
    std::string label;  // how messages name that file
    uint32_t offset = 0;
};

struct EditableArchive {
    std::string path;
    std::string listingPath;
    bool hasListing = false;
    std::vector<EditEntry> entries;  // entry 0, the placeholder, first

    static constexpr size_t npos = static_cast<size_t>(-1);
    // The first entry with `id`, or npos.
    size_t find(SampleId id) const;
    // "entry 3 (door)", or the id when the name is unknown.
    std::string describe(size_t i) const;
};

// The archive at `path` as read by readTpaIndex (which must be usable), with
// one name or nullopt per entry. The listing is rewritten only if it exists.
EditableArchive editableArchive(const std::string& path, const TpaIndex& index,
                                const std::vector<std::optional<std::string>>& names);

// Checks `path` with the CAU reader; on success `header` holds its first 36
// bytes and `size` its length. The reason names the file.
Status checkCauFile(const std::string& path, CauHeaderBytes& header, uint64_t& size);

// Adds the CAU file at `path` as sample `name`; messages call it `label`. An
// entry with the same id is replaced in its place when `replace` is set, and
// refused otherwise; entry 0 and an entry added by this same edit are never
// replaced.
Status addCau(EditableArchive& a, const std::string& path, const std::string& label,
              const std::string& name, bool replace);

// Removes the entry with `id`; entry 0 is refused.
Status removeEntry(EditableArchive& a, SampleId id);

// Gives the entry with `oldId` the id of `newName` and that name; its data
// are unchanged. Entry 0 and an id that another entry has are refused.
Status renameEntry(EditableArchive& a, SampleId oldId, const std::string& newName);

struct EditResult {
    Status status;
    // Failed after the new archive replaced the old one: only the listing
    // keeps its previous contents.
    bool archiveReplaced = false;
    uint64_t archiveLength = 0;
};

// Writes `a` over its archive (and listing). Memory stays flat whatever the
// archive's size.
EditResult writeEditedArchive(const EditableArchive& a, const ProgressFn& progress = {});

}  // namespace pw
