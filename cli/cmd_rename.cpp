#include "cmd_rename.h"

#include "archive_edit.h"
#include "sample_names.h"

namespace pwcli {

int runRename(const RenameOptions& opt, const Console& console) {
    if (opt.to.empty()) {
        console.error("rename: the new name is empty");
        return kExitUsage;
    }
    pw::EditableArchive a;
    if (!openArchiveForEdit(opt.archive, console, a)) return kExitFailed;
    const pw::SampleId from = pw::sampleIdOfArgument(opt.from);
    const size_t at = a.find(from);
    const std::string what = at == pw::EditableArchive::npos ? opt.from : a.describe(at);
    const std::string to = pw::sampleNameOfArgument(opt.to);
    if (pw::Status s = pw::renameEntry(a, from, to); !s.ok()) {
        console.error("rename: " + s.error);
        console.error("rename: " + opt.archive + " is unchanged");
        return kExitFailed;
    }
    return commitEdit(a,
                      "renamed " + what + " to " + to + " (sample id " +
                          pw::sampleIdHex(pw::sampleIdOfName(to)) + ")",
                      console);
}

}  // namespace pwcli
