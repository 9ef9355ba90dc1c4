// Names recovered from a folder of level files, as the command line's names
// command recovers them: the listing beside the archive, which the list then
// shows, and the materials list for an archive with collision records.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "archive.h"

namespace pw {

// Asks for the folder, scans it (off the window's thread, telling `say` how
// far it is) and says what it found. True when a listing was written (the
// list is to be read again); `said` is for the status bar.
bool recoverNamesDialog(HWND owner, const std::string& archivePath, const Archive& a,
                        std::wstring& said, const std::function<void(std::wstring)>& say);

}  // namespace pw
