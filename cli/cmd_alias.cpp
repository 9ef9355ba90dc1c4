#include "cmd_alias.h"

#include "archive_edit.h"
#include "sample_names.h"

namespace pwcli {

int runAlias(const AliasOptions& opt, const Console& console) {
    ArchiveEdit e;
    if (!openArchiveForEdit(opt.archive, console, e)) return kExitFailed;
    const pw::SampleId existing = pw::sampleIdOfArgument(opt.existing);
    const size_t at = e.archive.find(existing);
    if (at == pw::Archive::npos)
        return refuseEdit(e, "alias",
                          opt.existing + ": no entry has sample id " + pw::sampleIdHex(existing),
                          console);
    const std::string what = e.archive.nameOf(at);
    pw::EditNotes notes;
    std::string added;
    for (const std::string& arg : opt.names) {
        const std::string name = pw::sampleNameOfArgument(arg);
        if (pw::Status s = pw::aliasId(e.archive, existing, name, notes); !s.ok())
            return refuseEdit(e, "alias", s.error, console);
        added += (added.empty() ? "" : ", ") + name + " (sample id " +
                 pw::sampleIdHex(pw::sampleIdOfName(name)) + ")";
    }
    reportNotes(e, notes, console);
    return commitEdit(e, "added " + added + ", playing the sound of " + what, console);
}

}  // namespace pwcli
