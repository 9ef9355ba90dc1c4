/*
 * Builds the program's argument list from the raw Windows command line. It splits the UTF-8 line
 * into words by the C runtime's quoting rules, with one exception for a backslash before a closing
 * quote. Words holding an unquoted * or ? are marked and expanded against their folder's listing.
 * On other systems commandLineArguments returns argv as given, and programName trims a path and
 * ".exe" for the help.
 */
#include "windows_args.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#endif

#include "paths.h"
#include "platform.h"
#include "text.h"

namespace pwcli {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }

#if defined(_WIN32)
std::string utf8Of(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminator, so 1 means an empty line and 0 a failed conversion; both
    // give an empty string.
    if (n <= 1) return {};
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.pop_back();  // the terminator
    return s;
}
#endif
}  // namespace

std::vector<WindowsArg> splitWindowsCommandLine(std::string_view line) {
    std::vector<WindowsArg> args;
    size_t i = 0;
    // The program's name: quotes group, backslashes are plain.
    {
        // The first word ends at a blank outside quotes, with quotes dropped and backslashes kept.
        // For example, "C:\Program Files\pw.exe" -x gives C:\Program Files\pw.exe.
        WindowsArg name;
        bool quoted = false;
        for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                name.text += line[i];
        }
        args.push_back(std::move(name));
    }
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        WindowsArg arg;
        bool quoted = false, hasQuote = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            const char c = line[i];
            if (c == '\\') {
                // Backslashes matter only before a quote. A run of n of them gives n/2
                // backslashes, and an odd n turns the quote into text.
                size_t slashes = 0;
                while (i < line.size() && line[i] == '\\') ++slashes, ++i;
                if (i >= line.size() || line[i] != '"') {
                    arg.text.append(slashes, '\\');
                    continue;
                }
                const bool closes = quoted && (i + 1 >= line.size() || isBlank(line[i + 1]));
                if (slashes % 2 == 1 && closes && !hasQuote) {
                    arg.text.append(slashes, '\\');  // "C:\My Sounds\"
                    quoted = false;
                    ++i;
                    continue;
                }
                arg.text.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg.text += '"';
                    hasQuote = true;
                    ++i;
                }
                // With an even count, the quote is left for the next pass, which toggles quoting.
                continue;  // an even count leaves the quote to group
            }
            if (c == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg.text += '"';  // "" inside quotes
                    hasQuote = true;
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            // Only unquoted wildcards mark a pattern, so a quoted "*.wav" stays literal text.
            if (!quoted && (c == '*' || c == '?')) arg.pattern = true;
            arg.text += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // Greedy with one point to go back to: the last '*' seen.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || pw::asciiLower(pattern[p]) == pw::asciiLower(name[n]))) {
            ++p, ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> expandWildcards(const std::vector<WindowsArg>& args) {
    std::vector<std::string> out;
    for (const WindowsArg& arg : args) {
        const std::string dir = pw::dirOf(arg.text), pattern = pw::fileNameOf(arg.text);
        // A wildcard in the folder part is not expanded; the word goes through as typed.
        if (!arg.pattern || dir.find_first_of("*?") != std::string::npos) {
            out.push_back(arg.text);
            continue;
        }
        std::vector<std::string> matches;
        for (const std::string& name : pw::listMatching(dir, "").value)
            if (wildcardMatch(pattern, name)) matches.push_back(name);
        if (matches.empty()) {
            out.push_back(arg.text);
            continue;
        }
        // The sort is by folded name, with byte order breaking ties, so names that fold alike
        // still come in one fixed order.
        std::sort(matches.begin(), matches.end(), [](const std::string& a, const std::string& b) {
            const std::string fa = pw::foldedName(a), fb = pw::foldedName(b);
            return fa != fb ? fa < fb : a < b;
        });
        // The folder part is kept exactly as typed in front of each match.
        for (const std::string& name : matches) out.push_back(dir + name);
    }
    return out;
}

std::string programName(std::string_view argv0) {
    std::string name = pw::fileNameOf(argv0);
    // ".exe" is dropped in any letter case; a name that would end up empty falls back to
    // "packwright".
    if (pw::endsWithNoCase(name, ".exe")) name.resize(name.size() - 4);
    return name.empty() ? "packwright" : name;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    pw::useUtf8Paths();
    // Messages are UTF-8 from here on; the console is given back as it was.
    static const UINT consolePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit([] { SetConsoleOutputCP(consolePage); });
    std::vector<WindowsArg> split = splitWindowsCommandLine(utf8Of(GetCommandLineW()));
    // front() always exists, since splitWindowsCommandLine pushes the program name even for an
    // empty line.
    std::vector<std::string> args{split.front().text};
    split.erase(split.begin());
    for (std::string& a : expandWildcards(split)) args.push_back(std::move(a));
    return args;
#else
    // With argc 0 there is no argv[0], so a default name stands first.
    if (argc < 1) return {"packwright"};
    return std::vector<std::string>(argv, argv + argc);
#endif
}

}  // namespace pwcli
