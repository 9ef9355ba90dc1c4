// packwright: the command line over the same cores as the window program.
#include <CLI/CLI.hpp>

#include "commands.h"
#include "console.h"

int main(int argc, char** argv) {
    CLI::App app{
        "Packwright prepares sound assets for Trespasser: WAV files become CAU sounds,\n"
        "and a folder of CAU sounds becomes one TPA archive with a listing of its\n"
        "in-game sample names.\n\n"
        "  packwright wav2cau door.wav --caption \"Who's there?\"\n"
        "  packwright dir2caus sounds/\n"
        "  packwright pack sounds/ sounds.tpa\n",
        "packwright"};
    app.set_version_flag("--version", "1.0.1.2");
    app.require_subcommand(1);
    pwcli::Console console;
    app.add_flag("-q,--quiet", console.quiet, "Print no results, only problems");
    app.fallthrough();

    pwcli::Wav2CauOptions wav2cau;
    pwcli::Dir2CausOptions dir2caus;
    pwcli::PackOptions pack;
    CLI::App* cmdWav2Cau = pwcli::setupWav2Cau(app, wav2cau);
    CLI::App* cmdDir2Caus = pwcli::setupDir2Caus(app, dir2caus);
    CLI::App* cmdPack = pwcli::setupPack(app, pack);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? pwcli::kExitOk : pwcli::kExitUsage;
    }

    if (cmdWav2Cau->parsed()) return pwcli::runWav2Cau(wav2cau, console);
    if (cmdDir2Caus->parsed()) return pwcli::runDir2Caus(dir2caus, console);
    if (cmdPack->parsed()) return pwcli::runPack(pack, console);
    return pwcli::kExitUsage;
}
