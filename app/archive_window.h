// The archive window: an archive's identifiers in a list, the status bar with
// its counts, and the edits, each written through the archive model's one
// writer, with the previous file kept for Undo until the window closes.
#pragma once

#include <windows.h>

#include <string>

namespace pw {

// Opens `path` in a window of its own; a box says why when it cannot be read.
// `placeholderPath` heads the placeholder of an archive made new.
void openArchiveWindow(const std::string& path, const std::string& placeholderPath);

// Writes an archive of just the placeholder at `path` (and its listing), then
// opens it; a box owned by `owner` says why when it cannot be written.
void createArchiveWindow(HWND owner, const std::string& path, const std::string& placeholderPath);

// The archive windows' keys, for the message loop: true when `message` was
// one and has been handled.
bool translateArchiveKeys(MSG& message);

// Closes every archive window, each dropping the file it kept for Undo.
void closeArchiveWindows();

}  // namespace pw
