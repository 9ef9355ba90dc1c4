// packwright: the command line over the same cores as the window program.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "build_info.h"
#include "command_table.h"
#include "console.h"
#include "file_kind.h"
#include "help_examples.h"
#include "interrupts.h"
#include "windows_args.h"

namespace {
std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

bool isCommand(const std::string& word) {
    return std::any_of(std::begin(pwcli::kCommands), std::end(pwcli::kCommands),
                       [&](const pwcli::Command& c) { return word == c.name; });
}

// "wavtocau" -> wav2cau, "Pack" -> pack, "extrct" -> extract: the commands
// nearest to the word, or none when every one is far from it.
std::vector<std::string> nearestCommands(const std::string& word) {
    const std::string w = lowered(word);
    size_t best = std::max<size_t>(2, w.size() / 3) + 1;
    std::vector<std::string> nearest;
    for (const pwcli::Command& c : pwcli::kCommands) {
        const std::string name = c.name;
        size_t d = editDistance(w, name);
        // A word that starts a command ("ext") is as near as a one-letter slip.
        if (w.size() >= 3 && name.compare(0, w.size(), w) == 0) d = std::min<size_t>(d, 1);
        if (d < best) {
            best = d;
            nearest.clear();
        }
        if (d == best) nearest.push_back(name);
    }
    return nearest;
}

// The first word that is no option, skipping the program's own -q.
size_t commandIndex(const std::vector<std::string>& args) {
    size_t i = 1;
    while (i < args.size() && (args[i] == "-q" || args[i] == "--quiet")) ++i;
    return i;
}
}  // namespace

int main(int argc, char** argv) {
    pwcli::installInterruptHandlers();
    std::vector<std::string> args = pwcli::commandLineArguments(argc, argv);
    CLI::App app{
        "Packwright prepares sound assets for Trespasser: WAV files become CAU sounds,\n"
        "and a folder of CAU sounds becomes one TPA archive with a listing of its\n"
        "in-game sample names.\n\n"
        "  packwright wav2cau door.wav --caption \"Who's there?\"\n"
        "  packwright dir2caus sounds/\n"
        "  packwright pack sounds/ sounds.tpa\n",
        pwcli::programName(args.front())};
    app.set_version_flag("--version", PW_VERSION_TEXT);
    app.require_subcommand(1);
    pwcli::Console console;
    app.add_flag("-q,--quiet", console.quiet, "Print no results, only problems");
    app.fallthrough();

    int exitCode = pwcli::kExitUsage;
    for (const pwcli::Command& c : pwcli::kCommands) c.add(c, app, console, exitCode);

    // The forms people type before they read --help: `help`, `help pack`,
    // `version`, `-v`; and a mistyped command is named as that, with the
    // nearest real ones, before the parser calls it a missing subcommand.
    const size_t at = commandIndex(args);
    if (at < args.size()) {
        const std::string& word = args[at];
        if (word == "version" || word == "-v") {
            std::printf("%s\n", PW_VERSION_TEXT);
            return pwcli::kExitOk;
        }
        if (word == "help") {
            std::vector<std::string> rest(args.begin(), args.begin() + static_cast<long>(at));
            if (at + 1 < args.size()) rest.push_back(args[at + 1]);
            rest.push_back("--help");
            args = rest;
        }
        const std::string& command = args[commandIndex(args)];
        if (!command.empty() && command[0] != '-' && !isCommand(command)) {
            std::string line = "unknown command \"" + command + "\"";
            const std::vector<std::string> nearest = nearestCommands(command);
            for (size_t i = 0; i < nearest.size(); ++i)
                line += (i == 0                    ? "; did you mean "
                         : i + 1 == nearest.size() ? " or "
                                                   : ", ") +
                        nearest[i];
            console.error(line + (nearest.empty() ? "" : "?"));
            // `packwright door.wav`: a file where the command goes.
            const char* takes = nullptr;
            switch (pw::sniffFileKind(command)) {
                case pw::FileKind::Wav:
                    takes = "wav2cau";
                    break;
                case pw::FileKind::Cau:
                    takes = "info";
                    break;
                case pw::FileKind::Archive:
                    takes = "list";
                    break;
                case pw::FileKind::Listing:
                case pw::FileKind::Other:
                    break;
            }
            if (takes)
                console.error(command + " is " +
                              std::string(pw::kindName(pw::sniffFileKind(command))) +
                              "; the command comes first: " + pwcli::programName(args.front()) +
                              " " + takes + " " + command);
            console.error("the commands are listed by: " + pwcli::programName(args.front()) +
                          " --help");
            return pwcli::kExitUsage;
        }
    }

    try {
        std::vector<char*> argp;
        for (std::string& a : args) argp.push_back(a.data());
        app.parse(static_cast<int>(argp.size()), argp.data());
    } catch (const CLI::ParseError& e) {
        // Help is the only text that shows the examples: they get their
        // Windows forms here, not on every run.
        app.description(pwcli::withWindowsExamples(app.get_description()));
        for (CLI::App* cmd : app.get_subcommands({}))
            cmd->footer(pwcli::withWindowsExamples(cmd->get_footer()));
        return app.exit(e) == 0 ? pwcli::kExitOk : pwcli::kExitUsage;
    } catch (const std::bad_alloc&) {
        // Outputs are written under temporary names, so nothing half-made is left.
        console.error("out of memory; nothing further was written");
        return pwcli::kExitFailed;
    } catch (const std::exception& e) {
        console.error(std::string("stopped: ") + e.what());
        return pwcli::kExitFailed;
    }
    return exitCode;
}
