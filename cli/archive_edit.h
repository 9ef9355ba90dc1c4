// What add, remove and rename share: the archive opened for an edit, with the
// names of its companion listing, and the edit written back and reported.
#pragma once

#include <string>

#include "console.h"
#include "tpa_edit.h"

namespace pwcli {

// False after a message when the archive cannot be read or its index is
// unusable.
bool openArchiveForEdit(const std::string& archive, const Console& console,
                        pw::EditableArchive& out);

// Writes the edit over the archive; `done` says what changed ("removed door").
int commitEdit(const pw::EditableArchive& a, const std::string& done, const Console& console);

}  // namespace pwcli
