#include "cmd_rename.h"

#include "archive_edit.h"
#include "sample_names.h"

namespace pwcli {

int runRename(const RenameOptions& opt, const Console& console) {
    ArchiveEdit e;
    if (!openArchiveForEdit(opt.archive, console, e)) return kExitFailed;
    const pw::SampleId from = pw::sampleIdOfArgument(opt.from);
    const size_t at = e.archive.find(from);
    const std::string what = at == pw::Archive::npos ? opt.from : e.archive.nameOf(at);
    const std::string to = pw::sampleNameOfArgument(opt.to);
    pw::EditNotes notes;
    if (pw::Status s = pw::renameId(e.archive, from, to, notes); !s.ok())
        return refuseEdit(e, "rename", s.error, console);
    reportNotes(e, notes, console);
    return commitEdit(e,
                      "renamed " + what + " to " + to + " (sample id " +
                          pw::sampleIdHex(pw::sampleIdOfName(to)) + ")",
                      console);
}

}  // namespace pwcli
