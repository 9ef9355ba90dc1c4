#include "cmd_remove.h"

#include "archive_edit.h"
#include "sample_names.h"

namespace pwcli {

int runRemove(const RemoveOptions& opt, const Console& console) {
    pw::EditableArchive a;
    if (!openArchiveForEdit(opt.archive, console, a)) return kExitFailed;
    std::string done;
    for (const std::string& arg : opt.entries) {
        const size_t at = a.find(pw::sampleIdOfArgument(arg));
        const std::string what = at == pw::EditableArchive::npos ? arg : a.describe(at);
        if (pw::Status s = pw::removeEntry(a, pw::sampleIdOfArgument(arg)); !s.ok()) {
            console.error("remove: " + arg + ": " + s.error);
            console.error("remove: " + opt.archive + " is unchanged");
            return kExitFailed;
        }
        done += (done.empty() ? "removed " : ", ") + what;
    }
    return commitEdit(a, done, console);
}

}  // namespace pwcli
