#include <filesystem>
#include <memory>

#include "commands.h"
#include "paths.h"
#include "wav_writer.h"

namespace pwcli {

namespace {
// door.cau -> door.wav; a name without ".cau" gets ".wav" added.
std::string wavPathForCau(const std::string& cau) {
    if (pw::endsWithNoCase(cau, ".cau")) return cau.substr(0, cau.size() - 4) + ".wav";
    return cau + ".wav";
}
}  // namespace

void setupCau2Wav(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<Cau2WavOptions>();
    CLI::App* cmd = app.add_subcommand("cau2wav", "Turn a CAU sound back into a WAV file");
    cmd->footer(
        "PCM becomes a plain 44-byte-header WAV; IMA ADPCM a WAV of format 0x11 with\n"
        "its fact chunk. The sample data are copied unchanged, so wav2cau of the result\n"
        "gives back the same CAU data (captions are not carried over).\n"
        "door.cau becomes door.wav beside it; an existing file there is kept unless\n"
        "--force. A file named with -o is replaced.\n\n"
        "  packwright cau2wav door.cau\n"
        "  packwright cau2wav door.cau -o /tmp/listen.wav");
    cmd->add_option("CAU", opt->cau, "CAU sound")->required();
    cmd->add_option("-o,--output", opt->out, "Write the WAV file here")->type_name("OUT");
    cmd->add_flag("--force", opt->force, "Replace an existing WAV beside the CAU file");
    cmd->callback([opt, &console, &exitCode] { exitCode = runCau2Wav(*opt, console); });
}

int runCau2Wav(const Cau2WavOptions& opt, const Console& console) {
    const std::string target = opt.out.empty() ? wavPathForCau(opt.cau) : opt.out;
    std::error_code ec;
    // The WAV beside a CAU file is often the original it came from.
    if (opt.out.empty() && !opt.force && std::filesystem::exists(target, ec)) {
        console.error(target + ": exists, kept (--force replaces it, -o writes elsewhere)");
        return kExitFailed;
    }
    if (pw::Status s = pw::cauToWav(opt.cau, target); !s.ok()) {
        console.error(s.error);
        return kExitFailed;
    }
    console.result(opt.cau + " -> " + target);
    return kExitOk;
}

}  // namespace pwcli
