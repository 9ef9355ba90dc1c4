/*
 * Serves reads for the memory and file sources and refuses any range outside the source. The file
 * source copies small reads out of a window, which it refills from the requested offset on a miss.
 */
#include "byte_source.h"

#include <algorithm>
#include <cstring>

namespace pw {

bool MemorySource::readAt(uint64_t offset, void* dst, size_t n) {
    if (!rangeInside(offset, n, count_)) return false;
    if (n) std::memcpy(dst, bytes_ + offset, n);
    return true;
}

bool FileSource::readAt(uint64_t offset, void* dst, size_t n) {
    if (!rangeInside(offset, n, file_.size())) return false;
    // Reads larger than the window go straight to the file and leave the window as it was.
    if (n > sizeof window_) {
        if (file_.readAt(offset, dst, n) != n) {
            failed_ = true;
            return false;
        }
        return true;
    }
    if (offset < windowStart_ || !rangeInside(offset - windowStart_, n, windowLength_)) {
        windowStart_ = offset;
        windowLength_ = file_.readAt(
            offset, window_,
            static_cast<size_t>(std::min<uint64_t>(sizeof window_, file_.size() - offset)));
        if (windowLength_ < n) {
            failed_ = true;
            return false;
        }
    }
    if (n) std::memcpy(dst, window_ + (offset - windowStart_), n);
    return true;
}

}  // namespace pw
