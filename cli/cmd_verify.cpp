#include "cmd_verify.h"

#include "json.h"
#include "tpa_verify.h"

namespace pwcli {

namespace {
std::string problemsJson(const std::string& archive, const pw::Problems& problems) {
    std::string out = "{\"archive\": " + jsonString(archive) +
                      ", \"ok\": " + (problems.empty() ? "true" : "false") + ", \"problems\": [";
    for (size_t i = 0; i < problems.size(); ++i)
        out += std::string(i ? ",\n  " : "\n  ") + "{\"code\": " + jsonString(problems[i].code) +
               ", \"message\": " + jsonString(problems[i].message) +
               // The line that stands for those of its code not listed one by one.
               (problems[i].count > 1 ? ", \"count\": " + std::to_string(problems[i].count) : "") +
               "}";
    return out + (problems.empty() ? "]}" : "\n]}");
}
}  // namespace

int runVerify(const VerifyOptions& opt, const Console& console) {
    pw::FileSource src;
    if (pw::Status s = src.open(opt.archive); !s.ok()) {
        console.error(s.error);
        return kExitFailed;
    }
    const pw::Problems problems = pw::verifyArchive(src);
    const int code = problems.empty() ? kExitOk : kExitFailed;
    // The document carries the problems; under -q there is none, so they go
    // to stderr as always.
    if (opt.json && !console.quiet) {
        console.result(problemsJson(opt.archive, problems));
        return code;
    }
    for (const pw::Problem& p : problems)
        console.error(opt.archive + ": " + p.code + ": " + p.message);
    if (problems.empty())
        console.result(opt.archive + ": no problems");
    else
        console.result(opt.archive + ": " + std::to_string(pw::problemCount(problems)) +
                       (pw::problemCount(problems) == 1 ? " problem" : " problems"));
    return code;
}

}  // namespace pwcli
