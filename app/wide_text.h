// Text between the program's narrow strings and the system's wide ones.
// Sample names are UTF-8 (what a listing holds); paths are in the ANSI code
// page, as the three original commands hand them to the cores.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace pw {

// UTF-8 to wide; bytes that are not UTF-8 are read in the ANSI code page.
std::wstring wideOfUtf8(std::string_view text);
std::string utf8OfWide(std::wstring_view text);

std::wstring wideOfPath(std::string_view path);
// Characters the ANSI code page lacks become '?', which no file name holds,
// so such a path fails to open instead of naming another file.
std::string pathOfWide(std::wstring_view path);

}  // namespace pw
