// The README's synopsis of the command line and each subcommand's --help say
// the same: the same subcommands, the same options, each with the same value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "help_examples.h"
#include "run_cli.h"

using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

using Lines = std::vector<std::string>;

// Splits on '\n' only, so a trailing '\r' stays part of its line, and text that ends in a newline
// gives no empty last line.
Lines splitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// These are whitespace-separated tokens, so runs of spaces collapse and no word is ever empty;
// exampleOptions reads word[0] on that basis.
Lines words(const std::string& s) {
    Lines out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Counts a dash followed by a letter or by a second dash, so "-o" and "--wav" count but "-"
// (standard output in "-o -") does not. The uint8_t cast keeps a negative char away from
// std::isalpha.
bool isOptionName(const std::string& w) {
    return w.size() > 1 && w[0] == '-' && (w[1] == '-' || std::isalpha(uint8_t(w[1])));
}

// Option name -> its value's name, "" for a flag.
using OptionValues = std::map<std::string, std::string>;

// The lines under the heading `title` (as "Title:"), up to the first blank line.
Lines helpSection(const std::string& help, const std::string& title) {
    Lines out;
    bool in = false;
    for (const std::string& line : splitLines(help)) {
        // The heading must be the whole line. The blank line that ends the first matching section
        // breaks the loop, so a later section with the same title is never read, and a missing
        // heading gives an empty list.
        if (line == title + ":") {
            in = true;
        } else if (in && line.empty()) {
            break;
        } else if (in) {
            out.push_back(line);
        }
    }
    return out;
}

// An option as --help lists it: its names (-o and --output) and its value.
struct HelpOption {
    Lines names;
    std::string value;  // "" for a flag
};

// "  --caption TEXT Excludes: --caption-file", "  --min N:UINT in [1 - 1023]=3",
// "  --force                   Replace ...": the option's own text ends at
// two spaces; a description on a line of its own is indented further.
std::vector<HelpOption> helpOptionList(const std::string& help) {
    std::vector<HelpOption> out;
    for (const std::string& line : helpSection(help, "Options")) {
        // Entries are only the lines whose option text starts at column 2. A wrapped description
        // such as "- a description that starts with a dash" is indented further, so it is skipped
        // even though it begins with a dash.
        if (!startsWith(line, "  -")) continue;
        // The option's text ends at the first double space after column 2. With none, find gives
        // npos and substr keeps the rest of the line, so "--caption TEXT Excludes: --caption-file"
        // keeps all four words.
        const Lines w = words(line.substr(2, line.find("  ", 2) - 2));
        HelpOption o;
        // A second word such as "Excludes:" or "REQUIRED" means the option takes no value.
        // Otherwise a type suffix is cut at ':', so "N:UINT" gives N.
        if (w.size() > 1 && w[1].back() != ':' && w[1] != "REQUIRED")
            o.value = w[1].substr(0, w[1].find(':'));
        std::istringstream names(w[0]);
        // Names are split on commas in the order listed, so "-h,--help" makes names.back()
        // "--help".
        for (std::string name; std::getline(names, name, ',');) o.names.push_back(name);
        out.push_back(o);
    }
    return out;
}

// Every name of every option, with its value.
OptionValues helpOptions(const std::string& help) {
    OptionValues out;
    for (const HelpOption& o : helpOptionList(help))
        for (const std::string& name : o.names) out[name] = o.value;
    return out;
}

// The synopsis lines under "## The command line", a continued line joined
// to the one it continues, by subcommand.
std::map<std::string, std::string> readmeSynopsis(const std::string& readme) {
    std::map<std::string, std::string> out;
    // inSection starts at the exact heading, and the next "## " heading ends the scan. inBlock
    // records that a synopsis line has been seen: blank lines before the block are skipped, and
    // any other line after it ends the read, so only the first block counts.
    bool inSection = false, inBlock = false;
    std::string* current = nullptr;
    for (const std::string& line : splitLines(readme)) {
        if (startsWith(line, "## ")) {
            if (inSection) break;
            inSection = line == "## The command line";
            continue;
        }
        if (!inSection) continue;
        // A synopsis line is indented four spaces and keyed by its second word, the subcommand.
        // The stored text drops that indent, and a repeated subcommand replaces the earlier line.
        if (startsWith(line, "    packwright ")) {
            inBlock = true;
            const Lines w = words(line);
            // std::map never moves its nodes when others are inserted, so current stays valid.
            // Each continuation line, indented five or more spaces, is appended with one space, as
            // "[--replace]" then "[--ascii]".
            current = &out[w[1]];
            *current = line.substr(4);
        } else if (inBlock && startsWith(line, "     ") && current) {
            *current += " " + line.substr(line.find_first_not_of(' '));
        } else if (inBlock) {
            break;
        }
    }
    return out;
}

// The options of one synopsis line with their values: "[-o DIR|-]" is -o
// with DIR; "[--exact | --mono]" two flags; a value ends its bracket.
OptionValues synopsisOptions(const std::string& line) {
    OptionValues out;
    const Lines w = words(line);
    auto bare = [](std::string s) {
        while (!s.empty() && s.front() == '[') s.erase(0, 1);
        while (!s.empty() && s.back() == ']') s.pop_back();
        return s;
    };
    for (size_t i = 0; i < w.size(); ++i) {
        const std::string name = bare(w[i]);
        if (!isOptionName(name)) continue;
        std::string value;
        // The next word is taken as the value only if this word leaves its bracket open and the
        // next word exists, is not "|", opens no new bracket and is not an option itself. So "[-o
        // DIR|-]" gives DIR after the cut at '|', "[--exact | --mono]" gives two flags, "[--wav]"
        // stays a flag, and in "-o OUT IN" OUT is the value.
        if (w[i].back() != ']' && i + 1 < w.size() && w[i + 1] != "|" && w[i + 1][0] != '[' &&
            !isOptionName(bare(w[i + 1]))) {
            value = bare(w[i + 1]);
            value = value.substr(0, value.find('|'));
        }
        out[name] = value;
    }
    return out;
}

// The options an example line of a footer uses, "  packwright [-q] NAME ...",
// up to a pipe or a second command.
Lines exampleOptions(const std::string& line, const std::string& command) {
    Lines out;
    const Lines w = words(line);
    bool after = false;
    for (const std::string& word : w) {
        // Stopping at a pipe, "&&", a redirection or a parenthesised aside keeps a second
        // command's options, like play's -t, out of the list.
        if (word == "|" || word == "&&" || word == "<" || word == ">" || word[0] == '(') break;
        // Only words after the subcommand's name count, so a global option like -q before it is
        // left out.
        if (word == command) after = true;
        if (after && isOptionName(word)) out.push_back(word);
    }
    return out;
}

TEST(CliHelp, ParsersReadTheLayoutsTheyMeet) {
    const std::pair<const char*, OptionValues> synopses[] = {
        {"packwright pack DIR NAME [-o PATH] [--placeholder FILE]",
         {{"-o", "PATH"}, {"--placeholder", "FILE"}}},
        {"packwright extract ARCHIVE [NAME|ID...] [-o DIR|-] [--wav] [--force]",
         {{"-o", "DIR"}, {"--wav", ""}, {"--force", ""}}},
        {"packwright x [--caption TEXT | --caption-file FILE] [--exact | --mono] -o OUT IN",
         {{"--caption", "TEXT"},
          {"--caption-file", "FILE"},
          {"--exact", ""},
          {"--mono", ""},
          {"-o", "OUT"}}},
        {"packwright hash NAME...", {}},
    };
    for (const auto& [line, want] : synopses) EXPECT_EQ(synopsisOptions(line), want) << line;

    // The sample has a Positionals section, a constraint with no double space before it, a range
    // with spaces inside, a description line starting with "-", and a footer example after the
    // blank line.
    const std::string help =
        "Usage: packwright x [OPTIONS] A\n\nPositionals:\n  A TEXT REQUIRED   An input\n\n"
        "Options:\n"
        "  -h,--help                   Print this help message and exit\n"
        "  -o,--output OUT REQUIRED    Write here\n"
        "  --caption TEXT Excludes: --caption-file\n"
        "                              Caption text\n"
        "  --exact Excludes: --mono    Refuse\n"
        "  --min N:UINT in [1 - 1023]=3\n"
        "                              - a description that starts with a dash\n"
        "  --force                     Replace -o files\n\n"
        "  packwright x --fake a\n";
    // --caption-file appears only after "Excludes:" and --fake only in the footer, so neither may
    // be read.
    const OptionValues want = {{"-h", ""},          {"--help", ""},        {"-o", "OUT"},
                               {"--output", "OUT"}, {"--caption", "TEXT"}, {"--exact", ""},
                               {"--min", "N"},      {"--force", ""}};
    EXPECT_EQ(helpOptions(help), want);

    // The line under "## Before", the second block after a blank line and the "## After" heading
    // must all be left out. The wrapped add line must come back joined.
    const std::string readme =
        "## Before\n\n    packwright nope X\n\n## The command line\n\n"
        "    packwright add ARCHIVE [--replace]\n"
        "                   [--ascii]\n"
        "    packwright hash NAME...\n\n"
        "    packwright example-not-synopsis\n\n## After\n";
    const std::map<std::string, std::string> wantSynopsis = {
        {"add", "packwright add ARCHIVE [--replace] [--ascii]"},
        {"hash", "packwright hash NAME..."}};
    EXPECT_EQ(readmeSynopsis(readme), wantSynopsis);

    // -q comes before the command and --x after "&&", so both are excluded. In the second case,
    // the "-" after -o is not an option and play's options lie past the pipe.
    EXPECT_EQ(exampleOptions("  packwright -q verify a.tpa --json && echo ok --x", "verify"),
              (Lines{"--json"}));
    EXPECT_EQ(exampleOptions("  packwright extract a.tpa -o - --wav | play -t wav -", "extract"),
              (Lines{"-o", "--wav"}));
}

TEST(CliHelp, ReadmeSynopsisMatchesEveryHelp) {
    fx::TempDir tmp;
    const std::map<std::string, std::string> synopsis =
        readmeSynopsis(fx::readText(PACKWRIGHT_README));
    ASSERT_FALSE(synopsis.empty()) << PACKWRIGHT_README << " has no synopsis block";

    RunResult root = packwright(tmp, "--help");
    ASSERT_EQ(root.code, 0);
    Lines commands;
    // Subcommands come from the root --help, as the first word of each line under "Subcommands",
    // so every listed subcommand needs a README line.
    for (const std::string& line : helpSection(root.out, "Subcommands"))
        commands.push_back(words(line).at(0));
    ASSERT_FALSE(commands.empty()) << root.out;

    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        RunResult r = packwright(tmp, command + " --help");
        ASSERT_EQ(r.code, 0) << r.err;
        const auto line = synopsis.find(command);
        ASSERT_NE(line, synopsis.end()) << "README has no synopsis line for " << command;
        const OptionValues inReadme = synopsisOptions(line->second);

        // Each option by any one of the names --help gives it.
        const OptionValues inHelp = helpOptions(r.out);
        // The loop below skips the help entry, so this check is what shows the Options section was
        // read at all.
        ASSERT_TRUE(inHelp.count("--help")) << r.out;
        // One matching name is enough. With several, the last one listed is compared, so a flag on
        // one side and a value on the other fails the EXPECT_EQ.
        for (const HelpOption& o : helpOptionList(r.out)) {
            if (o.names.back() == "--help") continue;
            std::string found;
            for (const std::string& n : o.names)
                if (inReadme.count(n)) found = n;
            if (found.empty()) {
                ADD_FAILURE() << o.names.back() << " is in --help but not on the README's line:\n"
                              << line->second;
            } else {
                EXPECT_EQ(inReadme.at(found), o.value)
                    << found << " takes a different value in the README than in --help";
            }
        }
        // This is the reverse direction: every option on the README line must be some name that
        // --help lists.
        for (const auto& [name, value] : inReadme)
            EXPECT_TRUE(inHelp.count(name))
                << name << " is on the README's line but not in --help:\n"
                << r.out;

        // The footer teaches by example, and its examples use real options.
        bool example = false;
        // An example is a line starting "  packwright " that has the subcommand as a separate
        // word. At least one is required, and each option it uses must be in this subcommand's
        // --help.
        for (const std::string& l : splitLines(r.out)) {
            if (!startsWith(l, "  packwright ") || !contains(l, " " + command + " ")) continue;
            example = true;
            for (const std::string& opt : exampleOptions(l, command))
                EXPECT_TRUE(inHelp.count(opt)) << "example uses " << opt << ": " << l;
        }
        EXPECT_TRUE(example) << "no example in " << command << " --help";
    }
    for (const auto& [command, line] : synopsis)
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end())
            << "README's synopsis names " << command << ", which is no subcommand";
}

