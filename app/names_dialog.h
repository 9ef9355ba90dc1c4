// Names recovered from a folder of level files, as the command line's names
// command recovers them: the listing beside the archive, which the list then
// shows, and the materials list for an archive with collision records.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "job_strip.h"
#include "name_recovery.h"

namespace pw {

// One recovery, from the question to the lists written.
struct NameRecovery {
    Archive archive;  // a copy: the scan runs on the worker
    std::string archivePath, folder, listing, materials;
    std::vector<NameSourceFile> files;
    uint64_t total = 0;  // bytes to scan
    std::vector<std::string> errors;
    RecoveredNames found;
};

// Asks for the folder, and whether lists already there may be replaced;
// null when the user goes no further.
std::shared_ptr<NameRecovery> askNameRecovery(HWND owner, const std::string& archivePath,
                                              const Archive& a);
// The scan, on the worker: progress in bytes, and it stops on a cancel.
void scanForNames(NameRecovery& r, const JobControl& c);
// Back on the window's thread: writes the lists and says what was found in
// a box. True when a listing was written (the list is to be read again);
// `said` is for the status bar.
bool finishNameRecovery(HWND owner, NameRecovery& r, std::wstring& said);

}  // namespace pw
