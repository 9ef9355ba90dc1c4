/*
 * POSIX versions of the platform file services, passing narrow byte paths straight to the C
 * library and POSIX calls with no conversion, so fsPath, fsPathText and useUtf8Paths have nothing
 * to do. Failures that are reported carry the errno text; removal ignores its result.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "paths.h"
#include "platform.h"

namespace pw {

Result<std::vector<std::string>> listMatching(const std::string& dir, std::string_view suffix) {
    using Names = Result<std::vector<std::string>>;
    std::vector<std::string> names;
    // An empty dir stands for the current folder, matching the "" that dirOf gives for a bare file
    // name.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Names::failure("cannot open folder " + dir + ": " + std::strerror(errno));
    // Entries come in readdir's order, unsorted.
    while (const dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (endsWithNoCase(name, suffix)) names.emplace_back(name);
    }
    closedir(d);
    return Names::of(std::move(names));
}

void useUtf8Paths() {}

std::filesystem::path fsPath(const std::string& path) { return std::filesystem::path(path); }

std::string fsPathText(const std::filesystem::path& path) { return path.string(); }

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

void removeFile(const std::string& path) { std::remove(path.c_str()); }

Status replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return Status::failure("cannot replace " + to + ": " + std::strerror(errno));
    return Status::success();
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string executablePath() {
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink adds no terminator and truncates without saying so, so a result that fills the
        // buffer may be cut and the buffer doubles: a 300-byte path does not fit 256, then fits
        // 512.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace pw
