// Random access to the bytes of an untrusted input, from a file or from
// memory, so the readers and checkers run the same way on disk files and on
// the byte strings that tests and the fuzzer hand them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "file_io.h"
#include "status.h"

namespace pw {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Exactly n bytes at offset, or false (past the end, or a read error).
    virtual bool readAt(uint64_t offset, void* dst, size_t n) = 0;
    // Set when a read failed although the range lay inside the source.
    virtual bool failed() const { return false; }
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* bytes, size_t count) : bytes_(bytes), count_(count) {}
    uint64_t size() const override { return count_; }
    bool readAt(uint64_t offset, void* dst, size_t n) override;

private:
    const uint8_t* bytes_;
    size_t count_;
};

// Small reads near each other (chunk headers, index entries) are served from
// one 4 KiB window, so walking a header costs one read instead of a seek and
// a read per field.
class FileSource : public ByteSource {
public:
    Status open(const std::string& path) { return file_.open(path); }
    uint64_t size() const override { return file_.size(); }
    bool readAt(uint64_t offset, void* dst, size_t n) override;
    bool failed() const override { return failed_; }
    // The file itself, for streaming its data once it has been checked; its
    // position is wherever the last read left it.
    InFile& file() { return file_; }

private:
    InFile file_;
    bool failed_ = false;
    uint8_t window_[4096];
    uint64_t windowStart_ = 0;
    size_t windowLength_ = 0;
};

// True when [offset, offset + length) lies inside a source of `size` bytes,
// computed without overflow.
constexpr bool rangeInside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// `length` bytes of another source from `offset`, seen as a source of their
// own: an archive entry read as the CAU file it holds. A range reaching past
// the base is cut at the base's end.
class SliceSource : public ByteSource {
public:
    SliceSource(ByteSource& base, uint64_t offset, uint64_t length)
        : base_(base),
          offset_(offset),
          length_(offset > base.size() ? 0 : std::min(length, base.size() - offset)) {}
    uint64_t size() const override { return length_; }
    bool readAt(uint64_t offset, void* dst, size_t n) override {
        return rangeInside(offset, n, length_) && base_.readAt(offset_ + offset, dst, n);
    }
    bool failed() const override { return base_.failed(); }

private:
    ByteSource& base_;
    uint64_t offset_;
    uint64_t length_;
};

}  // namespace pw