TEST(CliHelp, ExamplesAreShownAsACommandPromptTakesThem) {
    // Each pair is an example as help writes it and the Command Prompt line windowsExample must
    // return for it. The cases cover packwright-cli, backslash paths, double quotes, %TEMP% for
    // /tmp, a drive letter for other absolute paths, a caption file for $'...', and "" where no
    // form exists.
    const std::pair<const char*, const char*> cases[] = {
        {"  packwright dir2caus sounds/", "  packwright-cli dir2caus sounds\\"},
        {"  packwright wav2cau door.wav --caption $'Who?\\nMe.' --caption-times 1.5,3",
         "  packwright-cli wav2cau door.wav --caption-file lines.txt --caption-times 1.5,3"},
        {"  packwright hash missing 'Sounds\\Door'",
         "  packwright-cli hash missing \"Sounds\\Door\""},
        {"  packwright cau2wav door.cau -o /tmp/listen.wav",
         "  packwright-cli cau2wav door.cau -o %TEMP%\\listen.wav"},
        {"  packwright pack sounds/ -o /mods/mod.tpa   (and /mods/mod_SampleIDs.txt)",
         "  packwright-cli pack sounds\\ -o C:\\mods\\mod.tpa   (and C:\\mods\\mod_SampleIDs.txt)"},
        {"  packwright adpcm a.wav -o b.wav && packwright wav2cau b.wav",
         "  packwright-cli adpcm a.wav -o b.wav && packwright-cli wav2cau b.wav"},
        // No Command Prompt form: Windows has no such player.
        {"  packwright extract s.tpa door --wav -o - | play -t wav -", ""},
    };
    for (const auto& [linux, windows] : cases) EXPECT_EQ(pwcli::windowsExample(linux), windows);

    // Every command's help, and the program's, carries both forms.
    fx::TempDir tmp;
    // Each sampled help must carry the Command Prompt heading with a packwright-cli line under it.
    // It must not carry the piped extract example, whose form above is empty.
    for (const char* args : {"--help", "wav2cau --help", "pack --help", "extract --help"}) {
        const RunResult r = packwright(tmp, args);
        EXPECT_TRUE(contains(r.out, "\nIn a Windows Command Prompt:\n  packwright-cli ")) << r.out;
        EXPECT_FALSE(contains(r.out, "packwright-cli extract sounds.tpa door --wav")) << r.out;
    }
}

}  // namespace
