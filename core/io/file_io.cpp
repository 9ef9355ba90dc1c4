/*
 * Wraps files for reading and for replacing a target atomically. InFile refuses anything but a
 * regular file, records its size at open and counts its own position as it reads; readAt reads at
 * an offset, with pread outside Windows. AtomicOutFile writes into a randomly named temporary in
 * the target's folder and registers it as live. Only commit puts it in the target's place, and
 * abandon closes and removes it. copyBytes and appendWholeFile let the kernel copy first and send
 * what remains through a buffer, padding a short source with zeros when asked.
 */
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "fast_copy.h"
#include "live_temps.h"
#include "paths.h"
#include "platform.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace pw {

namespace {
// A zero errno gets a generic reason instead of the text strerror gives for 0.
std::string reasonOf(int err) { return err ? std::strerror(err) : "input/output error"; }

int seek64(std::FILE* f, uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// Used after an in-kernel copy to put the output stream back at the file's end.
int seek64End(std::FILE* f) {
#if defined(_WIN32)
    return _fseeki64(f, 0, SEEK_END);
#else
    return fseeko(f, 0, SEEK_END);
#endif
}

// The tag temporaryPathBeside puts between the target's name and ".tmp".
constexpr size_t kTagDigits = 12;

// Matches only the shape temporaryPathBeside produces: a leading dot, a non-empty stem, '.pw',
// twelve lowercase hex digits and '.tmp'. For example, '.a.pw0123456789ab.tmp' has 21 bytes and
// passes, because the size test needs more than tail + 1 = 20 bytes, which keeps the stem
// non-empty.
bool isOurTemporary(std::string_view name) {
    constexpr std::string_view pw = ".pw", tmp = ".tmp";
    const size_t tail = pw.size() + kTagDigits + tmp.size();
    if (name.size() <= tail + 1 || name[0] != '.' || name.substr(name.size() - tmp.size()) != tmp)
        return false;
    std::string_view tag = name.substr(name.size() - tail, pw.size() + kTagDigits);
    if (tag.substr(0, pw.size()) != pw) return false;
    return std::all_of(tag.begin() + pw.size(), tag.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A run that was killed outright leaves its temporary files behind; the next
// run that writes into that folder removes those over an hour old (younger
// ones may belong to a run still going). Each folder is looked at once.
void sweepStaleTemporaries(const std::string& dir) {
    // The insert fails for a folder seen before, so each folder is scanned at most once per
    // process.
    static std::set<std::string> swept;
    if (!swept.insert(dir).second) return;
    std::error_code ec;
    const auto cutoff = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // An empty folder name means the current folder, and any iteration error simply ends the
    // sweep.
    for (std::filesystem::directory_iterator it(fsPath(dir.empty() ? "." : dir), ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e;
        // Entries with other names, entries that are not regular files, and entries whose status
        // cannot be read are skipped, not reported.
        if (!isOurTemporary(fsPathText(it->path().filename())) || !it->is_regular_file(e)) continue;
        if (auto t = it->last_write_time(e); !e && t < cutoff)
            std::filesystem::remove(it->path(), e);
    }
}
}  // namespace

// Builds '.' + stem + '.pw' + 12 hex digits + '.tmp' in the target's folder, with 48 random bits
// from two random_device draws (32 plus the low 16 of the second).
std::string temporaryPathBeside(const std::string& target) {
    static_assert(sizeof(std::random_device::result_type) >= 4);
    std::random_device rd;
    char tag[24];
    std::snprintf(tag, sizeof tag, ".pw%08x%04x.tmp", static_cast<unsigned>(rd()),
                  static_cast<unsigned>(rd() & 0xFFFF));
    // Keep the name within the 255 bytes that file systems allow for one name.
    std::string stem = fileNameOf(target).substr(0, 200);
    // With a 200-byte stem the name is 1 + 200 + 19 = 220 bytes.
    return dirOf(target) + "." + stem + tag;
}

// Checks the kind of file before opening it: a folder or anything that is not regular is refused
// with a reason. path_ is set first, so later messages name the file even after a failed open.
Status InFile::open(const std::string& path) {
    close();
    path_ = path;
    std::error_code ec;
    auto st = std::filesystem::status(fsPath(path), ec);
    if (ec) return Status::failure(path + ": " + ec.message());
    if (std::filesystem::is_directory(st)) return Status::failure(path + ": is a folder");
    if (!std::filesystem::is_regular_file(st))
        return Status::failure(path + ": not a regular file");
    file_ = openFile(path, "rb");
    if (!file_) return Status::failure(path + ": " + reasonOf(errno));
    // The size is taken once here; a file that later grows or shrinks keeps this size.
    size_ = std::filesystem::file_size(fsPath(path), ec);
    if (ec) {
        close();
        return Status::failure(path + ": " + ec.message());
    }
    return Status::success();
}

void InFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// position_ advances by what fread returned, so it still matches the stream after a short read; a
// closed file reads 0 bytes.
size_t InFile::read(void* dst, size_t n) {
    size_t got = file_ ? std::fread(dst, 1, n, file_) : 0;
    position_ += got;
    return got;
}

// A short read is reported as a read failure when failed() says so, and otherwise as the file
// ending early.
Status InFile::readExact(void* dst, size_t n) {
    if (read(dst, n) == n) return Status::success();
    if (failed()) return Status::failure(path_ + ": read failed: " + reasonOf(errno));
    return Status::failure(path_ + ": file ends early");
}

// On Windows this seeks and reads, which moves the stream and position_. Elsewhere pread leaves
// both alone, retries after EINTR and stops at end of file or an error, returning the count it
// got.
size_t InFile::readAt(uint64_t offset, void* dst, size_t n) {
#if defined(_WIN32)
    if (!seek(offset).ok()) return 0;
    return read(dst, n);
#else
    if (!file_) return 0;
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fileno(file_), static_cast<uint8_t*>(dst) + got, n - got,
                                  static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
#endif
}

Status InFile::seek(uint64_t offset) {
    if (!file_ || seek64(file_, offset) != 0)
        return Status::failure(path_ + ": cannot seek: " + reasonOf(errno));
    position_ = offset;
    return Status::success();
}

// Only a hint to the system about bytes [from, to); it does nothing without an open file.
void InFile::dropCached(uint64_t from, uint64_t to) {
    if (file_) dropFromCache(file_, from, to);
}

// An open or write failure returns before commit, so whatever was at path stays untouched.
Status writeWholeFile(const std::string& path, const std::string& text) {
    AtomicOutFile out;
    if (Status s = out.open(path); !s.ok()) return s;
    if (Status s = out.write(text.data(), text.size()); !s.ok()) return s;
    return out.commit();
}

// Refuses a file above maxBytes before allocating anything; the message gives the limit as
// maxBytes >> 20 MiB, so 16777216 reads as 16 MiB.
Result<std::string> readSmallFile(const std::string& path, uint64_t maxBytes) {
    InFile in;
    if (Status s = in.open(path); !s.ok()) return s;
    if (in.size() > maxBytes)
        return Status::failure(path + ": " + std::to_string(in.size()) +
                               " bytes; it may hold at most " + std::to_string(maxBytes >> 20) +
                               " MiB");
    std::string text(static_cast<size_t>(in.size()), '\0');
    if (Status s = in.readExact(text.data(), text.size()); !s.ok()) return s;
    return text;
}

// Any earlier temporary is abandoned first. The name length and a folder at the target are checked
// before anything is created. Then up to 8 random names are tried in exclusive-create mode 'x', so
// an existing file is never opened, and only EEXIST leads to another attempt.
Status AtomicOutFile::open(const std::string& targetPath) {
    abandon();
    target_ = targetPath;
    writtenBack_ = 0;
    if (fileNameOf(targetPath).size() > kMaxFileNameBytes)
        return Status::failure(targetPath + ": file name too long (" +
                               std::to_string(fileNameOf(targetPath).size()) + " bytes; at most " +
                               std::to_string(kMaxFileNameBytes) + ")");
    std::error_code ec;
    if (std::filesystem::is_directory(fsPath(targetPath), ec))
        return Status::failure(targetPath + ": is a folder, so no file can replace it");
    sweepStaleTemporaries(dirOf(targetPath));
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        tempPath_ = temporaryPathBeside(targetPath);
        file_ = openFile(tempPath_, "wbx");
        if (!file_ && errno == EEXIST) continue;
        if (!file_) {
            int err = errno;
            tempPath_.clear();
            const std::string dir = dirOf(targetPath);
            // ENOENT with a missing parent folder gets its own advice; any other error is reported
            // as it is.
            if (err == ENOENT && !dir.empty() && !std::filesystem::is_directory(fsPath(dir), ec))
                return Status::failure("cannot write " + targetPath + ": the folder " + dir +
                                       " does not exist; make it first, or write elsewhere");
            return Status::failure("cannot create a file beside " + targetPath + ": " +
                                   reasonOf(err));
        }
    }
    if (!file_) {
        tempPath_.clear();
        return Status::failure("cannot find a free temporary name beside " + targetPath);
    }
    // The temporary stays recorded as live until commit or abandon drops it.
    noteLiveTemp(tempPath_);
    return Status::success();
}

// errno is saved first, because abandon's close and remove may overwrite it.
Status AtomicOutFile::failure(const std::string& what) {
    int err = errno;
    abandon();
    return Status::failure(what + " " + target_ + ": " + reasonOf(err));
}

// setvbuf only takes effect before any other operation on the stream, so this belongs right after
// open.
void AtomicOutFile::unbuffered() {
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
}

Status AtomicOutFile::write(const void* src, size_t n) {
    if (!file_) return Status::failure(target_ + ": not open");
    if (n && std::fwrite(src, 1, n, file_) != n) return failure("cannot write");
    return Status::success();
}

// Nothing happens until length exceeds writtenBack_ by kWriteBehindBytes. Then [writtenBack_,
// length) goes to startWriteBack and writtenBack_ moves to length, so each range is started once.
void AtomicOutFile::writeBehind(uint64_t length) {
    if (!file_ || length < writtenBack_ + kWriteBehindBytes) return;
    startWriteBack(file_, writtenBack_, length);
    writtenBack_ = length;
}

Status AtomicOutFile::seek(uint64_t offset) {
    if (!file_) return Status::failure(target_ + ": not open");
    if (seek64(file_, offset) != 0) return failure("cannot seek in");
    return Status::success();
}

// Flushes and closes without replacing the target, so a paired file can be finished before either
// is committed; a second call returns success at once. When both steps fail, the flush's errno is
// the one reported.
Status AtomicOutFile::finish() {
    if (finished_) return Status::success();
    if (!file_) return Status::failure(target_ + ": not open");
    bool flushed = std::fflush(file_) == 0;
    int err = errno;
    bool closed = std::fclose(file_) == 0;
    if (!closed && flushed) err = errno;
    file_ = nullptr;
    if (!flushed || !closed) {
        errno = err;
        return failure("cannot write");
    }
    // A file that is replaced keeps its permission bits (a read-only or
    // group-shared output stays so); a new one keeps the umask's.
    std::error_code ec;
    const auto old = std::filesystem::status(fsPath(target_), ec);
    // A failure to read or copy the bits is ignored, not treated as a write failure.
    if (!ec && std::filesystem::is_regular_file(old))
        std::filesystem::permissions(fsPath(tempPath_), old.permissions(), ec);
    finished_ = true;
    return Status::success();
}

// finished_ is cleared before the replace, so the object can be opened again; if the replace
// fails, the temporary is abandoned.
Status AtomicOutFile::commit() {
    if (Status s = finish(); !s.ok()) return s;
    finished_ = false;
    Status moved = replaceFile(tempPath_, target_);
    if (!moved.ok()) {
        abandon();
        return moved;
    }
    dropLiveTemp(tempPath_);
    noteCommittedOutput();
    tempPath_.clear();
    return Status::success();
}

// A second call does nothing more, since the file pointer and temporary name are cleared.
void AtomicOutFile::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    finished_ = false;
    if (!tempPath_.empty()) {
        removeFile(tempPath_);
        dropLiveTemp(tempPath_);
    }
    tempPath_.clear();
}

// Both files are finished before either is committed, so a flush or close error leaves both
// targets untouched. The two commits run while a HoldInterrupts is alive, and the returned bool is
// true only when the archive was replaced but the listing was not.
PairCommit commitArchiveAndListing(AtomicOutFile& archive, AtomicOutFile* listing) {
    PairCommit c;
    if (Status s = archive.finish(); !s.ok()) return {s, false};
    if (listing)
        if (Status s = listing->finish(); !s.ok()) return {s, false};
    HoldInterrupts hold;
    if (Status s = archive.commit(); !s.ok()) return {s, false};
    if (listing)
        if (Status s = listing->commit(); !s.ok())
            return {Status::failure("archive replaced; listing not written: " + s.why), true};
    return c;
}

// Tries the system's whole-file path first. If it is unhandled, the file is opened normally and at
// most min(file size, size, headSize) bytes go into head. The stream then returns to offset 0 so
// the copy includes the head, and either path pads a file shorter than size with zeros.
Status appendWholeFile(const std::string& path, uint64_t size, uint8_t* head, size_t headSize,
                       AtomicOutFile& out, std::vector<uint8_t>& buffer) {
    if (!out.file_) return Status::failure(out.target_ + ": not open");
    WholeFileCopy k = appendWholeFileInKernel(path, size, head, headSize, out.file_);
    if (k.handled) {
        if (k.why.empty()) return Status::success();
        // Only an output error discards the temporary being written; an input error leaves out
        // open for the caller.
        if (k.writeFailed) {
            out.abandon();
            return Status::failure("cannot write " + out.target_ + ": " + k.why);
        }
        return Status::failure(path + ": " + k.why);
    }
    InFile in;
    if (Status s = in.open(path); !s.ok()) return s;
    const size_t headBytes = static_cast<size_t>(std::min({in.size(), size, uint64_t{headSize}}));
    if (Status s = in.readExact(head, headBytes); !s.ok()) return s;
    if (Status s = in.seek(0); !s.ok()) return s;
    return copyBytes(in, out, size, buffer, ShortSource::PadWithZeros);
}

// Starts with an in-kernel copy from in's tracked position. Afterwards in is moved past the copied
// bytes and out to its end, so both streams continue where the kernel stopped. The rest goes
// through buffer, which is reused across calls and grown to at most kCopyBufferSize.
Status copyBytes(InFile& in, AtomicOutFile& out, uint64_t n, std::vector<uint8_t>& buffer,
                 ShortSource onShort) {
    uint64_t done = 0;
    if (in.file_ && out.file_ && n > 0) {
        done = copyInKernel(in.file_, in.position_, out.file_, n);
        // Both streams continue after what the kernel copied.
        if (done > 0) {
            if (Status s = in.seek(in.position_ + done); !s.ok()) return s;
            if (seek64End(out.file_) != 0) return out.failure("cannot seek in");
        }
    }
    // For example, with n = 5, done = 0 and an empty buffer, it grows to 5 bytes, not to
    // kCopyBufferSize.
    if (buffer.size() < std::min<uint64_t>(n - done, kCopyBufferSize))
        buffer.resize(static_cast<size_t>(std::min<uint64_t>(n - done, kCopyBufferSize)));
    bool ended = false;
    while (done < n) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(n - done, buffer.size()));
        // After one short read the source counts as ended, and every later chunk is all zeros
        // without another read.
        size_t got = ended ? 0 : in.read(buffer.data(), want);
        if (got < want) {
            if (in.failed())
                return Status::failure(in.path() + ": read failed: " + reasonOf(errno));
            // With Fail the message gives the missing count: n = 100, done = 0 and got = 60 report
            // 40 bytes. With PadWithZeros the gap is zero-filled, so out still receives exactly n
            // bytes.
            if (onShort == ShortSource::Fail)
                return Status::failure(in.path() + ": ended " + std::to_string(n - done - got) +
                                       " bytes early; it changed while it was read");
            ended = true;
            std::memset(buffer.data() + got, 0, want - got);
        }
        if (Status s = out.write(buffer.data(), want); !s.ok()) return s;
        done += want;
    }
    return Status::success();
}

}  // namespace pw
