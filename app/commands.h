// The command procedures: each opens its dialogs, calls a core, and leaves its
// outcome in the AppState flags for the shell. A file that could not be read
// or written comes back as text for the shell to show; "" when none failed.
#pragma once

#include <windows.h>

#include <string>

#include "app_state.h"

namespace pw {

// "*wav_to_cau": one WAV beside its CAU; shows its own error boxes.
void runWavToCau(AppState& state);

// "*Dir_to_Caus": every WAV of the chosen file's directory. Returns the list
// of files that failed (rejected ones are skipped silently).
std::string runDirToCaus(HWND window, AppState& state);

// SELECT_DIR: the CAU directory, the archive name, then the build. Returns the
// reason of a build that failed.
std::string selectDirCommand(AppState& state);
void chooseCauDirectory(AppState& state);
void chooseTpaName(AppState& state);

}  // namespace pw
