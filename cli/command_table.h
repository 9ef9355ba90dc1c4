// Every subcommand, one row each, in the order of --help; main.cpp walks the
// rows to register them. A command is its cmd_NAME.h/.cpp (options struct,
// setup, run) and its row here.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>

#include "cmd_add.h"
#include "cmd_adpcm.h"
#include "cmd_alias.h"
#include "cmd_captions.h"
#include "cmd_cau2wav.h"
#include "cmd_dir2caus.h"
#include "cmd_extract.h"
#include "cmd_hash.h"
#include "cmd_info.h"
#include "cmd_list.h"
#include "cmd_loudness.h"
#include "cmd_names.h"
#include "cmd_pack.h"
#include "cmd_remove.h"
#include "cmd_rename.h"
#include "cmd_set.h"
#include "cmd_verify.h"
#include "cmd_wav2cau.h"
#include "console.h"

namespace pwcli {

struct Command {
    const char* name;
    const char* summary;  // one line, shown in the list of --help
    // Declares the subcommand on `app`; when it is chosen, its run function's
    // exit code lands in `exitCode`.
    void (*add)(const Command& self, CLI::App& app, const Console& console, int& exitCode);
};

namespace detail {
template <class Run>
struct OptionsOf;
template <class Options>
struct OptionsOf<int (*)(const Options&, const Console&)> {
    using type = Options;
};

// The options live as long as the app, since the callback holds them.
template <auto Setup, auto Run>
void addCommand(const Command& self, CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<typename OptionsOf<decltype(Run)>::type>();
    CLI::App* cmd = app.add_subcommand(self.name, self.summary);
    Setup(*cmd, *opt);
    cmd->callback([opt, &console, &exitCode] { exitCode = Run(*opt, console); });
}
}  // namespace detail

// One row: the setup declares the options into the struct the run takes, so
// a setup and a run of different commands do not compile together.
template <auto Setup, auto Run>
constexpr Command command(const char* name, const char* summary) {
    return {name, summary, &detail::addCommand<Setup, Run>};
}

inline constexpr Command kCommands[] = {
    command<setupWav2Cau, runWav2Cau>("wav2cau", "Convert WAV files into CAU sounds beside them"),
    command<setupDir2Caus, runDir2Caus>("dir2caus",
                                        "Convert every WAV file of a folder into CAU sounds"),
    command<setupAdpcm, runAdpcm>("adpcm",
                                  "Encode a PCM WAV file as a game-ready IMA ADPCM WAV file"),
    command<setupPack, runPack>("pack", "Pack the CAU files of a folder into a TPA archive"),
    command<setupAdd, runAdd>("add", "Add or replace sounds in a TPA archive"),
    command<setupRemove, runRemove>("remove", "Remove sounds from a TPA archive"),
    command<setupRename, runRename>("rename", "Give a sound of a TPA archive a new name"),
    command<setupSet, runSet>("set",
                              "Set the attenuation and master volume of sounds in an archive"),
    command<setupAlias, runAlias>("alias",
                                  "Add sample ids that play a sound already in an archive"),
    command<setupCaptions, runCaptions>(
        "captions", "Export, edit, translate and check the captions of a whole archive"),
    command<setupList, runList>("list", "Show the entries of a TPA archive"),
    command<setupVerify, runVerify>("verify", "Check a TPA archive before shipping it"),
    command<setupExtract, runExtract>("extract",
                                      "Write entries of a TPA archive as CAU (or WAV) files"),
    command<setupInfo, runInfo>("info", "Describe a CAU sound or a WAV file"),
    command<setupLoudness, runLoudness>(
        "loudness", "Measure the loudness and peak of sounds, to match a replacement"),
    command<setupCau2Wav, runCau2Wav>("cau2wav", "Turn a CAU sound back into a WAV file"),
    command<setupHash, runHash>("hash", "Print the sample id of each name"),
    command<setupNames, runNames>(
        "names", "Recover the sample names of an archive from the files that use them"),
};

}  // namespace pwcli
