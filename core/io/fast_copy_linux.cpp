#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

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

void startWriteBack(std::FILE* out, uint64_t from, uint64_t to) {
    // Only what the stream has handed on: flushing its buffer here would
    // leave the writes after it off their boundaries. Only a hint, too:
    // whatever it does not start, the rename's flush writes.
    const off64_t handed = ::lseek64(fileno(out), 0, SEEK_CUR);
    if (handed < 0) return;
    to = std::min(to, static_cast<uint64_t>(handed));
    if (to <= from) return;
    ::sync_file_range(fileno(out), static_cast<off64_t>(from), static_cast<off64_t>(to - from),
                      SYNC_FILE_RANGE_WRITE);
}

void dropFromCache(std::FILE* in, uint64_t from, uint64_t to) {
    if (to <= from) return;
    ::posix_fadvise(fileno(in), static_cast<off_t>(from), static_cast<off_t>(to - from),
                    POSIX_FADV_DONTNEED);
}

}  // namespace pw

namespace pw {

namespace {
// Writes all n bytes or returns false with errno set.
bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
}  // namespace

WholeFileCopy appendWholeFileInKernel(const std::string& path, uint64_t size, uint8_t* head,
                                      size_t headSize, std::FILE* out) {
    WholeFileCopy r;
    r.handled = true;
    if (std::fflush(out) != 0) {
        r.why = std::strerror(errno);
        r.writeFailed = true;
        return r;
    }
    const int fout = fileno(out);
    // O_NONBLOCK: should the name have become a FIFO since it was sized, the
    // open must not hang; its reads then come back empty.
    const int fin = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fin < 0) {
        r.why = std::strerror(errno);
        return r;
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size, headSize));
    ssize_t got = want ? ::read(fin, head, want) : 0;
    if (got < 0) {
        r.why = std::string("read failed: ") + std::strerror(errno);
        ::close(fin);
        return r;
    }

    // The file's position stays at the head; copy_file_range reads from its
    // own offset.
    loff_t offset = 0;
    uint64_t done = 0;
    while (done < size) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(size - done, 1u << 30));
        ssize_t n = copy_file_range(fin, &offset, fout, nullptr, chunk, 0);
        if (n <= 0) break;  // end of file, or no in-kernel copy here
        done += static_cast<uint64_t>(n);
    }
    // What the kernel did not copy goes through a buffer; past the end of
    // the file, zeros.
    std::vector<uint8_t> buffer;
    while (done < size) {
        if (buffer.empty())
            buffer.resize(static_cast<size_t>(std::min<uint64_t>(size - done, 1u << 20)));
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(size - done, buffer.size()));
        ssize_t n = ::pread(fin, buffer.data(), chunk, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            r.why = std::string("read failed: ") + std::strerror(errno);
            break;
        }
        if (n <= 0) {
            n = static_cast<ssize_t>(chunk);
            std::memset(buffer.data(), 0, chunk);
        }
        if (!writeAll(fout, buffer.data(), static_cast<size_t>(n))) {
            r.why = std::strerror(errno);
            r.writeFailed = true;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    ::close(fin);
    return r;
}

}  // namespace pw
