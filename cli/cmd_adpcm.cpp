/*
 * Encodes a WAV as an IMA ADPCM WAV file as the adpcm subcommand: setupAdpcm declares the input, a
 * required -o and the readiness, shape and job options, and runAdpcm calls convertWavToImaWav with
 * them. An output named - is written to a temporary file through writeThroughStdout and then sent
 * to stdout. Once the encode has ended, runAdpcm reports a failure, or notes any changes made to
 * get the input ready and any level change, then prints a summary unless the sound went to stdout.
 */
#include "cmd_adpcm.h"

#include <CLI/CLI.hpp>
#include <functional>

#include "adpcm_convert.h"
#include "not_converted.h"
#include "option_groups.h"
#include "std_files.h"
#include "wrong_kind.h"

namespace pwcli {

void setupAdpcm(CLI::App& cmd, AdpcmOptions& opt) {
    cmd.footer(
        "Writes IMA ADPCM (format tag 0x11) in the only block sizes the game takes, 1028\n"
        "bytes mono or 2056 stereo, which common encoders do not write: a quarter of the\n"
        "PCM size, in a WAV file that wav2cau and any WAV reader take as it is. The\n"
        "input is made game-ready first as wav2cau does (--exact: 8- or 16-bit PCM\n"
        "only). OUT may be the input itself.\n" +
        std::string(kShapeHelp) +
        "\n"
        "  packwright adpcm door.wav -o door-ima.wav && packwright wav2cau door-ima.wav\n"
        "  packwright adpcm roar96k.wav --mono --rate 22050 --loudness -20 -o roar.wav");
    cmd.add_option("WAV", opt.wav, "WAV file to encode")->required();
    addReadyFlags(cmd, opt.exact, opt.mono);
    addShapeOptions(cmd, opt.shape);
    cmd.add_option("-o,--output", opt.out, "Write the IMA ADPCM WAV file here (- writes stdout)")
        ->type_name("OUT")
        ->required();
    addJobsOption(cmd, opt.jobs);
}

int runAdpcm(const AdpcmOptions& opt, const Console& console) {
    if (refuseOtherKind("adpcm", opt.wav, {pw::FileKind::Wav}, console)) return kExitFailed;
    pw::AdpcmWavResult r;
    {
        Progress progress(console, opt.wav, "blocks");
        pw::ImaWavOptions options;
        // Without --exact the input is made ready first; with it, an input that is not 8- or
        // 16-bit PCM is refused.
        options.makeReady = !opt.exact;
        options.mono = opt.mono;
        options.rate = opt.shape.rate;
        options.level = opt.shape.level();
        // std::ref hands the converter this Progress itself rather than a copy, so its reports
        // reach the console.
        options.progress = std::ref(progress);
        options.threads = opt.jobs;
        if (isStdName(opt.out)) {
            // The lambda's status tells writeThroughStdout whether the temporary file was written,
            // while `r` keeps the converter's whole result for the reports below.
            pw::Status sent = writeThroughStdout([&](const std::string& temp) {
                r = pw::convertWavToImaWav(opt.wav, temp, options);
                return r.status;
            });
            // A conversion failure stays the reason given; only after a good conversion does a
            // failure to send it to stdout become r.status.
            if (r.status.ok()) r.status = sent;
        } else {
            r = pw::convertWavToImaWav(opt.wav, opt.out, options);
        }
    }
    if (!r.status.ok()) {
        console.error(opt.wav + ": not encoded: " + whyAfterName(r.status.why, opt.wav) +
                      (r.refusedAsItStands ? "; drop --exact to convert it" : ""));
        return kExitFailed;
    }
    // The clipped count is added only when some samples clipped, e.g. "..., 3 samples clipped".
    if (!r.changes.empty())
        console.note(
            opt.wav + ": " + r.changes +
            (r.clipped ? ", " + counted(r.clipped, "sample", "samples") + " clipped" : ""));
    if (r.levelled) console.note(opt.wav + ": " + r.level.describe());
    // With -o - the result line would mix into the sound's bytes.
    if (!isStdName(opt.out))
        console.result(opt.wav + " -> " + opt.out + " (" +
                       counted(r.plan.frames, "frame", "frames") + ", " +
                       counted(r.plan.blocks, "block", "blocks") + " of " +
                       std::to_string(r.plan.blockAlign) + " bytes)");
    return kExitOk;
}

}  // namespace pwcli
