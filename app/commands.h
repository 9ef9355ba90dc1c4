// The command procedures: each opens its dialogs, calls a core, and leaves its
// outcome in the AppState flags for the shell. A file that could not be read
// or written comes back as text for the shell to show; "" when none failed.
#pragma once

#include <windows.h>

#include <string>

#include "app_state.h"

namespace pw {

// "*wav_to_cau": one WAV beside its CAU, made game-ready as the command line
// makes it, its caption folded as --ascii folds it; shows its own error boxes.
void runWavToCau(AppState& state);

// What "*Dir_to_Caus" has to tell after "Files are Done!": the files skipped
// because the game cannot take them, and those that could not be read or
// written, each with why; "" when there are none.
struct DirOutcome {
    std::string skipped;
    std::string failed;
};

// "*Dir_to_Caus": every WAV of the chosen file's directory, made game-ready
// as the command line makes it.
DirOutcome runDirToCaus(HWND window, AppState& state);

// SELECT_DIR: the CAU directory, the archive name, then the build. Returns the
// reason of a build that failed.
std::string selectDirCommand(AppState& state);
void chooseCauDirectory(AppState& state);
void chooseTpaName(AppState& state);

}  // namespace pw
