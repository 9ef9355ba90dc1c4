#include "cmd_wav2cau.h"

#include <unordered_map>

#include "convert.h"
#include "file_io.h"
#include "not_converted.h"
#include "paths.h"

namespace pwcli {

bool captionFromOptions(const std::string& caption, const std::string& captionFile,
                        const Console& console, std::string& text) {
    text = caption;
    if (captionFile.empty()) return true;
    if (pw::Status s = pw::readSmallFile(captionFile, pw::kMaxCaptionFileBytes, text); !s.ok()) {
        console.error(s.error + " (the caption file)");
        return false;
    }
    return true;
}

int runWav2Cau(const Wav2CauOptions& opt, const Console& console) {
    if (!opt.out.empty() && opt.wavs.size() != 1) {
        console.error("wav2cau: -o takes a single WAV file, not " +
                      std::to_string(opt.wavs.size()));
        return kExitUsage;
    }
    std::string caption;
    if (!captionFromOptions(opt.caption, opt.captionFile, console, caption)) return kExitFailed;

    int exitCode = kExitOk;
    // Outputs by their folded name: a second WAV for one CAU would overwrite
    // the first's on a disk that ignores case.
    std::unordered_map<std::string, std::string> writtenFrom;
    for (const std::string& wav : opt.wavs) {
        std::string target = opt.out.empty() ? pw::cauPathForWav(wav) : opt.out;
        if (auto [it, fresh] = writtenFrom.emplace(pw::foldedName(target), wav); !fresh) {
            console.error(wav + ": not converted: " + target + " is the output of " + it->second +
                          " already; rename one of them");
            exitCode = kExitFailed;
            continue;
        }
        pw::ConvertResult r = convertWav(wav, target, caption,
                                         convertOptions(opt.adpcm, opt.exact, opt.mono), console);
        if (r.written()) {
            console.result(wav + " -> " + target);
            reportConverted(console, wav, r);
        } else {
            reportNotConverted(console, wav, r);
            exitCode = kExitFailed;
        }
    }
    return exitCode;
}

}  // namespace pwcli
