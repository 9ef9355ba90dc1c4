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
    bool adpcm = false;
};
void setupWav2Cau(CLI::App& app, const Console& console, int& exitCode);
int runWav2Cau(const Wav2CauOptions& opt, const Console& console);

struct Dir2CausOptions {
    std::string dir;
    bool adpcm = false;
};
void setupDir2Caus(CLI::App& app, const Console& console, int& exitCode);
int runDir2Caus(const Dir2CausOptions& opt, const Console& console);

struct AdpcmOptions {
    std::string wav;
    std::string out;
};
void setupAdpcm(CLI::App& app, const Console& console, int& exitCode);
int runAdpcm(const AdpcmOptions& opt, const Console& console);

struct PackOptions {
    std::string dir;
    std::string name;
    std::string placeholder;
};
void setupPack(CLI::App& app, const Console& console, int& exitCode);
int runPack(const PackOptions& opt, const Console& console);

struct ListOptions {
    std::string archive;
    std::string names;
    bool json = false;
};
void setupList(CLI::App& app, const Console& console, int& exitCode);
int runList(const ListOptions& opt, const Console& console);

struct VerifyOptions {
    std::string archive;
};
void setupVerify(CLI::App& app, const Console& console, int& exitCode);
int runVerify(const VerifyOptions& opt, const Console& console);

struct ExtractOptions {
    std::string archive;
    std::string dir = ".";
    std::string names;
    bool force = false;
};
void setupExtract(CLI::App& app, const Console& console, int& exitCode);
int runExtract(const ExtractOptions& opt, const Console& console);

struct InfoOptions {
    std::string file;
    bool json = false;
};
void setupInfo(CLI::App& app, const Console& console, int& exitCode);
int runInfo(const InfoOptions& opt, const Console& console);

struct Cau2WavOptions {
    std::string cau;
    std::string out;
    bool force = false;
};
void setupCau2Wav(CLI::App& app, const Console& console, int& exitCode);
int runCau2Wav(const Cau2WavOptions& opt, const Console& console);

struct HashOptions {
    std::vector<std::string> names;
};
void setupHash(CLI::App& app, const Console& console, int& exitCode);
int runHash(const HashOptions& opt, const Console& console);

}  // namespace pwcli
