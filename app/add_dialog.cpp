/*
 * Builds and runs the modal options dialog shown before sounds are added or a sound is replaced.
 * askAddOptions lays out an in-memory dialog template and passes a stack AddDialog record as the
 * creation parameter; addProc keeps that pointer in DWLP_USER. On OK the procedure copies the two
 * checkboxes and the caption text into the record, then parses the two float boxes with readFloat.
 * Only when both pass does the dialog end with IDOK and the caller receive the filled AddChoice.
 * The caption box can also be filled from a text file by captionFromFile, which decodes the file
 * and rejoins its lines with CR LF.
 */
#include "add_dialog.h"

#include <commdlg.h>

#include <cstdlib>
#include <vector>

#include "archive.h"
#include "caption_text.h"
#include "dialog_template.h"
#include "file_io.h"
#include "resource_ids.h"
#include "wide_text.h"

namespace pw {

namespace {
// Shown as it stands in the help static. The dialog does not apply the caption rules it describes:
// the caption goes into AddChoice exactly as typed.
constexpr wchar_t kHelp[] =
    L"WAV files are made game-ready as the command line makes them; CAU files go in as they "
    L"are. IMA ADPCM takes a quarter of the space; the game plays dinosaur vocals, impacts and "
    L"other 3D sounds in mono only. The caption goes with each WAV file: one line per line, "
    L"printable ASCII, at most 255 characters a line (curly quotes and accents become ASCII). "
    L"Attenuation and master volume count only in Effects.tpa, for dinosaur vocals.";

// Reads a control's whole text. The buffer is one longer than the reported length to hold the
// terminator, and a zero or negative length still gives a one-element buffer, so the result is an
// empty string.
std::wstring textOf(HWND dialog, int id) {
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, id));
    std::vector<wchar_t> buf(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    GetDlgItemTextW(dialog, id, buf.data(), length + 1);
    return buf.data();
}

// Says why a field was refused, puts focus back on that field so it can be corrected, and returns
// false so that a validator can end with return refuse(...).
bool refuse(HWND dialog, int id, const std::wstring& why) {
    MessageBoxW(dialog, why.c_str(), L"Packwright - Error", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, id));
    return false;
}

// Parses one optional float box. Surrounding whitespace is trimmed; an empty box leaves out empty,
// meaning the usual value, and succeeds. Otherwise wcstof must consume the whole text and check
// must accept the result. For example " -6 " becomes -6 and goes to check, while "0.5dB" stops at
// 'd' and is refused as not a number.
bool readFloat(HWND dialog, int id, Status (*check)(float), std::optional<FloatBits>& out) {
    std::wstring text = textOf(dialog, id);
    while (!text.empty() && iswspace(text.back())) text.pop_back();
    while (!text.empty() && iswspace(text.front())) text.erase(text.begin());
    // Cleared first, so a refused or empty box never leaves an earlier value in the choice.
    out.reset();
    if (text.empty()) return true;
    wchar_t* end = nullptr;
    const float v = std::wcstof(text.c_str(), &end);
    // An end short of the text's end means characters that are not part of the number follow it. A
    // text with no number at all leaves end at the start, so it is refused here as well.
    if (end != text.c_str() + text.size())
        return refuse(dialog, id, text + L": not a number (write it as 0.5 or -6)");
    // The range rule belongs to the check function passed in; its UTF-8 reason is converted to
    // wide text for the box.
    if (Status s = check(v); !s.ok()) return refuse(dialog, id, wideOfUtf8(s.why));
    // Stored as the float's bits, the form AddChoice carries.
    out = bitsOfFloat(v);
    return true;
}

// A text file's lines into the caption box, decoded as editors save them.
void captionFromFile(HWND dialog) {
    // The open dialog writes the chosen path here, so MAX_PATH bounds it.
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = L"Text File (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Caption file";
    // OFN_NOCHANGEDIR leaves the process's current directory as it was after browsing.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // A cancel, or a dialog failure, leaves the caption box untouched.
    if (!GetOpenFileNameW(&ofn)) return;
    // At most kMaxCaptionFileBytes are read. A read failure is carried on as the text's status, so
    // one error path reports both kinds of failure.
    Result<std::string> bytes = readSmallFile(pathOfWide(path), kMaxCaptionFileBytes);
    Result<std::string> text =
        bytes.ok() ? decodeCaptionFile(bytes.value) : Result<std::string>(bytes.status);
    if (!text.ok()) {
        // The message names the file, and refuse returns focus to the caption box.
        refuse(dialog, PW_ADD_CAPTION, std::wstring(path) + L": " + wideOfUtf8(text.status.why));
        return;
    }
    // The box breaks lines at CR LF only.
    std::string lines;
    // Each line is joined with CR LF and none follows the last: lines "a" and "b" become "a\r\nb".
    forEachCaptionLine(text.value, [&lines](std::string_view line) {
        if (!lines.empty()) lines += "\r\n";
        lines += line;
    });
    SetDlgItemTextW(dialog, PW_ADD_CAPTION, wideOfUtf8(lines).c_str());
}

