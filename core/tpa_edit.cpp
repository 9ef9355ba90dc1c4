// The edited archive is laid out as pack lays one out (tpa_format.cpp): the
// index, then every entry's bytes back to back in entry order, entry 0 first.
// The index is known before any data are copied, so the file is written once,
// front to back.
#include "tpa_edit.h"

#include <algorithm>
#include <filesystem>

#include "byte_source.h"
#include "cau_reader.h"
#include "file_io.h"
#include "paths.h"
#include "placeholder.h"
#include "platform.h"
#include "sample_names.h"
#include "tpa_format.h"

namespace pw {

namespace {
// The largest value a u32 field holds; each input file and the whole edited archive are checked
// against it before any cast to uint32_t.
constexpr uint64_t kMaxArchiveLength = 0xFFFFFFFFu;

}  // namespace

// A linear scan that returns the lowest index, so with duplicate ids in an old archive only the
// first one is found, replaced, removed or renamed.
size_t EditableArchive::find(SampleId id) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id) return i;
    return npos;
}

std::string EditableArchive::describe(size_t i) const {
    const EditEntry& e = entries[i];
    // An entry without a known name is described by sampleIdName of its id instead.
    return "entry " + std::to_string(i) + " (" + e.name.value_or(sampleIdName(e.id)) + ")";
}

EditableArchive editableArchive(const std::string& path, const TpaIndex& index,
                                const std::vector<std::optional<std::string>>& names) {
    EditableArchive a;
    a.path = path;
    a.listingPath = companionListingPath(path);
    std::error_code ec;
    // An error from exists leaves it false, since ec is not checked, and the archive is then
    // written without a listing.
    a.hasListing = std::filesystem::exists(fsPath(a.listingPath), ec);
    a.entries.reserve(index.entries.size());
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const TpaEntry& t = index.entries[i];
        EditEntry e;
        e.id = t.sampleId;
        // A names vector shorter than the index leaves the remaining entries unnamed rather than
        // failing.
        e.name = i < names.size() ? names[i] : std::nullopt;
        e.size = t.fileSize;
        e.header = t.cauHeader;
        // Kept entries have an empty source, so writeEditedArchive copies their bytes from this
        // offset of the old file.
        e.offset = t.fileOffset;
        a.entries.push_back(std::move(e));
    }
    return a;
}

Status checkCauFile(const std::string& path, CauHeaderBytes& header, uint64_t& size) {
    FileSource src;
    if (Status s = src.open(path); !s.ok()) return s;
    CauRead r = readCau(src);
    if (!r.ok()) return Status::failure(path + ": not a usable CAU file: " + r.reason);
    if (!src.readAt(0, header.data(), header.size()))
        return Status::failure(path + ": read failed");
    size = src.size();
    // Checked here because addCau casts the size to uint32_t; a larger file would wrap the index's
    // size field.
    if (size > kMaxArchiveLength)
        return Status::failure(path + ": " + std::to_string(size) +
                               " bytes, more than an archive can hold");
    return Status::success();
}

Status addCau(EditableArchive& a, const std::string& path, const std::string& label,
              const std::string& name, bool replace) {
    EditEntry e;
    e.label = label;
    // The id comes from the sample name given, not from the file's path or contents.
    e.id = sampleIdOfName(name);
    e.name = name;
    e.source = path;
    uint64_t size = 0;
    if (Status s = checkCauFile(path, e.header, size); !s.ok()) {
        // Messages from checkCauFile begin with the path; that prefix is swapped for the label so
        // messages name the file as the caller does.
        if (s.error.compare(0, path.size(), path) == 0) s.error.replace(0, path.size(), label);
        return s;
    }
    e.size = static_cast<uint32_t>(size);

    const std::string idText = "sample id " + sampleIdHex(e.id);
    const size_t at = a.find(e.id);
    // Entry 0 is refused before replace is looked at, so even replace cannot overwrite the
    // placeholder.
    if (at == 0)
        return Status::failure(label + " has " + idText +
                               ", the placeholder's (entry 0), which cannot be replaced");
    if (at == EditableArchive::npos) {
        // A new id goes after every existing entry, so the old entries keep their positions.
        a.entries.push_back(std::move(e));
        return Status::success();
    }
    // Two inputs of one run with one id: the game would keep only one of them.
    if (!a.entries[at].source.empty())
        return Status::failure(label + " and " + a.entries[at].label + " share " + idText +
                               "; the game keeps only one");
    if (!replace)
        return Status::failure(label + " has " + idText + ", which " + a.describe(at) + " of " +
                               a.path + " already has (--replace replaces it)");
    // The replacement takes the old entry's position, so the order of the other entries and of the
    // listing is unchanged; the old bytes are simply no longer copied.
    a.entries[at] = std::move(e);
    return Status::success();
}

