#include <memory>

#include "commands.h"
#include "sample_names.h"

namespace pwcli {

void setupHash(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<HashOptions>();
    CLI::App* cmd = app.add_subcommand("hash", "Print the sample id of each name");
    cmd->footer(
        "The id by which the game finds a sound: the CRC-32 of the name with A-Z\n"
        "lower-cased. Give the sample name, the CAU file's name without \".cau\".\n\n"
        "  packwright hash missing Door_Open");
    cmd->add_option("NAME", opt->names, "Sample names")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runHash(*opt, console); });
}

int runHash(const HashOptions& opt, const Console& console) {
    for (const std::string& name : opt.names)
        console.result(pw::sampleIdHex(pw::computeSampleId(name)) + "  " + name);
    return kExitOk;
}

}  // namespace pwcli
