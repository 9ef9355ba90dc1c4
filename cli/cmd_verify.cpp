#include "cmd_verify.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "file_io.h"
#include "json.h"
#include "platform.h"
#include "printable.h"
#include "sample_names.h"
#include "tpa_verify.h"
#include "wrong_kind.h"

namespace pwcli {

namespace {
nlohmann::ordered_json findingsJson(const pw::Problems& ps) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const pw::Problem& p : ps) {
        nlohmann::ordered_json one = {{"code", p.code}, {"message", validUtf8(p.message)}};
        // The line that stands for those of its code not listed one by one.
        if (p.count > 1) one["count"] = p.count;
        list.push_back(std::move(one));
    }
    return list;
}

}  // namespace

void setupVerify(CLI::App& cmd, VerifyOptions& opt) {
    cmd.footer(
        "Checks the archive as the game loads and plays it. A problem is what the game's\n"
        "loader refuses, or what hangs, crashes or plays wrong; a note is what it takes\n"
        "but may surprise. One line each on stderr, as \"ARCHIVE: code: what is wrong\"\n"
        "or \"ARCHIVE: note: code: ...\", then a count on stdout. Exit 0 when there is no\n"
        "problem, 1 otherwise.\n\n"
        "  packwright verify sounds/sounds.tpa\n"
        "  packwright -q verify sounds/sounds.tpa && echo ready\n"
        "  packwright verify sounds/sounds.tpa --json");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_flag("--json", opt.json, "Print one JSON object: archive, ok, problems, notes");
}

int runVerify(const VerifyOptions& opt, const Console& console) {
    if (refuseOtherKind("verify", opt.archive, {pw::FileKind::Archive}, console))
        return kExitFailed;
    pw::FileSource src;
    if (pw::Status s = src.open(opt.archive); !s.ok()) {
        console.error(s.why);
        return kExitFailed;
    }
    // The companion listing is checked against the index too. A name it holds
    // that no entry has is a stale listing, not a fault of the archive the
    // game reads, so it is a warning.
    std::string listingText;
    const std::string listing = pw::companionListingPath(opt.archive);
    std::error_code ec;
    if (std::filesystem::exists(pw::fsPath(listing), ec)) {
        pw::Result<std::string> read = pw::readSmallFile(listing, pw::kMaxListingBytes);
        if (!read.ok()) console.warning(read.status.why + "; its names are not checked");
        listingText = std::move(read.value);
    }
    pw::Problems found = pw::verifyArchive(src, opt.archive, listingText);
    pw::Problems problems, notes;
    for (pw::Problem& p : found) {
        if (p.code == pw::kUnmatchedName)
            console.warning(listing + ": " + p.message);
        else
            (p.note ? notes : problems).push_back(std::move(p));
    }
    const int code = problems.empty() ? kExitOk : kExitFailed;
    // The document carries the problems and notes; under -q there is none,
    // so they go to stderr as always.
    if (opt.json && !console.quiet) {
        nlohmann::ordered_json doc = {{"archive", validUtf8(opt.archive)},
                                      {"ok", problems.empty()},
                                      {"problems", findingsJson(problems)},
                                      {"notes", findingsJson(notes)}};
        // Plain ASCII, so no terminal acts on anything in it: all else is
        // escaped, DEL too.
        std::string text = doc.dump(-1, ' ', true);
        for (size_t at; (at = text.find('\x7f')) != std::string::npos;)
            text.replace(at, 1, "\\u007F");
        console.result(text);
        return code;
    }
    for (const pw::Problem& p : problems)
        console.error(opt.archive + ": " + p.code + ": " + p.message);
    for (const pw::Problem& p : notes)
        console.error(opt.archive + ": note: " + p.code + ": " + p.message);
    std::string summary =
        opt.archive + ": " +
        (problems.empty() ? "no problems"
                          : counted(pw::problemCount(problems), "problem", "problems"));
    if (!notes.empty()) summary += ", " + counted(pw::noteCount(notes), "note", "notes");
    console.result(summary);
    return code;
}

}  // namespace pwcli
