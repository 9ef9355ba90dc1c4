#include "cmd_verify.h"

#include <cstdio>

#include "tpa_verify.h"

namespace pwcli {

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
