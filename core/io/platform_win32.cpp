// The file-system services of core/platform.h over the wide Win32 API. Narrow
// paths are in the ANSI code page, as the window program's dialogs give
// them, or UTF-8 once the command line says so; either way the system gets
// wide paths, so no name is lost to the code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "paths.h"
#include "platform.h"

namespace pw {

namespace {
UINT pathCodePage = CP_ACP;

std::wstring widen(std::string_view s) {
    if (s.empty()) return {};
    const int n =
        MultiByteToWideChar(pathCodePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(pathCodePage, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string narrow(std::wstring_view w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(pathCodePage, 0, w.data(), static_cast<int>(w.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(pathCodePage, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";

// Past 248 characters (the limit for a folder) the system takes a path only
// with the \\?\ prefix, which turns off its clean-up: so such a path is made
// full first, which also turns '/' into '\'.
std::wstring widePath(const std::string& path) {
    std::wstring w = widen(path);
    if (w.size() < MAX_PATH - 12 || w.compare(0, kLongPrefix.size(), kLongPrefix) == 0) return w;
    const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return w;
    std::wstring full(n, L'\0');
    full.resize(GetFullPathNameW(w.c_str(), n, full.data(), nullptr));
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return std::wstring(kLongPrefix) + full;
}

std::string lastErrorText(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string s = n ? narrow(std::wstring_view(text, n)) : "system error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

int errnoOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}
}  // namespace

void useUtf8Paths() { pathCodePage = CP_UTF8; }

std::filesystem::path fsPath(const std::string& path) {
    return std::filesystem::path(widePath(path));
}

std::string fsPathText(const std::filesystem::path& path) {
    std::wstring_view w = path.native();
    if (w.compare(0, kLongPrefix.size(), kLongPrefix) == 0) w.remove_prefix(kLongPrefix.size());
    return narrow(w);
}

std::FILE* openFile(const std::string& path, const char* mode) {
    const std::wstring wide = widePath(path);
    if (std::string_view(mode) != "wbx") return _wfopen(wide.c_str(), widen(mode).c_str());
    // The C runtime has no exclusive create; the system does.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        errno = EIO;
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
}

Result<std::vector<std::string>> listMatching(const std::string& dir, std::string_view suffix) {
    using Names = Result<std::vector<std::string>>;
    std::vector<std::string> names;
    std::string pattern = dir + "*" + std::string(suffix);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(widePath(pattern).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
            return Names::failure("cannot list " + pattern + ": " + lastErrorText(code));
        return Names::of({});
    }
    do {
        // The wildcard also matches 8.3 short names: "x.caux" is X~1.CAU to
        // it. Only names that really end in the suffix count.
        std::string name = narrow(entry.cFileName);
        if (name != "." && name != ".." && endsWithNoCase(name, suffix))
            names.push_back(std::move(name));
    } while (FindNextFileW(find, &entry) > 0);
    FindClose(find);
    return Names::of(std::move(names));
}

void removeFile(const std::string& path) { DeleteFileW(widePath(path).c_str()); }

Status replaceFile(const std::string& from, const std::string& to) {
    if (!MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return Status::failure("cannot replace " + to + ": " + lastErrorText(GetLastError()));
    return Status::success();
}

bool sameFile(const std::string& a, const std::string& b) {
    auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        // No access asked: only the identity is read. Folders open with the flag.
        HANDLE h = CreateFileW(widePath(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!identify(a, ia) || !identify(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string executablePath() {
    // A path longer than MAX_PATH is cut to fit the buffer; grow until it is not.
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            return narrow(buf);
        }
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

}  // namespace pw
