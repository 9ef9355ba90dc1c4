// The archive layout that the reader expects (fields and offsets in tpa_format.h):
//
//   offset 0     24          TpaHeader: formatTag 336, entryCount, headerLength
//                            24, headerReserved 0, archiveLength, entryCount2
//   offset 24    56 x count  TpaEntry: sampleId, fileOffset, fileSize,
//                            reserved1 0, reserved2 0, cauHeader (36)
//   offset L     ...         the entries' data, in entry order, back to back,
//                            up to archiveLength = the file's length
#include "tpa_reader.h"

#include <algorithm>
#include <string>

#include "text.h"

namespace pw {

namespace {
std::string bytes(uint64_t n) { return num(n) + (n == 1 ? " byte" : " bytes"); }
std::string entryName(size_t i) { return "entry " + std::to_string(i); }

// Entries are read in slices so that a large index never needs a second copy.
constexpr size_t kEntriesPerRead = 4096;
}  // namespace

TpaIndex readTpaIndex(ByteSource& src) {
    TpaIndex idx;
    idx.fileSize = src.size();
    auto fatal = [&idx](std::string code, std::string msg) {
        idx.problems.push_back({std::move(code), std::move(msg), true});
    };
    auto note = [&idx](std::string code, std::string msg) {
        idx.problems.push_back({std::move(code), std::move(msg), false});
    };

    uint8_t head[kTpaHeaderSize];
    if (!src.readAt(0, head, sizeof head)) {
        if (src.failed())
            fatal("read-failed", "the header could not be read");
        else
            fatal("short-header", "file is " + num(idx.fileSize) +
                                      " bytes, shorter than the 24-byte archive header");
        return idx;
    }
    const TpaHeader& h = idx.header = decodeTpaHeader(head);
    if (h.formatTag != kTpaFormatTag)
        fatal("bad-format-tag", "format tag " + num(h.formatTag) + ", not 336: not a TPA archive");
    if (h.headerLength != kTpaHeaderSize)
        fatal("bad-header-length", "header length " + num(h.headerLength) + ", not 24");
    if (h.headerReserved != 0)
        note("bad-header-reserved",
             "reserved header field is " + num(h.headerReserved) + ", not 0");
    if (h.entryCount != h.entryCount2)
        fatal("count-mismatch",
              "entryCount " + num(h.entryCount) + " but entryCount2 " + num(h.entryCount2));
    if (h.archiveLength != idx.fileSize)
        note("length-mismatch", "archiveLength says " + num(h.archiveLength) +
                                    " bytes; the file has " + num(idx.fileSize));
    if (!idx.usable()) return idx;
    if (h.entryCount == 0) {
        fatal("no-entries", "entryCount is 0; an archive holds at least the placeholder");
        return idx;
    }
    // Checked before anything is allocated: a count of 0xFFFFFFFF stops here.
    const uint64_t indexLength = tpaEntryAt(h.entryCount);
    if (indexLength > idx.fileSize) {
        fatal("index-past-end", "an index of " + num(h.entryCount) + " entries needs " +
                                    num(indexLength) + " bytes; the file has " + num(idx.fileSize));
        return idx;
    }
    idx.indexLength = indexLength;

    idx.entries.reserve(h.entryCount);
    std::vector<uint8_t> slice(std::min<size_t>(h.entryCount, kEntriesPerRead) * kTpaEntrySize);
    for (uint32_t first = 0; first < h.entryCount; first += kEntriesPerRead) {
        const size_t count = std::min<size_t>(h.entryCount - first, kEntriesPerRead);
        if (!src.readAt(tpaEntryAt(first), slice.data(), count * kTpaEntrySize)) {
            fatal("read-failed", "the index could not be read");
            idx.entries.clear();
            return idx;
        }
        for (size_t k = 0; k < count; ++k)
            idx.entries.push_back(decodeTpaEntry(slice.data() + k * kTpaEntrySize));
    }

    // Data regions follow the index in entry order, each starting where the
    // one before ended.
    uint64_t expected = indexLength;
    size_t owner = 0;
    for (size_t i = 0; i < idx.entries.size(); ++i) {
        const TpaEntry& e = idx.entries[i];
        const uint64_t end = uint64_t{e.fileOffset} + e.fileSize;
        if (e.reserved1 != 0 || e.reserved2 != 0)
            note("bad-entry-reserved", entryName(i) + ": reserved fields are not 0");
        if (!rangeInside(e.fileOffset, e.fileSize, idx.fileSize)) {
            fatal("entry-past-end", entryName(i) + ": data at " + num(e.fileOffset) + ", " +
                                        num(e.fileSize) + " bytes, ends at " + num(end) +
                                        ", past the end of the " + num(idx.fileSize) +
                                        "-byte file");
            continue;
        }
        if (e.fileOffset < indexLength) {
            fatal("entry-in-index", entryName(i) + ": data at " + num(e.fileOffset) +
                                        " lies inside the index, which ends at " +
                                        num(indexLength));
            continue;
        }
        if (e.fileOffset < expected) {
            fatal("overlap", entryName(i) + ": data at " + num(e.fileOffset) + " overlaps " +
                                 entryName(owner) + ", whose data end at " + num(expected));
        } else if (e.fileOffset > expected) {
            note("gap", entryName(i) + ": " + bytes(e.fileOffset - expected) +
                            " unused before its data, from " + num(expected));
        }
        if (end > expected) {
            expected = end;
            owner = i;
        }
    }
    if (expected < idx.fileSize)
        note("trailing-bytes", bytes(idx.fileSize - expected) +
                                   " after the last entry's data, from " + num(expected));
    return idx;
}

}  // namespace pw
