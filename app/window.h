// The main window: its class, its procedure, its menu bar and child controls.
#pragma once

#include <windows.h>

#include "app_state.h"

namespace pw {

constexpr char kWindowClassName[] = "Windows Class";
constexpr char kWindowTitle[] = "Packwright";
constexpr int kWindowWidth = 440;  // outer size: frame, title and menu bar included
constexpr int kWindowHeight = 420;
constexpr int kTextBoxId = 1000;
constexpr int kHelpPictureId = 800;

// What the window procedure works on; handed over as the creation parameter.
struct Shell {
    AppState state;
    bool commandRunning = false;
};

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The text box and the help picture; a piece that cannot be made is missing.
void createControls(HWND window);

}  // namespace pw
