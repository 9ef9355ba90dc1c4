// The file-system services of core/platform.h over the ANSI Win32 API.
#include <windows.h>

#include "paths.h"
#include "platform.h"

namespace pw {

namespace {
std::string lastErrorText(DWORD code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n ? std::string(text, n) : "system error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}
}  // namespace

std::vector<std::string> listMatching(const std::string& dir, std::string_view suffix,
                                      Status& status) {
    std::vector<std::string> names;
    status = Status::success();
    std::string pattern = dir + "*" + std::string(suffix);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
            status = Status::failure("cannot list " + pattern + ": " + lastErrorText(code));
        return names;
    }
    do {
        // The wildcard also matches 8.3 short names: "x.caux" is X~1.CAU to
        // it. Only names that really end in the suffix count.
        std::string_view name = entry.cFileName;
        if (name != "." && name != ".." && endsWithNoCase(name, suffix)) names.emplace_back(name);
    } while (FindNextFileA(find, &entry) > 0);
    FindClose(find);
    return names;
}

void removeFile(const std::string& path) { DeleteFileA(path.c_str()); }

Status replaceFile(const std::string& from, const std::string& to) {
    if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return Status::failure("cannot replace " + to + ": " + lastErrorText(GetLastError()));
    return Status::success();
}

std::string executablePath() {
    // A path longer than MAX_PATH is cut to fit the buffer; grow until it is not.
    std::string buf(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

}  // namespace pw