// Shared between askAddOptions and addProc through DWLP_USER. files is read to fill the list;
// choice is written on OK and read by the caller after the modal loop returns. It lives on
// askAddOptions's stack, which outlasts the dialog.
struct AddDialog {
    const std::vector<std::wstring>* files;
    AddChoice choice;
};

INT_PTR CALLBACK addProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer, so a message arriving earlier must not use
    // state.
    auto* state = reinterpret_cast<AddDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            state = reinterpret_cast<AddDialog*>(lParam);
            HWND list = GetDlgItem(dialog, PW_ADD_FILES);
            for (const std::wstring& f : *state->files)
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
            // Returning FALSE tells the dialog manager that focus was set here, so the dialog
            // opens with OK focused rather than the first tab stop.
            SetFocus(GetDlgItem(dialog, IDOK));
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case PW_ADD_CAPTION_FILE:
                    captionFromFile(dialog);
                    return TRUE;
                case IDOK: {
                    // The checkboxes and caption are copied before the floats are read. A refused
                    // float leaves the dialog open with those fields already written into choice;
                    // the next OK overwrites them.
                    AddChoice& choice = state->choice;
                    choice.adpcm = IsDlgButtonChecked(dialog, PW_ADD_ADPCM) == BST_CHECKED;
                    choice.mono = IsDlgButtonChecked(dialog, PW_ADD_MONO) == BST_CHECKED;
                    choice.caption = utf8OfWide(textOf(dialog, PW_ADD_CAPTION));
                    // && short-circuits: the volume box is read only once attenuation passes, so
                    // one message appears at a time, with focus on the box at fault.
                    if (readFloat(dialog, PW_ADD_ATTENUATION, checkAttenuation,
                                  choice.attenuation) &&
                        readFloat(dialog, PW_ADD_VOLUME, checkVolume, choice.volume))
                        EndDialog(dialog, IDOK);
                    // The message is handled even when a float was refused and the dialog stays
                    // open.
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
            }
            // Unhandled commands fall through to FALSE, leaving them to the dialog manager.
            break;
    }
    return FALSE;
}
}  // namespace

std::optional<AddChoice> askAddOptions(HWND owner, const std::wstring& title,
                                       const std::vector<std::wstring>& files, bool replacing) {
    // The layout is fixed. Controls are added in the order they appear here, and a dialog
    // template's control order is also its tab order.
    Template t(title.c_str(), 280, 292, 16);
    // Labels that no code reads all share the id 0xFFFF.
    t.control(kStatic, SS_LEFT, 7, 7, 266, 10, 0xFFFF, replacing ? L"The file:" : L"The files:");
    // LBS_NOSEL makes the list show the files only: nothing in it can be selected.
    t.control(kListBox, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 7,
              18, 266, 40, PW_ADD_FILES, L"");
    t.control(kStatic, SS_LEFT, 7, 63, 266, 50, PW_ADD_HELP, kHelp);
    t.control(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 116, 150, 10, PW_ADD_ADPCM,
              L"Store as &IMA ADPCM");
    t.control(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 130, 150, 10, PW_ADD_MONO,
              L"Mix down to &mono");
    // The & marks the access key. A static label's key moves focus to the next control in tab
    // order, here the caption box.
    t.control(kStatic, SS_LEFT, 7, 146, 100, 10, 0xFFFF, L"&Caption:");
    // ES_WANTRETURN makes Enter break a caption line instead of pressing the default button.
    t.control(kEdit,
              WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
              7, 157, 266, 60, PW_ADD_CAPTION, L"");
    t.control(kButton, BS_PUSHBUTTON | WS_TABSTOP, 203, 221, 70, 14, PW_ADD_CAPTION_FILE,
              L"From &file\u2026");
    t.control(kStatic, SS_LEFT, 7, 242, 100, 10, 0xFFFF, L"A&ttenuation (dB/m):");
    t.control(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 110, 240, 60, 13, PW_ADD_ATTENUATION,
              L"");
    t.control(kStatic, SS_LEFT, 7, 258, 100, 10, 0xFFFF, L"Master &volume (dB):");
    t.control(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 110, 256, 60, 13, PW_ADD_VOLUME, L"");
    // With replacing, empty float boxes keep the replaced sound's values; otherwise the values
    // stated here apply.
    t.control(kStatic, SS_LEFT, 175, 242, 98, 24, 0xFFFF,
              replacing ? L"Empty: the sound's own." : L"Empty: 1 dB/m and 0 dB.");
    t.control(kStatic, SS_LEFT, 7, 276, 140, 10, 0xFFFF, L"Undo (Ctrl+Z) takes it back.");
    t.control(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 274, 55, 14, IDOK,
              replacing ? L"&Replace" : L"&Add");
    t.control(kButton, BS_PUSHBUTTON | WS_TABSTOP, 220, 274, 53, 14, IDCANCEL, L"Cancel");
    // The choice starts with defaults: both checkboxes off, no caption and both floats empty.
    AddDialog state{&files, {}};
    // Any result other than IDOK yields no choice, whether it is Cancel or a dialog that could not
    // be created.
    if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, addProc,
                                reinterpret_cast<LPARAM>(&state)) != IDOK)
        return std::nullopt;
    return state.choice;
}

}  // namespace pw
