#include "help_examples.h"

#include <regex>
#include <sstream>

namespace pwcli {

namespace {
constexpr std::string_view kExampleStart = "  packwright ";
}  // namespace

std::string windowsExample(std::string_view line) {
    // Built once: every run rewrites the examples of every command's help.
    static const std::regex captionLines(R"(--caption \$'[^']*')"), quoted(R"('([^']*)')"),
        temp(R"((^|[ (])/tmp/)"), root(R"((^|[ (])/)"), program(R"((^|\s)packwright )");
    std::string s(line);
    if (s.find(" | ") != std::string::npos) return "";
    // cmd.exe has no $'...' for a line break: the lines go in a file.
    s = std::regex_replace(s, captionLines, "--caption-file lines.txt");
    // Single quotes are plain characters to cmd.exe.
    s = std::regex_replace(s, quoted, "\"$1\"");
    s = std::regex_replace(s, temp, "$1%TEMP%/");
    s = std::regex_replace(s, root, "$1C:/");
    for (char& c : s)
        if (c == '/') c = '\\';
    return std::regex_replace(s, program, "$1packwright-cli ");
}

std::string withWindowsExamples(const std::string& text) {
    std::istringstream in(text);
    std::string windows;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, kExampleStart.size(), kExampleStart) == 0)
            if (std::string w = windowsExample(line); !w.empty()) windows += w + "\n";
    if (windows.empty()) return text;
    std::string out = text;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    windows.pop_back();
    return out + "\n\nIn a Windows Command Prompt:\n" + windows +
           (text.size() && text.back() == '\n' ? "\n" : "");
}

}  // namespace pwcli
