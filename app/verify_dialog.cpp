/*
 * Shows verify's problems in a modal dialog built in memory from a Template. The caller's title
 * and Problems reach the dialog procedure in a DialogData, passed as the init parameter and kept
 * in DWLP_USER; the chosen entry comes back in the same struct. A double-click or Go to entry
 * reads "entry N" from the selected line's message through entryOfProblem and closes with IDOK.
 * showVerifyList returns that entry only when the dialog ends with IDOK.
 */
#include "verify_dialog.h"

#include <commctrl.h>

#include "dialog_template.h"
#include "resource_ids.h"
#include "wide_text.h"

namespace pw {

namespace {
// This struct lives on showVerifyList's stack for as long as the modal dialog runs. `found` is
// borrowed from the caller.
struct DialogData {
    std::wstring what;
    const Problems* found = nullptr;
    // Set only when the selected line names an entry.
    std::optional<size_t> chosen;
};

void fillList(HWND list, const Problems& found) {
    // Full-row select lets a click on any column select the line.
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const wchar_t* titles[] = {L"Kind", L"Code", L"What was found"};
    const int widths[] = {60, 120, 560};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = widths[c];
        column.pszText = const_cast<wchar_t*>(titles[c]);
        column.iSubItem = c;
        // Columns are inserted in order, and each iSubItem matches its column index.
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&column));
    }
    int row = 0;
    for (const Problem& p : found) {
        // The texts stay alive in this array through the SendMessage calls below, because pszText
        // points into them.
        std::wstring texts[3] = {p.note ? L"note" : L"problem", wideOfUtf8(p.code),
                                 wideOfUtf8(p.message)};
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        // The list has no sort style, so row k stays problem k, and goToSelected maps the
        // selection back to `found` by index.
        item.iItem = row;
        item.pszText = texts[0].data();
        // Inserting the item fills the first column; the other columns are set as subitems after
        // it.
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 3; ++c) {
            item.iSubItem = c;
            item.pszText = texts[c].data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
        }
        ++row;
    }
}

// Goes to the entry of the selected line; false when it names none.
bool goToSelected(HWND dialog, DialogData& data) {
    const int at = ListView_GetNextItem(GetDlgItem(dialog, PW_VERIFY_LIST), -1, LVNI_SELECTED);
    // The index is -1 when nothing is selected.
    if (at < 0 || static_cast<size_t>(at) >= data.found->size()) return false;
    data.chosen = entryOfProblem((*data.found)[static_cast<size_t>(at)]);
    if (!data.chosen) return false;
    EndDialog(dialog, IDOK);
    return true;
}

INT_PTR CALLBACK verifyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // This reads null until WM_INITDIALOG stores the pointer.
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            data = reinterpret_cast<DialogData*>(lParam);
            const std::wstring title = L"Verify " + data->what;
            SetWindowTextW(dialog, title.c_str());
            fillList(GetDlgItem(dialog, PW_VERIFY_LIST), *data->found);
            size_t problems = 0;
            // Notes are not counted as problems. For example, 5 lines with 2 notes give "3
            // problems, 2 notes".
            for (const Problem& p : *data->found) problems += p.note ? 0 : 1;
            const std::wstring summary =
                data->found->empty()
                    ? L"No problems: the game plays this archive as it is meant."
                    : std::to_wstring(problems) + L" problems, " +
                          std::to_wstring(data->found->size() - problems) +
                          L" notes. A problem is what the game refuses, or plays wrong; a note "
                          L"is worth knowing. Double-click a line to go to its entry.";
            SetDlgItemTextW(dialog, PW_VERIFY_SUMMARY, summary.c_str());
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<NMHDR*>(lParam);
            // A double-click on a line that names no entry leaves the dialog open.
            if (header->idFrom == PW_VERIFY_LIST && header->code == NM_DBLCLK)
                goToSelected(dialog, *data);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // Enter also arrives here as IDOK, since it is the default button. A failure puts
                // the hint in the summary's place.
                if (!goToSelected(dialog, *data))
                    SetDlgItemTextW(dialog, PW_VERIFY_SUMMARY,
                                    L"Select a line that names an entry first.");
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

std::optional<size_t> entryOfProblem(const Problem& p) {
    constexpr std::string_view kEntry = "entry ";
    // A message shorter than the prefix also compares unequal, so it gives none.
    if (p.message.compare(0, kEntry.size(), kEntry) != 0) return std::nullopt;
    size_t i = kEntry.size(), value = 0;
    // At least one digit must follow the prefix.
    if (i >= p.message.size() || p.message[i] < '0' || p.message[i] > '9') return std::nullopt;
    // Reading stops at the first non-digit. For example, "entry 42: bad rate" gives 42.
    for (; i < p.message.size() && p.message[i] >= '0' && p.message[i] <= '9'; ++i)
        value = value * 10 + static_cast<size_t>(p.message[i] - '0');
    return value;
}

std::optional<size_t> showVerifyList(HWND owner, const std::wstring& what, const Problems& found) {
    Template t(L"Verify", 380, 220, 4, WS_THICKFRAME);
    t.control(kStatic, SS_LEFT, 7, 7, 366, 20, PW_VERIFY_SUMMARY, L"");
    // Single selection keeps at most one line chosen. LVS_SHOWSELALWAYS keeps that line marked
    // while a button has the focus.
    t.control(WC_LISTVIEWW, WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
              7, 30, 366, 162, PW_VERIFY_LIST, L"");
    t.control(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 252, 199, 60, 14, IDOK, L"&Go to entry");
    t.control(kButton, BS_PUSHBUTTON | WS_TABSTOP, 318, 199, 55, 14, IDCANCEL, L"Close");
    DialogData data{what, &found, std::nullopt};
    // Only goToSelected ends the dialog with IDOK, so a result is returned only after a line with
    // an entry was chosen.
    if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, verifyProc,
                                reinterpret_cast<LPARAM>(&data)) != IDOK)
        return std::nullopt;
    return data.chosen;
}

}  // namespace pw
