// Copying file to file inside the kernel where the system offers it, so large
// packs run at the speed of a plain concatenation instead of moving every byte
// through a user-space buffer twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pw {

// Copies up to n bytes from `in` at `inOffset` to the end of `out` (flushed
// first) and returns how many it copied; 0 where the system has no such copy
// or refuses it. The caller copies whatever remains the ordinary way and so
// also reports any error itself.
uint64_t copyInKernel(std::FILE* in, uint64_t inOffset, std::FILE* out, uint64_t n);

// Starts writing bytes [from, to) of `out` to disk without waiting, as far as
// the stream has handed them to the system; nothing where the system has no
// such call.
void startWriteBack(std::FILE* out, uint64_t from, uint64_t to);
// Drops bytes [from, to) of `in` from the system's cache; nothing where the
// system has no such call.
void dropFromCache(std::FILE* in, uint64_t from, uint64_t to);

struct WholeFileCopy {
    bool handled = false;      // false where the system has no such path: use the portable one
    std::string why;           // empty on success; a reason without the path
    bool writeFailed = false;  // the error is the output's, not the input's
};

// Appends the first `size` bytes of the file at `path` to the end of `out`
// (flushed first) and puts its first `headSize` bytes in `head`, with one
// open, one read for the head and an in-kernel copy from offset 0, and no
// seek or size query on either file: the caller knows the size. A file that
// ends early is made up with zeros to `size`.
WholeFileCopy appendWholeFileInKernel(const std::string& path, uint64_t size, uint8_t* head,
                                      size_t headSize, std::FILE* out);

}  // namespace pw
