/*
 * Builds the attenuation and master volume dialog in memory and runs it modally. askFloats lays
 * out the explanation, two labelled edit boxes, and OK and Cancel through Template, then passes a
 * DialogData through lParam. floatsProc keeps that pointer in DWLP_USER, fills the boxes from
 * `start`, and on OK parses both boxes into `chosen`. OK closes the dialog only when each box is
 * empty or holds a number its check accepts.
 */
#include "floats_dialog.h"

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "archive.h"
#include "archive_rows.h"
#include "dialog_template.h"
#include "resource_ids.h"
#include "wide_text.h"

namespace pw {

namespace {
constexpr wchar_t kExplanation[] =
    L"The game reads these two values only from Effects.tpa, and only for dinosaur vocals.\n"
    L"Attenuation, in dB per metre (0 or more; usual 1, 0.5 for a call that carries), is how "
    L"fast the vocal fades with distance: it stays at full level within 3.01 / attenuation "
    L"metres, and 0 never fades.\n"
    L"Master volume, in dB (0 or less; -6 is about half), is the vocal's level.\n"
    L"Leave a box empty to keep each sound's own value.";

// Lives on askFloats's stack while the modal dialog runs: `start` fills the boxes, and `chosen`
// takes what OK read.
struct DialogData {
    std::wstring what;
    FloatsChoice start, chosen;
};

std::wstring textOf(HWND dialog, int id) {
    // At most 63 characters are read; longer text is cut before it is parsed.
    wchar_t buf[64] = {};
    GetDlgItemTextW(dialog, id, buf, 64);
    std::wstring s = buf;
    while (!s.empty() && iswspace(s.back())) s.pop_back();
    while (!s.empty() && iswspace(s.front())) s.erase(s.begin());
    return s;
}

// An empty box keeps the values; otherwise a number the game's loader takes.
bool readField(HWND dialog, int id, Status (*check)(float), std::optional<FloatBits>& out) {
    const std::wstring text = textOf(dialog, id);
    // It is reset first, so an empty box yields nullopt.
    out.reset();
    if (text.empty()) return true;
    wchar_t* end = nullptr;
    const float v = std::wcstof(text.c_str(), &end);
    std::wstring why;
    // The whole trimmed text must be consumed: "0.5m" stops at the m and is refused, as is text
    // that wcstof cannot start on.
    if (end != text.c_str() + text.size())
        why = text + L": not a number (write it as 0.5 or -6)";
    else if (Status s = check(v); !s.ok())
        why = wideOfUtf8(s.why);
    if (!why.empty()) {
        MessageBoxW(dialog, why.c_str(), L"Packwright - Error", MB_OK | MB_ICONEXCLAMATION);
        // Focus returns to the refused box, and the dialog stays open.
        SetFocus(GetDlgItem(dialog, id));
        return false;
    }
    out = bitsOfFloat(v);
    return true;
}

INT_PTR CALLBACK floatsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG read null here; only WM_INITDIALOG and WM_COMMAND
    // use the pointer.
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            data = reinterpret_cast<DialogData*>(lParam);
            const std::wstring title = L"Attenuation and master volume of " + data->what;
            SetWindowTextW(dialog, title.c_str());
            if (data->start.attenuation)
                SetDlgItemTextW(dialog, PW_FLOATS_ATTENUATION,
                                floatText(*data->start.attenuation).c_str());
            if (data->start.volume)
                SetDlgItemTextW(dialog, PW_FLOATS_VOLUME, floatText(*data->start.volume).c_str());
            return TRUE;
        }
        case WM_COMMAND:
            // The && reads volume only after attenuation passed, so only one error box shows at a
            // time.
            if (LOWORD(wParam) == IDOK) {
                if (readField(dialog, PW_FLOATS_ATTENUATION, checkAttenuation,
                              data->chosen.attenuation) &&
                    readField(dialog, PW_FLOATS_VOLUME, checkVolume, data->chosen.volume))
                    EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}
}  // namespace

std::optional<FloatsChoice> askFloats(HWND owner, const std::wstring& what,
                                      const FloatsChoice& start) {
    // The item count of 7 must equal the number of control calls below.
    Template t(L"Attenuation and master volume", 260, 150, 7);
    t.control(kStatic, SS_LEFT, 7, 7, 246, 72, PW_FLOATS_HELP, kExplanation);
    // The labels take 0xFFFF as their id, the value of IDC_STATIC as a WORD.
    t.control(kStatic, SS_LEFT, 7, 88, 100, 10, 0xFFFF, L"&Attenuation (dB/m):");
    t.control(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 110, 86, 60, 13,
              PW_FLOATS_ATTENUATION, L"");
    t.control(kStatic, SS_LEFT, 7, 106, 100, 10, 0xFFFF, L"Master &volume (dB):");
    t.control(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 110, 104, 60, 13, PW_FLOATS_VOLUME,
              L"");
    t.control(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 128, 50, 14, IDOK, L"OK");
    t.control(kButton, BS_PUSHBUTTON | WS_TABSTOP, 203, 128, 50, 14, IDCANCEL, L"Cancel");
    DialogData data{what, start, {}};
    // Any result but IDOK, including Cancel and a failure to create the dialog, returns nullopt.
    if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, floatsProc,
                                reinterpret_cast<LPARAM>(&data)) != IDOK)
        return std::nullopt;
    return data.chosen;
}

}  // namespace pw
