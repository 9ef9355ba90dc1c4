// Each subcommand has an options struct, a setup function that declares its
// options and hooks its run function to the app, and a run function that
// calls the core and returns the exit code. main.cpp lists the setups.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "console.h"

namespace pwcli {

// Declares one subcommand on `app`; when it is chosen, its run function's
// exit code lands in `exitCode`.
using CommandSetup = void (*)(CLI::App& app, const Console& console, int& exitCode);

struct Wav2CauOptions {
    std::vector<std::string> wavs;
    std::string caption;
    std::string captionFile;
    std::string out;
};
void setupWav2Cau(CLI::App& app, const Console& console, int& exitCode);
int runWav2Cau(const Wav2CauOptions& opt, const Console& console);

struct Dir2CausOptions {
    std::string dir;
};
void setupDir2Caus(CLI::App& app, const Console& console, int& exitCode);
int runDir2Caus(const Dir2CausOptions& opt, const Console& console);

struct PackOptions {
    std::string dir;
    std::string name;
    std::string placeholder;
};
void setupPack(CLI::App& app, const Console& console, int& exitCode);
int runPack(const PackOptions& opt, const Console& console);

}  // namespace pwcli
