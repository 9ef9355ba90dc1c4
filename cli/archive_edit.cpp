#include "archive_edit.h"

#include "archive_names.h"

namespace pwcli {

bool openArchiveForEdit(const std::string& archive, const Console& console,
                        pw::EditableArchive& out) {
    // The archive is closed again before it is written over.
    NamedArchive named;
    if (!openNamedArchive(archive, "", console, named)) return false;
    out = pw::editableArchive(archive, named.index, named.names);
    return true;
}

int commitEdit(const pw::EditableArchive& a, const std::string& done, const Console& console) {
    pw::EditResult r;
    {
        Progress progress(console, "writing");
        r = pw::writeEditedArchive(a, std::ref(progress));
    }
    if (!r.status.ok()) {
        if (r.archiveReplaced)
            console.error(a.path + ": " + r.status.error);
        else
            console.error(a.path + " is unchanged: " + r.status.error);
        return kExitFailed;
    }
    const size_t sounds = a.entries.size() - 1;
    console.result(a.path + ": " + done + "; " + std::to_string(sounds) +
                   (sounds == 1 ? " sound, " : " sounds, ") + std::to_string(r.archiveLength) +
                   " bytes");
    if (a.hasListing) console.result(a.listingPath);
    return kExitOk;
}

}  // namespace pwcli