Status removeEntry(EditableArchive& a, SampleId id) {
    const size_t at = a.find(id);
    if (at == EditableArchive::npos)
        return Status::failure(a.path + ": no entry has sample id " + sampleIdHex(id));
    if (at == 0)
        return Status::failure(a.path + ": entry 0 is the placeholder, which cannot be removed");
    // Erasing shifts later entries down, but their offsets still point into the old archive, so
    // they are copied as before.
    a.entries.erase(a.entries.begin() + static_cast<std::ptrdiff_t>(at));
    return Status::success();
}

Status renameEntry(EditableArchive& a, SampleId oldId, const std::string& newName) {
    const size_t at = a.find(oldId);
    if (at == EditableArchive::npos)
        return Status::failure(a.path + ": no entry has sample id " + sampleIdHex(oldId));
    if (at == 0)
        return Status::failure(a.path + ": entry 0 is the placeholder, which cannot be renamed");
    const SampleId newId = sampleIdOfName(newName);
    const size_t other = a.find(newId);
    // Renaming an entry to a name whose id it already has (other == at) is allowed and only
    // updates the name.
    if (other != EditableArchive::npos && other != at)
        return Status::failure(a.describe(at) + " cannot become " + newName + ": " +
                               a.describe(other) + " has its sample id " + sampleIdHex(newId) +
                               "; the game keeps only one");
    a.entries[at].id = newId;
    a.entries[at].name = newName;
    return Status::success();
}

