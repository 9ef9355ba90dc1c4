// Reading a TPA archive's index back from an untrusted file: every count,
// offset and size is checked against the file's length before it is used, and
// nothing larger than the file is ever allocated.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "byte_source.h"
#include "problem.h"
#include "tpa_format.h"

namespace pw {

struct TpaIndex {
    TpaHeader header;
    // Empty unless the index is usable.
    std::vector<TpaEntry> entries;
    uint64_t fileSize = 0;
    uint64_t indexLength = 0;  // 24 + 56 x entryCount, when the header allows it
    // What is wrong with the header and the layout of the entries. Problems
    // with breaksIndex set mean the entries cannot be trusted.
    Problems problems;

    bool usable() const {
        for (const Problem& p : problems)
            if (p.breaksIndex) return false;
        return true;
    }
};

TpaIndex readTpaIndex(ByteSource& src);

// The same checks, handing each entry to `visit` as it is read instead of
// keeping it, so an index of millions of entries costs one slice of memory.
// The result's entries and problems stay empty: the problems are in `log`.
// `index` holds the header and indexLength by the time entries are visited.
using TpaEntryVisit = std::function<void(const TpaIndex& index, size_t entry, const TpaEntry& e)>;
TpaIndex scanTpaIndex(ByteSource& src, ProblemLog& log, const TpaEntryVisit& visit);

}  // namespace pw
