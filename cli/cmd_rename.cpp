/*
 * runRename reads OLD as an id and NEW as a sample name, lets pw::renameId make the change or
 * refuse it, and commits with a message giving the sample id of the new name.
 */
#include "cmd_rename.h"

#include <CLI/CLI.hpp>

#include "archive_edit.h"
#include "archive_names.h"
#include "sample_names.h"

namespace pwcli {

void setupRename(CLI::App& cmd, RenameOptions& opt) {
    cmd.footer(
        "The id OLD (a sample name or id) takes the sample id of NEW; its sound and\n"
        "floats stay, and collision records that played OLD play NEW. NEW as eight hex\n"
        "digits (or 0x and eight) is that id. An id another entry has is refused, since\n"
        "the game keeps only one; the placeholder (\"missing\") keeps its name.\n\n"
        "  packwright rename sounds.tpa 0x43B9FE3C door_creak");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("OLD", opt.from, "Sample name or id of the entry")->required();
    cmd.add_option("NEW", opt.to, "Its new sample name")->required();
}

int runRename(const RenameOptions& opt, const Console& console) {
    ArchiveEdit e;
    if (!openArchiveForEdit(opt.archive, console, e)) return kExitFailed;
    const pw::SampleId from = pw::sampleIdOfArgument(opt.from);
    const size_t at = e.archive.find(from);
    // Taken before the rename, since afterwards the entry bears the new name.
    const std::string what = at == pw::Archive::npos ? opt.from : e.archive.nameOf(at);
    // NEW may be given as an id; sampleNameOfArgument turns either form into the name used below.
    const std::string to = pw::sampleNameOfArgument(opt.to);
    pw::EditNotes notes;
    if (pw::Status s = pw::renameId(e.archive, from, to, notes); !s.ok())
        return refuseEdit(e, "rename", s.why, console);
    // Warned only once the rename has been accepted.
    warnNonAsciiName("rename", to, console);
    reportNotes(e, notes, console);
    return commitEdit(e,
                      "renamed " + what + " to " + to + " (sample id " +
                          pw::sampleIdHex(pw::sampleIdOfName(to)) + ")",
                      console);
}

}  // namespace pwcli
