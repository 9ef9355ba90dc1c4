// The shell's side of the three menu commands: what it reads before a command
// procedure runs and the status text or message box it shows afterwards.
#pragma once

#include <windows.h>

#include "app_state.h"

namespace pw {

void onSelectDir(HWND window, AppState& state);  // PW_CMD_SELECT_DIR
void onDirToCaus(HWND window, AppState& state);  // PW_CMD_DIR_TO_CAUS
void onWavToCau(HWND window, AppState& state);   // PW_CMD_WAV_TO_CAU

}  // namespace pw
