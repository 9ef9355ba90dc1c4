// Byte files for the cores: an input file that refuses anything but a regular
// file (a FIFO named *.wav must not hang the run), and an output file that is
// written under a temporary name in the target's directory and renamed over
// the target only once it is complete, so a failure never leaves a partial
// file under a real name nor touches the previous one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "status.h"

namespace pw {

// What copyBytes does when `in` ends before n bytes: fail, since the file
// changed under us, or write zeros so the output keeps the length a header
// already written declares.
enum class ShortSource { Fail, PadWithZeros };

class AtomicOutFile;

// Small text inputs (caption files, listings, lists of names) are read whole,
// so each has a cap, and only regular files qualify: a folder, a device or a
// FIFO given by mistake must neither hang the run nor exhaust memory.
constexpr uint64_t kMaxCaptionFileBytes = uint64_t{16} << 20;
constexpr uint64_t kMaxListingBytes = uint64_t{64} << 20;
Result<std::string> readSmallFile(const std::string& path, uint64_t maxBytes);
// Writes `text` as the whole of `path`: under a temporary name, renamed over
// it once complete.
Status writeWholeFile(const std::string& path, const std::string& text);

// Copies go through one buffer of this size: large enough to run at disk speed,
// small enough that memory stays flat whatever the file sizes.
constexpr size_t kCopyBufferSize = 1 << 20;

// A rewrite of a large file starts each stretch of this size on its way to
// disk once it is copied, and drops the old bytes it copied from the cache:
// the disk then writes while the copy goes on, and the rename that replaces
// the old file neither waits for a whole file's writes nor frees a whole
// file's cached pages.
constexpr uint64_t kWriteBehindBytes = uint64_t{16} << 20;

class InFile {
public:
    InFile() = default;
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    ~InFile() { close(); }

    Status open(const std::string& path);
    void close();

    uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }

    // Reads up to n bytes; fewer only at the end of the file or on an error.
    size_t read(void* dst, size_t n);
    // Reads up to n bytes at `offset` in one call where the system has one;
    // the position that read() goes on from is then unspecified.
    size_t readAt(uint64_t offset, void* dst, size_t n);
    // Reads exactly n bytes or fails with a reason naming the file.
    Status readExact(void* dst, size_t n);
    Status seek(uint64_t offset);
    uint64_t position() const { return position_; }
    bool failed() const { return file_ && std::ferror(file_) != 0; }
    // Bytes [from, to) are read and not needed again: a hint to the system.
    void dropCached(uint64_t from, uint64_t to);

private:
    friend Status copyBytes(InFile&, AtomicOutFile&, uint64_t, std::vector<uint8_t>&, ShortSource);
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    std::string path_;
};

class AtomicOutFile {
public:
    AtomicOutFile() = default;
    AtomicOutFile(const AtomicOutFile&) = delete;
    AtomicOutFile& operator=(const AtomicOutFile&) = delete;
    ~AtomicOutFile() { abandon(); }

    // Fails before anything is written when the target could never be
    // replaced: a folder by that name, or a name too long for one file name.
    Status open(const std::string& targetPath);
    // Each write goes straight to the system, for callers that gather their
    // own large writes; call it before the first write.
    void unbuffered();
    Status write(const void* src, size_t n);
    Status seek(uint64_t offset);
    // Flushes and closes the temporary file, so that only the rename is left;
    // callers that replace two files finish both before renaming either.
    Status finish();
    // Finishes if needed and renames over the target. After a failure nothing
    // of this file remains and the target is as it was.
    Status commit();
    // Drops the temporary file; the target is not touched.
    void abandon();

    // The caller has written `length` bytes in all: starts the disk write of
    // those since the last call once there are kWriteBehindBytes of them.
    void writeBehind(uint64_t length);

    const std::string& tempPath() const { return tempPath_; }

private:
    friend Status copyBytes(InFile&, AtomicOutFile&, uint64_t, std::vector<uint8_t>&, ShortSource);
    friend Status appendWholeFile(const std::string&, uint64_t, uint8_t*, size_t, AtomicOutFile&,
                                  std::vector<uint8_t>&);
    Status failure(const std::string& what);

    std::FILE* file_ = nullptr;
    bool finished_ = false;
    uint64_t writtenBack_ = 0;
    std::string target_;
    std::string tempPath_;
};

// The longest single file name the file systems we write to accept.
constexpr size_t kMaxFileNameBytes = 255;

// Renames a complete archive, and then its listing when there is one, over
// their targets: both are finished (flushed and closed) before the first
// rename, so a failure before it leaves both old files; a failure of the last
// rename sets archiveReplaced.
struct PairCommit {
    Status status;
    bool archiveReplaced = false;
};
PairCommit commitArchiveAndListing(AtomicOutFile& archive, AtomicOutFile* listing);

// A fresh name in `target`'s folder that matches neither "*.cau" nor "*wav",
// so a run that is killed leaves nothing a later enumeration would pick up.
std::string temporaryPathBeside(const std::string& target);

// Appends the first `size` bytes of the file at `path` (its size as the caller
// found it) to `out` and puts its first `headSize` bytes in `head`; bytes the
// file no longer has are written as zeros. Where the system allows, that is one
// open, one read and an in-kernel copy, with no seek or size query.
Status appendWholeFile(const std::string& path, uint64_t size, uint8_t* head, size_t headSize,
                       AtomicOutFile& out, std::vector<uint8_t>& buffer);

// Appends the n bytes from `in`'s current position to `out`. `buffer` is
// reused between calls.
Status copyBytes(InFile& in, AtomicOutFile& out, uint64_t n, std::vector<uint8_t>& buffer,
                 ShortSource onShort = ShortSource::Fail);

}  // namespace pw
