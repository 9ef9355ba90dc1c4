/*
 * Converts one CAU sound to a WAV file, written beside it, at a path named with -o, or to standard
 * output. setupCau2Wav declares the arguments and help. runCau2Wav checks the input's kind and
 * picks the target. It refuses to write over the input, or over an existing default-path WAV
 * unless --force is given, and then hands the work to pw::cauToWav.
 */
#include "cmd_cau2wav.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "paths.h"
#include "platform.h"
#include "std_files.h"
#include "wav_writer.h"
#include "wrong_kind.h"

namespace pwcli {

namespace {
// door.cau -> door.wav; a name without ".cau" gets ".wav" added.
std::string wavPathForCau(const std::string& cau) {
    // The suffix matches in any case, and its last four characters are dropped whatever their
    // case: "Door.CAU" becomes "Door.wav".
    if (pw::endsWithNoCase(cau, ".cau")) return cau.substr(0, cau.size() - 4) + ".wav";
    return cau + ".wav";
}
}  // namespace

void setupCau2Wav(CLI::App& cmd, Cau2WavOptions& opt) {
    cmd.footer(
        "door.cau becomes door.wav beside it, where an existing file is kept unless\n"
        "--force; a file named with -o is replaced. The sample data are copied unchanged\n"
        "(IMA ADPCM as format 0x11), so wav2cau of the result gives back the same CAU\n"
        "data; captions are not carried over.\n\n"
        "  packwright cau2wav door.cau\n"
        "  packwright cau2wav door.cau -o /tmp/listen.wav");
    cmd.add_option("CAU", opt.cau, "CAU sound")->required();
    cmd.add_option("-o,--output", opt.out, "Write the WAV file here (- writes stdout)")
        ->type_name("OUT");
    cmd.add_flag("--force", opt.force, "Replace an existing WAV beside the CAU file");
}

int runCau2Wav(const Cau2WavOptions& opt, const Console& console) {
    if (refuseOtherKind("cau2wav", opt.cau, {pw::FileKind::Cau}, console)) return kExitFailed;
    // An empty --output means the default path beside the input, so sounds/door.cau gives
    // sounds/door.wav.
    const std::string target = opt.out.empty() ? wavPathForCau(opt.cau) : opt.out;
    if (isStdName(target)) {
        // For standard output, cauToWav writes to the temporary path that writeThroughStdout hands
        // the callback, so the same-file and exists checks below do not apply on this path.
        if (pw::Status s = writeThroughStdout(
                [&](const std::string& temp) { return pw::cauToWav(opt.cau, temp); });
            !s.ok()) {
            console.error(s.why);
            return kExitFailed;
        }
        return kExitOk;
    }
    // Checked before any write, since converting onto the input would overwrite the data being
    // read.
    if (pw::sameFile(opt.cau, target)) {
        console.error(target + ": is the input itself; nothing written (name another output)");
        return kExitFailed;
    }
    std::error_code ec;
    // The WAV beside a CAU file is often the original it came from.
    if (opt.out.empty() && !opt.force && std::filesystem::exists(pw::fsPath(target), ec)) {
        console.error(target + ": exists, kept (--force replaces it, -o writes elsewhere)");
        return kExitFailed;
    }
    if (pw::Status s = pw::cauToWav(opt.cau, target); !s.ok()) {
        console.error(s.why);
        return kExitFailed;
    }
    console.result(opt.cau + " -> " + target);
    return kExitOk;
}

}  // namespace pwcli
