// The shell's side of the three menu commands: what it reads before a command
// procedure runs and the status text or message box it shows afterwards.
#pragma once

#include <windows.h>

#include "app_state.h"

namespace pw {

void onSelectDir(HWND window, AppState& state);  // 500
void onDirToCaus(HWND window, AppState& state);  // 700
void onWavToCau(HWND window, AppState& state);   // 1100

}  // namespace pw
