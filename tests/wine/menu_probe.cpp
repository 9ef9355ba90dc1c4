// A hook DLL that the driver loads into packwright.exe: Wine keeps menus and
// bitmaps inside the process that made them, so what the driver cannot read
// from outside is written down from inside, into menu-probe.txt beside the DLL.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
HMODULE self = nullptr;

// UTF-8, so that an ellipsis reads the same whatever the code page.
std::string itemText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    char utf8[512] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

std::string describeMenu(HMENU menu, const std::string& indent) {
    std::string out;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        out += indent + itemText(menu, i);
        if (info.fType != MFT_STRING) out += " [type " + std::to_string(info.fType) + "]";
        if (info.hSubMenu) {
            out += "\n" + describeMenu(info.hSubMenu, indent + "  ");
        } else {
            out += " = " + std::to_string(info.wID) + "\n";
        }
    }
    return out;
}

std::string describePicture(HWND window) {
    HWND picture = GetDlgItem(window, 800);
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP b = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof b, &b)) return "picture none\n";
    return "picture " + std::to_string(b.bmWidth) + " x " + std::to_string(b.bmHeight) + " x " +
           std::to_string(b.bmBitsPixel) + "\n";
}

void writeProbe(HWND window) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(self, path, MAX_PATH);
    std::string file = path;
    file = file.substr(0, file.find_last_of('\\') + 1) + "menu-probe.txt";
    std::string text = describeMenu(GetMenu(window), "") + describePicture(window);
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}
}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    probeHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT probeMessage = RegisterWindowMessageA("packwright-driver-probe");
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (call->message == probeMessage) writeProbe(call->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}
