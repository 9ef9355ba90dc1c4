/*
 * Checks the program's main window from outside against fixed expected values: its class, title,
 * position and styles, the edit control 1000 and the bitmap static 800. Menus and the bitmap's
 * size are read by probeInside. It hooks the program's window thread with a DLL, sends the window
 * a registered message and reads back the text the DLL writes to a file.
 */
#include <cstdio>
#include <string>

#include "cases.h"
#include "check.h"

namespace drv {

namespace {
// The buffer is zeroed and 64 bytes long, so a failed call gives "" and a longer class name is cut
// short.
std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A control's rectangle in its parent's client coordinates.
RECT clientRectOf(HWND control, HWND parent) {
    RECT r;
    GetWindowRect(control, &r);
    // A RECT is laid out as two POINTs, so mapping two points converts both corners from screen to
    // parent client coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void checkRect(const RECT& r, int left, int top, int width, int height, const std::string& what) {
    checkEq(r.left, left, what + " left");
    checkEq(r.top, top, what + " top");
    // Width and height come from the corners, so a control that is only shifted fails on left and
    // top alone.
    checkEq(r.right - r.left, width, what + " width");
    checkEq(r.bottom - r.top, height, what + " height");
}

// Menus and bitmaps cannot be read from another process under Wine: a hook
// DLL reads them inside the program and writes them down.
std::string probeInside(const Env& env) {
    std::string dll = env.exeDir + "pw_menu_probe.dll";
    std::string out = env.exeDir + "menu-probe.txt";
    // Removed first so that a file left by an earlier run is not read as this run's result.
    DeleteFileA(out.c_str());
    HMODULE module = LoadLibraryA(dll.c_str());
    // Through void* because FARPROC and HOOKPROC differ in their parameters.
    auto hook = module ? reinterpret_cast<HOOKPROC>(
                             reinterpret_cast<void*>(GetProcAddress(module, "probeHook")))
                       : nullptr;
    // Each failure returns a bracketed marker in place of the text, so the comparison shows where
    // the probe stopped.
    if (!hook) return "<probe DLL missing>";
    DWORD thread = GetWindowThreadProcessId(env.app.window, nullptr);
    // Hooking the program's GUI thread with the DLL's module makes the system load the DLL into
    // the program.
    HHOOK installed = SetWindowsHookExA(WH_CALLWNDPROC, hook, module, thread);
    if (!installed) return "<hook refused>";
    DWORD_PTR result = 0;
    // The send blocks for up to 30 seconds, so the file is read only after the program has handled
    // the message or the wait has run out.
    SendMessageTimeoutA(env.app.window, RegisterWindowMessageA("packwright-driver-probe"), 0, 0,
                        SMTO_NORMAL, 30000, &result);
    UnhookWindowsHookEx(installed);
    FILE* f = std::fopen(out.c_str(), "rb");
    if (!f) return "<nothing written>";
    std::string text;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
}
}  // namespace

void windowCases(const Env& env) {
    HWND w = env.app.window;
    checkEq(classOf(w), "Windows Class", "window class");
    char title[64] = {};
    GetWindowTextA(w, title, sizeof title);
    checkEq(title, "Packwright", "window title");
    checkEq(GetSystemMetrics(SM_CXSCREEN), 1024, "screen width");
    RECT outer;
    GetWindowRect(w, &outer);
    checkRect(outer, 312, 204, 440, 420, "window");
    LONG style = GetWindowLongA(w, GWL_STYLE);
    check((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW, "window style overlapped");
    check((GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, "window client edge");

    // The expected text lists the menus with their command ids, matching the 500 and 1100 commands
    // the other cases drive. It ends with the bitmap's width, height and bit depth: the same 407
    // by 246 the picture control is checked for below.
    checkEq(probeInside(env),
            std::string("File\n"
                        "  SELECT_DIR (LOCATION OF CAU FILES) = 500\n"
                        "Convert\n"
                        "  *Dir_to_Caus = 700\n"
                        "  *wav_to_cau = 1100\n"
                        "Archive\n"
                        "  Open archive\u2026 = 1300\n"
                        "  New archive\u2026 = 1310\n"
                        "picture 407 x 246 x 24\n"),
            "menu bar and help picture, read inside the program");

    HWND edit = GetDlgItem(w, 1000);
    if (check(edit != nullptr, "text box 1000 present")) {
        checkEq(classOf(edit), "Edit", "text box class");
        LONG s = GetWindowLongA(edit, GWL_STYLE);
        check((s & ES_MULTILINE) && (s & WS_VSCROLL) && (s & ES_AUTOVSCROLL) && (s & WS_VISIBLE),
              "text box multi-line, scrolling down, visible");
        // Without horizontal scrolling or auto-scroll, long lines wrap inside the box.
        check(!(s & WS_HSCROLL) && !(s & ES_AUTOHSCROLL), "text box wraps its lines");
        checkRect(clientRectOf(edit, w), 22, 260, 375, 80, "text box");
        checkEq(windowText(edit), "", "text box starts empty");
    }

    HWND picture = GetDlgItem(w, 800);
    if (check(picture != nullptr, "help picture 800 present")) {
        checkEq(classOf(picture), "Static", "help picture class");
        checkEq(GetWindowLongA(picture, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP, "help picture type");
        checkRect(clientRectOf(picture, w), 6, 8, 407, 246, "help picture");
        check(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0,
              "help picture has its image");
    }
}

}  // namespace drv
