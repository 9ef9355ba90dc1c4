#include "window.h"

#include <iterator>

#include "menu_commands.h"
#include "resource_ids.h"
#include "wide_text.h"

namespace pw {

namespace {
// Made when the window is created, not at static initialisation, so nothing
// runs before the entry point and a failure has a window to fail in.
void buildMenuBar(HWND window) {
    HMENU bar = CreateMenu();
    if (!bar) return;
    for (size_t m = 0; m < std::size(kMenuNames); ++m) {
        HMENU menu = CreateMenu();
        if (!menu) continue;
        for (const MenuCommand& c : menuCommands())
            if (c.menu == m) AppendMenuW(menu, MF_STRING, c.id, wideOfUtf8(c.item).c_str());
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), kMenuNames[m]);
    }
    SetMenu(window, bar);
}

// The dialogs and boxes have no owner, so the menu stays live while a command
// waits on one; a second command then would share AppState mid-run. Ignore it.
void runCommand(HWND window, WORD id) {
    auto* shell = reinterpret_cast<Shell*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!shell || shell->commandRunning) return;
    for (const MenuCommand& c : menuCommands()) {
        if (c.id != id) continue;
        shell->commandRunning = true;
        c.run(window, shell->state);
        shell->commandRunning = false;
    }
}
}  // namespace

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_CREATE:
            buildMenuBar(window);
            return 0;
        case WM_COMMAND:
            runCommand(window, LOWORD(wParam));
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void createControls(HWND window) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND textBox =
        CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 22, 260,
                        375, 80, window, reinterpret_cast<HMENU>(kTextBoxId), instance, nullptr);
    SendMessageA(textBox, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 MAKELPARAM(TRUE, 0));

    HWND picture =
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 6, 8, 407, 246, window,
                        reinterpret_cast<HMENU>(kHelpPictureId), instance, nullptr);
    // The bitmap stays loaded for the whole run; the control only borrows it.
    HANDLE help = LoadImageA(instance, MAKEINTRESOURCEA(PW_HELP_BITMAP), IMAGE_BITMAP, 0, 0,
                             LR_CREATEDIBSECTION);
    SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(help));
}

}  // namespace pw
