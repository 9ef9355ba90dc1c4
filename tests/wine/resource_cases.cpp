/*
 * Checks the resources the built packwright.exe carries and provides a screenshot helper.
 * resourceCases reads the version record and compares its fixed numbers, translation and strings,
 * then loads the exe as a data file to check the help bitmap and the program's icon.
 * saveScreenshot repaints the main window, copies its area of the screen into a 24-bit DIB, and
 * hands the rows to writeBmp, which puts the headers in front and saves the file.
 */
#include <cstdio>
#include <vector>

#include "cases.h"
#include "check.h"

namespace drv {

namespace {
// Looks up a string in the block 040904E4, language 0x0409 with code page 1252, the same pair the
// Translation entry is checked against. Returns "<missing>" when the string is absent and "" when
// it is present with zero length, so the two can be told apart.
std::string versionString(const std::vector<char>& info, const char* name) {
    std::string key = std::string("\\StringFileInfo\\040904E4\\") + name;
    char* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return "<missing>";
    return length ? std::string(value) : std::string();
}

// Writes a 24-bit bitmap file: file header, info header, then the pixel rows as given, which must
// already be padded to four-byte rows and ordered as a positive height means, bottom row first.
void writeBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& rows) {
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(rows.size());
    // The two-byte type marker a bitmap file starts with.
    file.bfType = 0x4D42;
    // Pixels start right after the two headers, with no colour table, which a 24-bit image does
    // not need.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, f);
        std::fwrite(&info, sizeof info, 1, f);
        std::fwrite(rows.data(), 1, rows.size(), f);
        std::fclose(f);
    }
}
}  // namespace

void resourceCases(const Env& env) {
    std::string exe = env.exeDir + "packwright.exe";
    DWORD handle = 0;
    // A size of 0 means no version record; the check then fails and the whole version part is
    // skipped.
    DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    std::vector<char> info(size);
    if (check(size && GetFileVersionInfoA(exe.c_str(), 0, size, info.data()), "version record")) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (check(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length),
                  "fixed version part")) {
            checkEq(fixed->dwFileVersionMS, 0x00010000, "file version, high");
            checkEq(fixed->dwFileVersionLS, 0x00010002, "file version, low");
            checkEq(fixed->dwProductVersionMS, 0x00010000, "product version, high");
            checkEq(fixed->dwProductVersionLS, 0x00010002, "product version, low");
            checkEq(fixed->dwFileType, VFT_APP, "file type");
        }
        WORD* translation = nullptr;
        // At least 4 bytes, one language and code page pair, must be there before both WORDs are
        // read.
        if (check(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&translation), &length) &&
                      length >= 4,
                  "translation")) {
            checkEq(translation[0], 0x0409, "language");
            checkEq(translation[1], 1252, "code page");
        }
        checkEq(versionString(info, "FileVersion"), "1.0.1.2", "FileVersion string");
        checkEq(versionString(info, "ProductVersion"), "1.0.1.2", "ProductVersion string");
        // These strings must be present and empty; an absent one reads "<missing>" and fails.
        for (const char* empty :
             {"CompanyName", "InternalName", "LegalCopyright", "OriginalFilename", "ProductName"})
            checkEq(versionString(info, empty), "", std::string(empty) + " string");
        check(!versionString(info, "FileDescription").empty(), "a file description");
    }

    // Loaded as a data file, so its resources can be read without running its code.
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // LR_CREATEDIBSECTION makes GetObjectA fill a DIBSECTION, whose header gives the stored width,
    // height and depth.
    HANDLE bitmap = module ? LoadImageA(module, MAKEINTRESOURCEA(PW_HELP_BITMAP), IMAGE_BITMAP, 0,
                                        0, LR_CREATEDIBSECTION)
                           : nullptr;
    if (check(bitmap != nullptr, "BITMAP 900 in the exe")) {
        DIBSECTION dib = {};
        GetObjectA(bitmap, sizeof dib, &dib);
        checkEq(dib.dsBmih.biWidth, 407, "help bitmap width");
        // A negative height marks a top-down DIB, so the absolute value is compared.
        checkEq(dib.dsBmih.biHeight < 0 ? -dib.dsBmih.biHeight : dib.dsBmih.biHeight, 246,
                "help bitmap height");
        checkEq(dib.dsBmih.biBitCount, 24, "help bitmap depth");
        DeleteObject(bitmap);
    }
    // The icon Explorer shows, at the small and the large size.
    for (int size : {16, 32}) {
        // Asks LoadImageA for the icon at this size; a null module skips the load and fails the
        // check.
        HANDLE icon =
            module ? LoadImageA(module, MAKEINTRESOURCEA(PW_APP_ICON), IMAGE_ICON, size, size, 0)
                   : nullptr;
        check(icon != nullptr, "the program's icon at " + std::to_string(size) + " pixels");
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
    if (module) FreeLibrary(module);
}

void saveScreenshot(const Env& env, const std::string& bmpPath) {
    // What the program has moved or changed last is painted before the shot.
    RedrawWindow(env.app.window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // Settle, a pause and a second settle give the program time to paint before the screen is
    // read.
    settle(env.app);
    Sleep(300);
    settle(env.app);
    RECT r;
    GetWindowRect(env.app.window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, shot);
    // Copies from the screen at the window's rectangle, so the shot holds what is shown there,
    // frame included.
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // The bitmap is deselected before GetDIBits, which needs a bitmap that is not selected into a
    // device context.
    SelectObject(memory, old);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as the file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Rows are padded to a multiple of 4 bytes: a width of 407 gives 1221 bytes, rounded up to
    // 1224.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
    // GetDIBits converts the pixels to the 24-bit bottom-up format set in info, which is the
    // layout writeBmp stores.
    GetDIBits(memory, shot, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    writeBmp(bmpPath, width, height, rows);
}

}  // namespace drv
