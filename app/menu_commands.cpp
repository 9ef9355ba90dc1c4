/*
 * Holds the main window's menu items as a table, together with the shell handlers behind them.
 * Each handler runs a command procedure or a dialog, then reports through the text box or a
 * message box, reading the flags the procedure left in AppState. Only onWavToCau reads the caption
 * out of the text box before its procedure runs.
 */
#include "menu_commands.h"

#include <string>
#include <vector>

#include "archive_window.h"
#include "commands.h"
#include "dialogs.h"
#include "resource_ids.h"
#include "wide_text.h"
#include "window.h"

namespace pw {

namespace {
// The first field indexes kMenuNames, so 0 is File, 1 is Convert and 2 is Archive.
constexpr MenuCommand kCommands[] = {
    {0, PW_CMD_SELECT_DIR, "SELECT_DIR (LOCATION OF CAU FILES)", onSelectDir},
    {1, PW_CMD_DIR_TO_CAUS, "*Dir_to_Caus", onDirToCaus},
    {1, PW_CMD_WAV_TO_CAU, "*wav_to_cau", onWavToCau},
    {2, PW_CMD_OPEN_ARCHIVE, "Open archive\u2026", onOpenArchive},
    {2, PW_CMD_NEW_ARCHIVE, "New archive\u2026", onNewArchive},
};

void showStatusText(HWND window, const char* text) {
    SendMessageA(GetDlgItem(window, kTextBoxId), WM_SETTEXT, 0, 0);
    MessageBeep(MB_ICONINFORMATION);
    SetDlgItemTextA(window, kTextBoxId, text);
}

// The text box as it stands, line breaks as the box keeps them (CR LF).
void readCaption(HWND window, AppState& state) {
    int length = GetWindowTextLengthA(GetDlgItem(window, kTextBoxId));
    // The length comes from the ANSI text and sets captionLength; it is 0 when the box is empty.
    state.captionLength = length > 0 ? static_cast<size_t>(length) : 0;
    state.captionText.clear();
    state.captionUtf8.clear();
    if (length <= 0) return;
    std::vector<char> buffer(state.captionLength + 1, '\0');
    // Both the ANSI text and a UTF-8 copy of the wide text are kept; characters outside the ANSI
    // code page survive only in captionUtf8.
    GetDlgItemTextA(window, kTextBoxId, buffer.data(), length + 1);
    state.captionText = buffer.data();
    const int wideLength = GetWindowTextLengthW(GetDlgItem(window, kTextBoxId));
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength > 0 ? wideLength : 0) + 1, L'\0');
    GetDlgItemTextW(window, kTextBoxId, wide.data(), wideLength + 1);
    state.captionUtf8 = utf8OfWide(wide.data());
}
}  // namespace

void onSelectDir(HWND window, AppState& state) {
    std::string failure = selectDirCommand(state);
    // Any flag value other than 1 counts as not chosen.
    if (state.cauDirChosen != 1) showStatusText(window, "Directory load canceled . . .");
    // A failed build takes precedence; otherwise "File Done!" needs a chosen name and no cancel.
    if (!failure.empty())
        showFailureBox(failure);
    else if (state.tpaNameChosen == 1 && state.buildCancelled == 0)
        showOutcomeBox("File Done!");
    else
        showOutcomeBox("tpa build was canceled . . .");
}

void onDirToCaus(HWND window, AppState& state) {
    DirOutcome failures = runDirToCaus(window, state);
    // The outcome box shows first, then the skipped and failed lists, each one only when it has
    // text.
    showOutcomeBox(state.wavDirChosen == 1 ? "Files are Done!"
                                           : "Operation canceled by user . . .");
    if (!failures.skipped.empty()) showSkippedBox(failures.skipped);
    if (!failures.failed.empty()) showFailureBox(failures.failed);
}

void onWavToCau(HWND window, AppState& state) {
    readCaption(window, state);
    runWavToCau(state);
    showStatusText(window, state.wavChosen == 1 ? "Cau export complete . .. "
                                                : "User Canceled . .. No file selected.");
}

void onOpenArchive(HWND window, AppState& state) {
    // A cancelled dialog does nothing.
    if (std::optional<std::string> path = openArchiveDialog(window))
        openArchiveWindow(*path, state.placeholderPath);
}

void onNewArchive(HWND window, AppState& state) {
    // The new archive's window is given the main window.
    if (std::optional<std::string> path = newArchiveDialog(window))
        createArchiveWindow(window, *path, state.placeholderPath);
}

std::span<const MenuCommand> menuCommands() { return kCommands; }

}  // namespace pw
