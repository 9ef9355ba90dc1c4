#include "cmd_adpcm.h"

#include <functional>

#include "adpcm_convert.h"
#include "std_files.h"

namespace pwcli {

int runAdpcm(const AdpcmOptions& opt, const Console& console) {
    pw::AdpcmWavResult r;
    {
        Progress progress(console, "encoding");
        pw::ImaWavOptions options{!opt.exact, opt.mono, {}};
        options.progress = std::ref(progress);
        if (isStdName(opt.out)) {
            pw::Status sent = writeThroughStdout([&](const std::string& temp) {
                r = pw::convertWavToImaWav(opt.wav, temp, options);
                return r.status;
            });
            if (r.status.ok()) r.status = sent;
        } else {
            r = pw::convertWavToImaWav(opt.wav, opt.out, options);
        }
    }
    if (!r.status.ok()) {
        console.error(opt.wav + ": not encoded: " + r.status.error +
                      (r.refusedAsItStands ? "; drop --exact to convert it" : ""));
        return kExitFailed;
    }
    if (!r.changes.empty())
        console.note(opt.wav + ": " + r.changes +
                     (r.clipped ? ", " + std::to_string(r.clipped) + " samples clipped" : ""));
    // With -o - the result line would mix into the sound's bytes.
    if (!isStdName(opt.out))
        console.result(opt.wav + " -> " + opt.out + " (" + std::to_string(r.plan.frames) +
                       " frames, " + std::to_string(r.plan.blocks) + " blocks of " +
                       std::to_string(r.plan.blockAlign) + " bytes)");
    return kExitOk;
}

}  // namespace pwcli
