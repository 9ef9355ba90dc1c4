#include "fast_copy.h"

namespace pw {

uint64_t copyInKernel(std::FILE*, uint64_t, std::FILE*, uint64_t) { return 0; }

}  // namespace pw
