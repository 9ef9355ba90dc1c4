#include <unistd.h>

#include <algorithm>

#include "fast_copy.h"

namespace pw {

uint64_t copyInKernel(std::FILE* in, uint64_t inOffset, std::FILE* out, uint64_t n) {
    if (std::fflush(out) != 0) return 0;
    const int fin = fileno(in), fout = fileno(out);
    loff_t offset = static_cast<loff_t>(inOffset);
    uint64_t done = 0;
    while (done < n) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(n - done, 1u << 30));
        ssize_t got = copy_file_range(fin, &offset, fout, nullptr, want, 0);
        if (got <= 0) break;  // end of file, or not possible here: the caller goes on
        done += static_cast<uint64_t>(got);
    }
    return done;
}

}  // namespace pw
