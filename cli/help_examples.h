// Every --help shows its examples twice: as typed in a Linux shell, and as
// typed in a Windows Command Prompt (packwright-cli, backslashes, double
// quotes, a caption file instead of $'...'), so a Windows user copies no
// line that cmd.exe reads otherwise.
#pragma once

#include <string>
#include <string_view>

namespace pwcli {

// The Command Prompt form of one example line ("  packwright ..."); empty
// when the line has no such form (a pipe into a Linux player).
std::string windowsExample(std::string_view line);

// `text` followed by its example lines in their Command Prompt form, under a
// heading of their own; `text` as it is when it has none.
std::string withWindowsExamples(const std::string& text);

}  // namespace pwcli
