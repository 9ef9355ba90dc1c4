/*
 * Lets commands treat "-" as a file name by passing stdin or stdout through a temporary file named
 * after the process id. readThroughFile reads all of stdin within a byte cap, writes it to a
 * scratch file, hands that path to a callback and removes the file. writeThroughStdout lets a
 * callback write the file first and copies it to stdout only when that write succeeded. On Windows
 * both switch the stream to binary mode.
 */
#include "std_files.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "file_io.h"
#include "live_temps.h"
#include "platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifdef _WIN32
#include <process.h>
#define PW_GETPID _getpid
#else
#include <unistd.h>
#define PW_GETPID getpid
#endif

namespace pwcli {

namespace {
void binaryMode(std::FILE* f) {
#ifdef _WIN32
    // Text mode in the Windows C runtime would translate line endings inside WAV or CAU bytes.
    _setmode(_fileno(f), _O_BINARY);
#else
    (void)f;
#endif
}
}  // namespace

pw::Result<std::string> readStdin(size_t cap) {
    using Text = pw::Result<std::string>;
    binaryMode(stdin);
    std::string out;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
        // The cap is checked before appending. A stdin of exactly `cap` bytes passes; one byte
        // more fails, and no partial text is returned.
        if (out.size() + n > cap)
            return Text::failure("stdin: more than " + std::to_string(cap) + " bytes");
        out.append(buf, n);
    }
    if (std::ferror(stdin)) return Text::failure("stdin: read failed");
    return Text::of(std::move(out));
}

pw::Status readThroughFile(size_t cap, const std::function<void(const std::string&)>& read) {
    pw::Result<std::string> in = readStdin(cap);
    if (!in.ok()) return in.status;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    // When no temp directory is known, the scratch file goes in the current directory.
    if (ec) dir = ".";
    const std::string temp =
        pw::fsPathText(dir / ("packwright-stdin-" + std::to_string(PW_GETPID()) + ".tmp"));
    // A scratch file, not an output: an interrupt removes it, and it does
    // not count as something the run changed.
    std::FILE* f = pw::openFile(temp, "wbx");
    // "wbx" refuses an existing file. A leftover with the same process id gives this error rather
    // than being overwritten.
    if (!f) return pw::Status::failure("cannot create " + temp + " for stdin");
    pw::noteLiveTemp(temp);
    const bool written = std::fwrite(in.value.data(), 1, in.value.size(), f) == in.value.size();
    // `read` runs only when every byte was written and the file closed.
    if (std::fclose(f) == 0 && written) read(temp);
    pw::removeFile(temp);
    pw::dropLiveTemp(temp);
    return written ? pw::Status::success() : pw::Status::failure(temp + ": write failed");
}

pw::Status writeThroughStdout(const std::function<pw::Status(const std::string&)>& write) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = ".";
    const std::string temp =
        pw::fsPathText(dir / ("packwright-stdout-" + std::to_string(PW_GETPID()) + ".tmp"));
    pw::Status s = write(temp);
    // When `write` fails, its partial file is removed and stdout gets nothing.
    if (!s.ok()) {
        pw::removeFile(temp);
        return s;
    }
    pw::InFile in;
    if (s = in.open(temp); !s.ok()) return s;
    binaryMode(stdout);
    std::vector<char> buf(pw::kCopyBufferSize);
    bool failed = false;
    for (size_t n; (n = in.read(buf.data(), buf.size())) > 0;)
        if (std::fwrite(buf.data(), 1, n, stdout) != n) {
            failed = true;
            break;
        }
    // The flush is checked even after a failed fwrite, so buffered bytes that never reached stdout
    // also count as a failure.
    failed = std::fflush(stdout) != 0 || failed || in.failed();
    in.close();
    pw::removeFile(temp);
    return failed ? pw::Status::failure("stdout: write failed") : pw::Status::success();
}

}  // namespace pwcli
