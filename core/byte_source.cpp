/*
 * Reads byte ranges at an offset from a memory buffer or a file, refusing any range past the end.
 */
#include "byte_source.h"

#include <cstring>

namespace pw {

bool MemorySource::readAt(uint64_t offset, void* dst, size_t n) {
    if (!rangeInside(offset, n, count_)) return false;
    if (n) std::memcpy(dst, bytes_ + offset, n);
    return true;
}

bool FileSource::readAt(uint64_t offset, void* dst, size_t n) {
    if (!rangeInside(offset, n, file_.size())) return false;
    if (!file_.seek(offset).ok() || file_.read(dst, n) != n) {
        // Only a failed seek or short read marks the source failed; an out-of-range request just
        // returns false.
        failed_ = true;
        return false;
    }
    return true;
}

}  // namespace pw
