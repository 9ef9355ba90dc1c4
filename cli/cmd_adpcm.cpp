
#include "cmd_adpcm.h"

#include <functional>

#include "adpcm_convert.h"

namespace pwcli {

int runAdpcm(const AdpcmOptions& opt, const Console& console) {
    pw::AdpcmWavResult r;
    {
        Progress progress(console, "encoding");
        r = pw::convertWavToImaWav(opt.wav, opt.out, std::ref(progress));
    }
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
