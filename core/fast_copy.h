// Copying file to file inside the kernel where the system offers it, so large
// packs run at the speed of a plain concatenation instead of moving every byte
// through a user-space buffer twice.
#pragma once

#include <cstdint>
#include <cstdio>

namespace pw {

// Copies up to n bytes from `in` at `inOffset` to the end of `out` (flushed
// first) and returns how many it copied; 0 where the system has no such copy
// or refuses it. The caller copies whatever remains the ordinary way and so
// also reports any error itself.
uint64_t copyInKernel(std::FILE* in, uint64_t inOffset, std::FILE* out, uint64_t n);

}  // namespace pw
