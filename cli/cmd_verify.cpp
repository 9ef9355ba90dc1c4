#include <cstdio>
#include <memory>

#include "commands.h"
#include "tpa_verify.h"

namespace pwcli {

void setupVerify(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<VerifyOptions>();
    CLI::App* cmd = app.add_subcommand("verify", "Check a TPA archive before shipping it");
    cmd->footer(
        "Checks the header and index (constants, counts, every entry inside the file,\n"
        "data in entry order without gaps or overlaps, the placeholder entry) and what\n"
        "the game needs to play each sound (header magic and version, codec, channels,\n"
        "bits, header length, captions, sample ids unique). One line per problem, as\n"
        "\"code: what is wrong\"; exit 0 when there is none, 1 otherwise.\n\n"
        "  packwright verify sounds/sounds.tpa");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runVerify(*opt, console); });
}

int runVerify(const VerifyOptions& opt, const Console& console) {
    pw::FileSource src;
    if (pw::Status s = src.open(opt.archive); !s.ok()) {
        console.error(s.error);
        return kExitFailed;
    }
    const pw::Problems problems = pw::verifyArchive(src);
    // The problems are what was asked for, so -q does not hide them.
    for (const pw::Problem& p : problems)
        std::printf("%s: %s\n", p.code.c_str(), p.message.c_str());
    std::fflush(stdout);
    if (problems.empty()) {
        console.result(opt.archive + ": no problems");
        return kExitOk;
    }
    console.result(opt.archive + ": " + std::to_string(problems.size()) +
                   (problems.size() == 1 ? " problem" : " problems"));
    return kExitFailed;
}

}  // namespace pwcli
