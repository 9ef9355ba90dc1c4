#include <memory>

#include "adpcm_convert.h"
#include "commands.h"

namespace pwcli {

void setupAdpcm(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<AdpcmOptions>();
    CLI::App* cmd =
        app.add_subcommand("adpcm", "Encode a PCM WAV file as a game-ready IMA ADPCM WAV file");
    cmd->footer(
        "Takes 8- or 16-bit PCM, mono or stereo, at any sample rate. Writes IMA ADPCM\n"
        "(format tag 0x11) in blocks of 1028 bytes mono or 2056 stereo, 2049 samples\n"
        "each: the only block sizes the game's converter accepts, which common encoders\n"
        "do not write. The file is a quarter of the PCM size; wav2cau and dir2caus take\n"
        "it as it is, and so does every standard WAV reader.\n"
        "Each block is searched for the nibbles that keep the sound closest to the\n"
        "input, not just encoded sample by sample. OUT may be the input itself.\n\n"
        "  packwright adpcm door.wav -o door-ima.wav\n"
        "  packwright adpcm door.wav -o door-ima.wav && packwright wav2cau door-ima.wav");
    cmd->add_option("WAV", opt->wav, "PCM WAV file to encode")->required();
    cmd->add_option("-o,--output", opt->out, "Write the IMA ADPCM WAV file here")
        ->type_name("OUT")
        ->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runAdpcm(*opt, console); });
}

int runAdpcm(const AdpcmOptions& opt, const Console& console) {
    pw::AdpcmWavResult r = pw::convertWavToImaWav(opt.wav, opt.out);
    if (!r.status.ok()) {
        console.error(opt.wav + ": not encoded: " + r.status.error);
        return kExitFailed;
    }
    console.result(opt.wav + " -> " + opt.out + " (" + std::to_string(r.plan.frames) + " frames, " +
                   std::to_string(r.plan.blocks) + " blocks of " +
                   std::to_string(r.plan.blockAlign) + " bytes)");
    return kExitOk;
}

}  // namespace pwcli
