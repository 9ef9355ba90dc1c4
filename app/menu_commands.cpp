#include "menu_commands.h"

#include <string>
#include <vector>

#include "commands.h"
#include "dialogs.h"
#include "window.h"

namespace pw {

namespace {
void showStatusText(HWND window, const char* text) {
    SendMessageA(GetDlgItem(window, kTextBoxId), WM_SETTEXT, 0, 0);
    MessageBeep(MB_ICONINFORMATION);
    SetDlgItemTextA(window, kTextBoxId, text);
}

// The text box as it stands, line breaks as the box keeps them (CR LF).
void readCaption(HWND window, AppState& state) {
    int length = GetWindowTextLengthA(GetDlgItem(window, kTextBoxId));
    state.captionLength = length > 0 ? static_cast<size_t>(length) : 0;
    state.captionText.clear();
    if (length <= 0) return;
    std::vector<char> buffer(state.captionLength + 1, '\0');
    GetDlgItemTextA(window, kTextBoxId, buffer.data(), length + 1);
    state.captionText = buffer.data();
}
}  // namespace

void onSelectDir(HWND window, AppState& state) {
    std::string failure = selectDirCommand(state);
    if (state.cauDirChosen != 1) showStatusText(window, "Directory load canceled . . .");
    if (!failure.empty())
        showFailureBox(failure);
    else if (state.tpaNameChosen == 1 && state.buildCancelled == 0)
        showOutcomeBox("File Done!");
    else
        showOutcomeBox("tpa build was canceled . . .");
}

void onDirToCaus(HWND window, AppState& state) {
    std::string failures = runDirToCaus(window, state);
    showOutcomeBox(state.wavDirChosen == 1 ? "Files are Done!"
                                           : "Operation canceled by user . . .");
    if (!failures.empty()) showFailureBox(failures);
}

void onWavToCau(HWND window, AppState& state) {
    readCaption(window, state);
    runWavToCau(state);
    showStatusText(window, state.wavChosen == 1 ? "Cau export complete . .. "
                                                : "User Canceled . .. No file selected.");
}

}  // namespace pw
