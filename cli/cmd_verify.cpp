#include "cmd_verify.h"

#include <filesystem>
#include <vector>

#include "file_io.h"
#include "json.h"
#include "platform.h"
#include "sample_names.h"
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
    // The companion listing is checked against the index too. A name it holds
    // that no entry has is a stale listing, not a fault of the archive the
    // game reads, so it is a warning.
    std::string listingText;
    const std::string listing = pw::companionListingPath(opt.archive);
    std::error_code ec;
    if (std::filesystem::exists(pw::fsPath(listing), ec))
        if (pw::Status s = pw::readSmallFile(listing, pw::kMaxListingBytes, listingText); !s.ok())
            console.warning(s.error + "; its names are not checked");
    pw::Problems problems = pw::verifyArchive(src, listingText);
    std::vector<std::string> unmatched;
    std::erase_if(problems, [&](const pw::Problem& p) {
        if (p.code != pw::kUnmatchedName) return false;
        unmatched.push_back(p.message);
        return true;
    });
    for (const std::string& m : unmatched) console.warning(listing + ": " + m);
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
