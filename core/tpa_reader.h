// Reading a TPA archive's index back from an untrusted file: every count,
// offset and size is checked against the file's length before it is used, and
// nothing larger than the file is ever allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_source.h"
#include "problem.h"
#include "tpa_format.h"

namespace pw {

struct TpaIndex {
    TpaHeader header;
    // Empty unless the whole index lies inside the file.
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

}  // namespace pw
