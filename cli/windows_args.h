// The command line as Windows users type it. cmd.exe hands the program one
// string and leaves wildcards to it; the C runtime's split turns \" into a
// quote, so "C:\My Sounds\" arrives as C:\My Sounds" and swallows the words
// after it. These rules are plain text work, so they are tested everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pwcli {

struct WindowsArg {
    std::string text;
    bool pattern = false;  // a '*' or '?' outside quotes: names files by wildcard
};

// Splits a whole command line (program name first) as the C runtime does,
// but for one case: a backslash before the quote that closes an argument
// (at its end, before a space or the line's end) stays a backslash, since a
// quote cannot be part of a Windows path. An argument that already holds a
// quote keeps the runtime's reading, so captions with quotes come through.
std::vector<WindowsArg> splitWindowsCommandLine(std::string_view line);

// '*' and '?' over a whole name, letters compared without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Each pattern argument replaced by the names it matches in its folder, in
// name order, as the folder path given plus the name; a pattern that matches
// nothing, or has a wildcard in its folder part, stays as typed, so the
// command says what it cannot find.
std::vector<std::string> expandWildcards(const std::vector<WindowsArg>& args);

// The program's name as started, for its help: "packwright-cli" for
// C:\tools\packwright-cli.exe or packwright-cli.
std::string programName(std::string_view argv0);

// The arguments, program name first, as UTF-8: argv itself on POSIX; on
// Windows read wide from the system and treated as above.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace pwcli
