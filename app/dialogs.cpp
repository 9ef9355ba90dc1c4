/*
 * Wraps the common file dialogs and the message boxes that the commands use. The four command
 * dialogs share runFileDialog, which fills one OPENFILENAMEA and returns the chosen path, or
 * nullopt on cancel. The archive, sound and extract dialogs use the wide API instead, and pass the
 * chosen path through pathOfWide before returning it. Every path buffer is MAX_PATH long except
 * the one for choosing several sounds, which must hold a folder followed by many names. The
 * message boxes differ only in title and icon; the two that take std::string convert it from UTF-8
 * to wide first.
 */
#include "dialogs.h"

#include <commdlg.h>

#include "wide_text.h"

namespace pw {

namespace {
constexpr DWORD kOpenFlags =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST;  // no overwrite prompt

// One pair each: display text, NUL, pattern, NUL, and the literal's own NUL.
constexpr char kCauFilter[] = "Cau File (*.cau)\0*.cau\0";
constexpr char kTpaFilter[] = "Tpa File (*.tpa)\0*.tpa\0";
constexpr char kWavFilter[] = "Wav File (*.wav)\0*.wav\0";

enum class DialogKind { Open, Save };

std::optional<std::string> runFileDialog(DialogKind kind, const char* filter, DWORD flags,
                                         HWND owner) {
    // The buffer starts zeroed, so the dialog opens with no name filled in. A longer path than
    // fits makes the call return FALSE, and that is seen here as a cancel.
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = "";
    ofn.Flags = flags;
    // `kind` alone picks the open or save dialog; the filter and flags come from the caller.
    BOOL chosen = kind == DialogKind::Open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    if (!chosen) return std::nullopt;
    return std::string(path);
}
}  // namespace

std::optional<std::string> openCauDirectoryDialog() {
    // Passes no owner window, so the dialog is not tied to the main window.
    return runFileDialog(DialogKind::Open, kCauFilter, kOpenFlags, nullptr);
}

std::optional<std::string> openTpaNameDialog() {
    return runFileDialog(DialogKind::Save, kTpaFilter, kSaveFlags, nullptr);
}

std::optional<std::string> openSingleWavDialog() {
    return runFileDialog(DialogKind::Open, kWavFilter, kOpenFlags, nullptr);
}

std::optional<std::string> openWavDirectoryDialog(HWND owner) {
    return runFileDialog(DialogKind::Open, kWavFilter, kOpenFlags, owner);
}

namespace {
// Wide, so any name shows; the path goes on in the ANSI code page, as every
// command hands paths to the cores.
std::optional<std::string> runArchiveDialog(DialogKind kind, HWND owner) {
    static const wchar_t filter[] = L"Tpa File (*.tpa)\0*.tpa\0All files (*.*)\0*.*\0";
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"tpa";
    // A save adds OFN_OVERWRITEPROMPT, so naming an existing archive asks before it is replaced.
    // An open requires that both the file and its path exist.
    ofn.Flags = kind == DialogKind::Open ? kOpenFlags : kSaveFlags | OFN_OVERWRITEPROMPT;
    BOOL chosen = kind == DialogKind::Open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    if (!chosen) return std::nullopt;
    return pathOfWide(path);
}
}  // namespace

std::optional<std::string> openArchiveDialog(HWND owner) {
    return runArchiveDialog(DialogKind::Open, owner);
}

std::optional<std::string> newArchiveDialog(HWND owner) {
    return runArchiveDialog(DialogKind::Save, owner);
}

namespace {
constexpr wchar_t kSoundFilter[] =
    L"Sounds (*.wav, *.cau)\0*.wav;*.cau\0Wav File (*.wav)\0*.wav\0Cau File (*.cau)\0*.cau\0";

// The chosen files: one full path, or a folder followed by names.
std::vector<std::string> runSoundDialog(HWND owner, bool several) {
    // 32768 wide characters leave room for many names when several are chosen; one choice needs
    // only MAX_PATH.
    std::vector<wchar_t> buffer(several ? 32768 : MAX_PATH, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kSoundFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = kOpenFlags | (several ? OFN_ALLOWMULTISELECT : 0);
    // A cancel or a failure gives an empty list.
    if (!GetOpenFileNameW(&ofn)) return {};
    std::vector<std::wstring> parts;
    // With several chosen, the buffer holds the folder, then each name, each NUL-terminated, and
    // ends with an empty string. A single choice is one full path. Splitting at each NUL gives
    // `parts`.
    for (const wchar_t* at = buffer.data(); *at; at += wcslen(at) + 1) parts.emplace_back(at);
    std::vector<std::string> out;
    // A single part is a full path; this also covers one file chosen while multi-select is on.
    if (parts.size() == 1) {
        out.push_back(pathOfWide(parts[0]));
    } else {
        std::wstring dir = parts[0];
        // A folder at a drive root already ends in a backslash, so one is added only when it is
        // missing. For example, C:\Sounds and door.wav give C:\Sounds\door.wav.
        if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
        for (size_t k = 1; k < parts.size(); ++k) out.push_back(pathOfWide(dir + parts[k]));
    }
    return out;
}
}  // namespace

std::vector<std::string> openSoundFilesDialog(HWND owner) { return runSoundDialog(owner, true); }

std::optional<std::string> openSoundFileDialog(HWND owner) {
    std::vector<std::string> chosen = runSoundDialog(owner, false);
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

std::optional<ExtractTarget> extractDialog(HWND owner, const std::wstring& title,
                                           const std::wstring& suggested) {
    static const wchar_t filter[] = L"Cau File (*.cau)\0*.cau\0Wav File (*.wav)\0*.wav\0";
    wchar_t path[MAX_PATH] = {};
    // The copy is cut to MAX_PATH - 1 characters, so the zeroed last element stays the terminator.
    suggested.copy(path, MAX_PATH - 1);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = kSaveFlags | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    ExtractTarget out;
    out.path = pathOfWide(path);
    // The type comes from the name when it ends in .wav or .cau, in any case. Otherwise it comes
    // from the chosen filter, whose 1-based index 2 is WAV. For example, door with filter 2
    // becomes door.wav, while door.CAU with filter 2 stays CAU.
    const bool named =
        out.path.size() > 4 && (_stricmp(out.path.c_str() + out.path.size() - 4, ".wav") == 0 ||
                                _stricmp(out.path.c_str() + out.path.size() - 4, ".cau") == 0);
    out.wav = named ? _stricmp(out.path.c_str() + out.path.size() - 4, ".wav") == 0
                    : ofn.nFilterIndex == 2;
    if (!named) out.path += out.wav ? ".wav" : ".cau";
    return out;
}

void showOutcomeBox(const char* text) {
    MessageBoxA(nullptr, text, "Packwright", MB_OK | MB_ICONINFORMATION);
}

void showRejectionBox(const char* text) { MessageBoxA(nullptr, text, "Packwright - Error", MB_OK); }

// The text is UTF-8, as in showFailureBox, so it is widened before it is shown.
void showSkippedBox(const std::string& text) {
    MessageBoxW(nullptr, wideOfUtf8(text).c_str(), L"Packwright", MB_OK | MB_ICONWARNING);
}

void showFailureBox(const std::string& text) {
    // Wide, so that a caption's character named in UTF-8 shows as itself.
    MessageBoxW(nullptr, wideOfUtf8(text).c_str(), L"Packwright - Error",
                MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace pw
