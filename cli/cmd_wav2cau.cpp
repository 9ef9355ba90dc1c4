#include "cmd_wav2cau.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "convert.h"
#include "not_converted.h"
#include "paths.h"
#include "playability.h"

namespace pwcli {

namespace {
bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
}  // namespace

int runWav2Cau(const Wav2CauOptions& opt, const Console& console) {
    if (!opt.out.empty() && opt.wavs.size() != 1) {
        console.error("wav2cau: -o takes a single WAV file, not " +
                      std::to_string(opt.wavs.size()));
        return kExitUsage;
    }
    std::string caption = opt.caption;
    if (!opt.captionFile.empty() && !readWholeFile(opt.captionFile, caption)) {
        console.error(opt.captionFile + ": cannot read the caption file");
        return kExitFailed;
    }

    int exitCode = kExitOk;
    for (const std::string& wav : opt.wavs) {
        std::string target = opt.out.empty() ? pw::cauPathForWav(wav) : opt.out;
        pw::ConvertResult r = pw::convertWavToCau(wav, target, caption, {opt.adpcm});
        if (r.written()) {
            console.result(wav + " -> " + target);
            for (const std::string& w : pw::playabilityWarnings(r.probe))
                console.warning(wav + ": " + w);
        } else {
            reportNotConverted(console, wav, r);
            exitCode = kExitFailed;
        }
    }
    return exitCode;
}

}  // namespace pwcli
