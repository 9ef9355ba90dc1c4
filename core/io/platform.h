// The few file-system services whose form differs between POSIX and Windows.
// core/platform_posix.cpp implements them here; the Windows build links
// app/platform_win32.cpp instead, so core/ itself stays free of <windows.h>.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace pw {

// Names (without directory) of the entries of `dir` (ending in a separator)
// whose names end in `suffix`, letters compared without regard to case, in the
// platform's order. "." and ".." never match.
Result<std::vector<std::string>> listMatching(const std::string& dir, std::string_view suffix);

// Deletes a file; a missing file is not an error worth reporting.
void removeFile(const std::string& path);

// Moves `from` over `to`, replacing any file there in one step.
Status replaceFile(const std::string& from, const std::string& to);

// True when both paths name one existing file: the same device and inode, or
// on Windows the same volume and file id. So a hard link, another spelling of
// the path or a different case on a case-blind disk all count.
bool sameFile(const std::string& a, const std::string& b);

// Full path of the running executable, or "" when the system will not say.
std::string executablePath();

// Paths are narrow strings: bytes on POSIX; on Windows in the ANSI code page
// (what the window program's dialogs give) until the program says they are
// UTF-8, as the command line does. The system is always given wide paths.
void useUtf8Paths();

// `path` as std::filesystem takes it, and back.
std::filesystem::path fsPath(const std::string& path);
std::string fsPathText(const std::filesystem::path& path);

// std::fopen on any path; mode "wbx" creates the file only where none is,
// failing with EEXIST otherwise.
std::FILE* openFile(const std::string& path, const char* mode);

}  // namespace pw
