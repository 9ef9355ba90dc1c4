#include "cmd_cau2wav.h"

#include <filesystem>

#include "paths.h"
#include "platform.h"
#include "std_files.h"
#include "wav_writer.h"

namespace pwcli {

namespace {
// door.cau -> door.wav; a name without ".cau" gets ".wav" added.
std::string wavPathForCau(const std::string& cau) {
    if (pw::endsWithNoCase(cau, ".cau")) return cau.substr(0, cau.size() - 4) + ".wav";
    return cau + ".wav";
}
}  // namespace

int runCau2Wav(const Cau2WavOptions& opt, const Console& console) {
    const std::string target = opt.out.empty() ? wavPathForCau(opt.cau) : opt.out;
    if (isStdName(target)) {
        if (pw::Status s = writeThroughStdout(
                [&](const std::string& temp) { return pw::cauToWav(opt.cau, temp); });
            !s.ok()) {
            console.error(s.error);
            return kExitFailed;
        }
        return kExitOk;
    }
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
        console.error(s.error);
        return kExitFailed;
    }
    console.result(opt.cau + " -> " + target);
    return kExitOk;
}

}  // namespace pwcli
