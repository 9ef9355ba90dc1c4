/*
 * Where the system has none of these calls, nothing is copied, hinted or dropped, and appending
 * reports itself unhandled.
 */
#include "fast_copy.h"

namespace pw {

uint64_t copyInKernel(std::FILE*, uint64_t, std::FILE*, uint64_t) { return 0; }
void startWriteBack(std::FILE*, uint64_t, uint64_t) {}
void dropFromCache(std::FILE*, uint64_t, uint64_t) {}

}  // namespace pw

namespace pw {

WholeFileCopy appendWholeFileInKernel(const std::string&, uint64_t, uint8_t*, size_t, std::FILE*) {
    return {};
}

}  // namespace pw
