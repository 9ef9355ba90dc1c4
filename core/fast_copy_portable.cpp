/*
 * Where the system has no in-kernel copy, both calls report that nothing was done.
 */
#include "fast_copy.h"

namespace pw {

uint64_t copyInKernel(std::FILE*, uint64_t, std::FILE*, uint64_t) { return 0; }

}  // namespace pw

namespace pw {

WholeFileCopy appendWholeFileInKernel(const std::string&, uint64_t, uint8_t*, size_t, std::FILE*) {
    return {};
}

}  // namespace pw
