// Entry point of the window program.
#include <windows.h>
// Needs windows.h before it.
#include <shellapi.h>

#include <string>
#include <vector>

#include "archive_window.h"
#include "paths.h"
#include "platform.h"
#include "wide_text.h"
#include "window.h"

namespace {
void showStartupError(const char* text) {
    MessageBoxA(nullptr, text, "Error!", MB_OK | MB_ICONEXCLAMATION);
}

// The arguments after the program's own name, as the system split them.
std::vector<std::wstring> programArguments() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> out;
    for (int i = 1; args && i < count; ++i) out.emplace_back(args[i]);
    if (args) LocalFree(args);
    return out;
}

bool isArchivePath(const std::wstring& arg) {
    return arg.size() > 4 && _wcsicmp(arg.c_str() + arg.size() - 4, L".tpa") == 0;
}

// An archive given to the program (a double-click on it, or one dropped on
// packwright.exe) opens in its window; every other job is the command line's.
void openArguments(HWND window, const std::string& placeholderPath) {
    const std::vector<std::wstring> args = programArguments();
    if (args.empty()) return;
    for (const std::wstring& arg : args)
        if (!isArchivePath(arg)) {
            const std::wstring text =
                L"packwright.exe opens archives: start it with .tpa files, or drop them on "
                L"it. It was started with \"" +
                arg +
                L"\".\n\nFor everything else use packwright-cli from a Command Prompt in this "
                L"folder; packwright-cli --help lists its commands.";
            MessageBoxW(window, text.c_str(), L"Packwright", MB_OK | MB_ICONINFORMATION);
            return;
        }
    for (const std::wstring& arg : args)
        pw::openArchiveWindow(pw::pathOfWide(arg), placeholderPath);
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
    openArguments(window, shell.state.placeholderPath);

    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (pw::translateArchiveKeys(message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    pw::closeArchiveWindows();
    return static_cast<int>(message.wParam);
}
