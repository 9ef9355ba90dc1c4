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
    if (n > sizeof window_) {
        if (!file_.seek(offset).ok() || file_.read(dst, n) != n) {
            failed_ = true;
            return false;
        }
        return true;
    }
    if (offset < windowStart_ || !rangeInside(offset - windowStart_, n, windowLength_)) {
        windowLength_ = 0;
        if (!file_.seek(offset).ok()) {
            failed_ = true;
            return false;
        }
        windowStart_ = offset;
        windowLength_ = file_.read(window_, sizeof window_);
        if (windowLength_ < n) {
            failed_ = true;
            return false;
        }
    }
    if (n) std::memcpy(dst, window_ + (offset - windowStart_), n);
    return true;
}

}  // namespace pw
