// Each subcommand has an options struct and a run function (cmd_<name>.h),
// and a setup function here that declares its options and hooks the run
// function to the app. main.cpp lists the setups. No CLI11 here, so a file
// that only runs a command does not compile it.
#pragma once

namespace CLI {
class App;
}

namespace pwcli {

struct Console;

// Declares one subcommand on `app`; when it is chosen, its run function's
// exit code lands in `exitCode`.
using CommandSetup = void (*)(CLI::App& app, const Console& console, int& exitCode);

void setupWav2Cau(CLI::App& app, const Console& console, int& exitCode);
void setupDir2Caus(CLI::App& app, const Console& console, int& exitCode);
void setupAdpcm(CLI::App& app, const Console& console, int& exitCode);
void setupPack(CLI::App& app, const Console& console, int& exitCode);
void setupAdd(CLI::App& app, const Console& console, int& exitCode);
void setupRemove(CLI::App& app, const Console& console, int& exitCode);
void setupRename(CLI::App& app, const Console& console, int& exitCode);
void setupSet(CLI::App& app, const Console& console, int& exitCode);
void setupAlias(CLI::App& app, const Console& console, int& exitCode);
void setupList(CLI::App& app, const Console& console, int& exitCode);
void setupVerify(CLI::App& app, const Console& console, int& exitCode);
void setupExtract(CLI::App& app, const Console& console, int& exitCode);
void setupInfo(CLI::App& app, const Console& console, int& exitCode);
void setupCau2Wav(CLI::App& app, const Console& console, int& exitCode);
void setupHash(CLI::App& app, const Console& console, int& exitCode);
void setupNames(CLI::App& app, const Console& console, int& exitCode);

}  // namespace pwcli
