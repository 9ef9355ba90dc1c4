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

TpaIndex scanTpaIndex(ByteSource& src, ProblemLog& log, const TpaEntryVisit& visit) {
    TpaIndex idx;
    idx.fileSize = src.size();
    // Messages are built only for problems the log keeps.
    auto fatal = [&log](const char* code, auto&& msg) { log.add(code, msg, true); };
    auto note = [&log](const char* code, auto&& msg) { log.add(code, msg, false); };

    uint8_t head[kTpaHeaderSize];
    if (!src.readAt(0, head, sizeof head)) {
        if (src.failed())
            fatal("read-failed", [&] { return "the header could not be read"; });
        else
            fatal("short-header", [&] {
                return "file is " + num(idx.fileSize) +
                       " bytes, shorter than the 24-byte archive header";
            });
        return idx;
    }
    const TpaHeader& h = idx.header = decodeTpaHeader(head);
    if (h.formatTag != kTpaFormatTag)
        fatal("bad-format-tag",
              [&] { return "format tag " + num(h.formatTag) + ", not 336: not a TPA archive"; });
    if (h.headerLength != kTpaHeaderSize)
        fatal("bad-header-length",
              [&] { return "header length " + num(h.headerLength) + ", not 24"; });
    if (h.headerReserved != 0)
        note("bad-header-reserved",
             [&] { return "reserved header field is " + num(h.headerReserved) + ", not 0"; });
    if (h.entryCount != h.entryCount2)
        fatal("count-mismatch", [&] {
            return "entryCount " + num(h.entryCount) + " but entryCount2 " + num(h.entryCount2);
        });
    if (h.archiveLength != idx.fileSize)
        note("length-mismatch", [&] {
            return "archiveLength says " + num(h.archiveLength) + " bytes; the file has " +
                   num(idx.fileSize);
        });
    if (log.breaksIndex()) return idx;
    if (h.entryCount == 0) {
        fatal("no-entries",
              [&] { return "entryCount is 0; an archive holds at least the placeholder"; });
        return idx;
    }
    // Checked before anything is allocated: a count of 0xFFFFFFFF stops here.
    const uint64_t indexLength = tpaEntryAt(h.entryCount);
    if (indexLength > idx.fileSize) {
        fatal("index-past-end", [&] {
            return "an index of " + num(h.entryCount) + " entries needs " + num(indexLength) +
                   " bytes; the file has " + num(idx.fileSize);
        });
        return idx;
    }
    idx.indexLength = indexLength;

    // Data regions follow the index in entry order, each starting where the
    // one before ended.
    uint64_t expected = indexLength;
    size_t owner = 0;
    auto checkLayout = [&](size_t i, const TpaEntry& e) {
        const uint64_t end = uint64_t{e.fileOffset} + e.fileSize;
        if (e.reserved1 != 0 || e.reserved2 != 0)
            note("bad-entry-reserved",
                 [&] { return entryName(i) + ": reserved fields are not 0"; });
        if (!rangeInside(e.fileOffset, e.fileSize, idx.fileSize)) {
            fatal("entry-past-end", [&] {
                return entryName(i) + ": data at " + num(e.fileOffset) + ", " + num(e.fileSize) +
                       " bytes, ends at " + num(end) + ", past the end of the " +
                       num(idx.fileSize) + "-byte file";
            });
            return;
        }
        if (e.fileOffset < indexLength) {
            fatal("entry-in-index", [&] {
                return entryName(i) + ": data at " + num(e.fileOffset) +
                       " lies inside the index, which ends at " + num(indexLength);
            });
            return;
        }
        if (e.fileOffset < expected) {
            fatal("overlap", [&] {
                return entryName(i) + ": data at " + num(e.fileOffset) + " overlaps " +
                       entryName(owner) + ", whose data end at " + num(expected);
            });
        } else if (e.fileOffset > expected) {
            note("gap", [&] {
                return entryName(i) + ": " + bytes(e.fileOffset - expected) +
                       " unused before its data, from " + num(expected);
            });
        }
        if (end > expected) {
            expected = end;
            owner = i;
        }
    };

    std::vector<uint8_t> slice(std::min<size_t>(h.entryCount, kEntriesPerRead) * kTpaEntrySize);
    for (uint32_t first = 0; first < h.entryCount; first += kEntriesPerRead) {
        const size_t count = std::min<size_t>(h.entryCount - first, kEntriesPerRead);
        if (!src.readAt(tpaEntryAt(first), slice.data(), count * kTpaEntrySize)) {
            fatal("read-failed", [&] { return "the index could not be read"; });
            return idx;
        }
        for (size_t k = 0; k < count; ++k) {
            const TpaEntry e = decodeTpaEntry(slice.data() + k * kTpaEntrySize);
            visit(idx, first + k, e);
            checkLayout(first + k, e);
        }
    }
    if (expected < idx.fileSize)
        note("trailing-bytes", [&] {
            return bytes(idx.fileSize - expected) + " after the last entry's data, from " +
                   num(expected);
        });
    return idx;
}

TpaIndex readTpaIndex(ByteSource& src) {
    ProblemLog log;
    std::vector<TpaEntry> entries;
    // Entries of a broken index are never used, so none is kept once it breaks.
    TpaIndex idx = scanTpaIndex(src, log, [&](const TpaIndex&, size_t, const TpaEntry& e) {
        if (!log.breaksIndex()) entries.push_back(e);
    });
    idx.problems = log.take();
    if (idx.usable()) idx.entries = std::move(entries);
    return idx;
}

}  // namespace pw
