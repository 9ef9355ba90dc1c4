// Entry point of the window program.
#include <windows.h>

#include "paths.h"
#include "platform.h"
#include "window.h"

namespace {
void showStartupError(const char* text) {
    MessageBoxA(nullptr, text, "Error!", MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    pw::Shell shell;
    const std::string exe = pw::executablePath();
    shell.state.programDir = pw::dirOf(exe);
    shell.state.placeholderPath = pw::placeholderPathFor(exe);

    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = pw::windowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = pw::kWindowClassName;
    if (!RegisterClassExA(&wc)) {
        showStartupError("Window Registration Failed!");
        return 0;
    }

    // Halves held as 16-bit values; the offsets put the window a little right
    // of and below the centre.
    short halfWidth = static_cast<short>(GetSystemMetrics(SM_CXSCREEN) / 2);
    short halfHeight = static_cast<short>(GetSystemMetrics(SM_CYSCREEN) / 2);
    HWND window =
        CreateWindowExA(WS_EX_CLIENTEDGE, pw::kWindowClassName, pw::kWindowTitle,
                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, halfWidth - 200, halfHeight - 180,
                        pw::kWindowWidth, pw::kWindowHeight, nullptr, nullptr, instance, &shell);
    if (!window) {
        showStartupError("Window Creation Failed!");
        return 0;
    }
    ShowWindow(window, showCommand);
    pw::createControls(window);

    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