EditResult writeEditedArchive(const EditableArchive& a, const ProgressFn& progress) {
    EditResult r;
    auto fail = [&r](Status s) {
        r.status = std::move(s);
        return r;
    };
    const size_t n = a.entries.size();
    // Computed in 64 bits so a huge entry count cannot overflow before the limit check. Three
    // entries, placeholder included, give 24 + 56 × 3 = 192 bytes of index.
    const uint64_t indexLength = kTpaHeaderSize + uint64_t{kTpaEntrySize} * n;
    uint64_t total = indexLength;
    for (const EditEntry& e : a.entries) total += e.size;
    // Passing this check makes every later uint32_t cast of total and of each offset lossless.
    if (total > kMaxArchiveLength)
        return fail(Status::failure("the archive would be " + std::to_string(total) +
                                    " bytes, more than the 4,294,967,295 its format can describe"));

    std::vector<uint8_t> index;
    index.reserve(static_cast<size_t>(indexLength));
    TpaHeader header;
    // n already counts the placeholder, so it is the entryCount of n - 1 packed files.
    header.entryCount = header.entryCount2 = static_cast<uint32_t>(n);
    header.archiveLength = static_cast<uint32_t>(total);
    auto h = encodeTpaHeader(header);
    index.insert(index.end(), h.begin(), h.end());
    std::string listing;
    // Offsets are assigned in entry order right after the index, so the data are contiguous
    // whatever layout the old archive had; with a 192-byte index and sizes 88236 and 1000, entry 1
    // begins at 192 + 88236 = 88428.
    uint64_t offset = indexLength;
    for (size_t i = 0; i < n; ++i) {
        const EditEntry& e = a.entries[i];
        TpaEntry t;
        t.sampleId = e.id;
        t.fileOffset = static_cast<uint32_t>(offset);
        t.fileSize = e.size;
        t.cauHeader = e.header;
        auto b = encodeTpaEntry(t);
        index.insert(index.end(), b.begin(), b.end());
        offset += e.size;
        // The listing has no line for the placeholder.
        if (i > 0) listing += listingLine(e.name.value_or(sampleIdName(e.id)));
    }

    // The old archive is opened for reading before the new one is created, so kept entries can be
    // read from it while the replacement is written.
    InFile old;
    if (Status s = old.open(a.path); !s.ok()) return fail(s);
    AtomicOutFile list;
    if (a.hasListing)
        if (Status s = list.open(a.listingPath); !s.ok()) return fail(s);
    AtomicOutFile out;
    if (Status s = out.open(a.path); !s.ok()) return fail(s);
    if (Status s = out.write(index.data(), index.size()); !s.ok()) return fail(s);
    std::vector<uint8_t> buffer;
    uint64_t written = indexLength;
    // i advances inside the body: by one for an entry from a file, or across a whole run of kept
    // entries.
    for (size_t i = 0; i < n;) {
        const EditEntry& e = a.entries[i];
        if (!e.source.empty()) {
            InFile in;
            if (Status s = in.open(e.source); !s.ok()) return fail(s);
            // A different length means the file no longer matches the header bytes and size
            // checked by addCau, so the write is abandoned.
            if (in.size() != e.size)
                return fail(Status::failure(e.source + ": changed while the archive was written"));
            if (Status s = copyBytes(in, out, e.size, buffer); !s.ok()) return fail(s);
            written += e.size;
            out.writeBehind(written);
            if (progress) progress(++i, n);
            continue;
        }
        // Entries that lie back to back in the old archive are copied as one
        // run, in stretches that go on to disk as they are done.
        size_t end = i + 1;
        // Kept entries whose old offsets follow each other join one run; entries at 192 (88236
        // bytes) and 88428 (1000 bytes) form one run from 192 to 89428, copied after a single
        // seek.
        uint64_t runEnd = e.offset + e.size;
        while (end < n && a.entries[end].source.empty() && a.entries[end].offset == runEnd)
            runEnd += a.entries[end++].size;
        // Guards against the old file having shrunk since its index was read.
        if (!rangeInside(e.offset, runEnd - e.offset, old.size()))
            return fail(Status::failure(a.path + ": changed while it was being edited"));
        if (Status s = old.seek(e.offset); !s.ok()) return fail(s);
        for (uint64_t at = e.offset; at < runEnd;) {
            // Each stretch is at most kWriteBehindBytes, so it can be pushed to disk and dropped
            // from the cache before the next, keeping memory flat.
            const uint64_t stretch = std::min(runEnd - at, kWriteBehindBytes);
            if (Status s = copyBytes(old, out, stretch, buffer); !s.ok()) return fail(s);
            old.dropCached(at, at + stretch);
            at += stretch;
            written += stretch;
            out.writeBehind(written);
            // Progress counts the entries copied whole.
            const size_t before = i;
            while (i < end && a.entries[i].offset + a.entries[i].size <= at) ++i;
            if (progress && i > before) progress(i, n);
        }
        // A run of empty entries copies nothing.
        if (i < end) {
            i = end;
            if (progress) progress(i, n);
        }
    }
    // Windows will not rename over a file that is still open.
    old.close();

    // The listing is written only after all data are copied, and only when one existed.
    if (a.hasListing)
        if (Status s = list.write(listing.data(), listing.size()); !s.ok()) return fail(s);
    // Both files are committed together; a null listing commits the archive alone.
    PairCommit c = commitArchiveAndListing(out, a.hasListing ? &list : nullptr);
    r.archiveReplaced = c.archiveReplaced;
    if (!c.status.ok()) return fail(c.status);
    // archiveLength is set only on success, while archiveReplaced is reported even when the commit
    // fails.
    r.archiveLength = total;
    return r;
}

}  // namespace pw
