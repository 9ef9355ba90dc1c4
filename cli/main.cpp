// packwright: the command line over the same cores as the window program.
#include <CLI/CLI.hpp>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "build_info.h"
#include "command_table.h"
#include "console.h"
#include "interrupts.h"
#include "windows_args.h"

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

    try {
        std::vector<char*> argp;
        for (std::string& a : args) argp.push_back(a.data());
        app.parse(static_cast<int>(argp.size()), argp.data());
    } catch (const CLI::ParseError& e) {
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
