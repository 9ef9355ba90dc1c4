/*
 * runSet checks that at least one value was given and parses it. It then sets the values on each
 * entry in turn, printing that entry's notes, and commits one edit for all of them. A refusal on
 * any entry ends the run before the commit.
 */
#include "cmd_set.h"

#include <CLI/CLI.hpp>

#include "option_groups.h"
#include "sample_names.h"

namespace pwcli {

void setupSet(CLI::App& cmd, SetOptions& opt) {
    cmd.footer(
        std::string("Each ENTRY (a sample name or id) takes the values given, and only it: other\n"
                    "ids on the same sound keep theirs. Give --attenuation, --volume or both.\n") +
        kVocalHelp +
        "\n"
        "  packwright set Effects.tpa raptor_call --attenuation 0.5\n"
        "  packwright set Effects.tpa raptor_call raptor_growl --volume -6");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("ENTRY", opt.entries, "Sample names or ids")->required();
    addVocalOptions(cmd, opt.vocal);
}

int runSet(const SetOptions& opt, const Console& console) {
    // Checked before the archive is opened, so a usage error touches no file and returns
    // kExitUsage.
    if (!opt.vocal.any()) {
        console.error("set: give --attenuation A, --volume DB or both");
        return kExitUsage;
    }
    VocalValues vocal;
    if (int code = parseVocalOptions(opt.vocal, "set", console, vocal); code != kExitOk)
        return code;
    ArchiveEdit e;
    if (!openArchiveForEdit(opt.archive, console, e)) return kExitFailed;
    pw::Archive& a = e.archive;
    std::string done;
    for (const std::string& arg : opt.entries) {
        const pw::SampleId id = pw::sampleIdOfArgument(arg);
        // Fresh notes for each entry, printed at once under the archive's path.
        pw::EditNotes notes;
        if (pw::Status s = pw::setFloats(a, id, vocal.attenuation, vocal.volume, notes); !s.ok())
            return refuseEdit(e, "set", arg + ": " + s.why, console);
        for (const std::string& line : notes.lines) console.note(e.path + ": " + line);
        // The entry's name is looked up after setFloats has accepted the id, and goes into the
        // summary such as "set raptor_call, raptor_growl".
        const size_t at = a.find(id);
        done += (done.empty() ? "set " : ", ") + a.nameOf(at);
    }
    noteWhereVocalsCount(e, console);
    return commitEdit(e, done + " to " + describeVocal(vocal), console);
}

}  // namespace pwcli
