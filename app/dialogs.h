// The four file dialogs and the message boxes that the commands share.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace pw {

// Each returns the chosen file's full path, or nothing when cancelled.
std::optional<std::string> openCauDirectoryDialog();
std::optional<std::string> openTpaNameDialog();
std::optional<std::string> openSingleWavDialog();
std::optional<std::string> openWavDirectoryDialog(HWND owner);

// The archive window's dialogs, owned by `owner`: an archive to open, and
// the name of a new one (asking before an existing file is replaced).
std::optional<std::string> openArchiveDialog(HWND owner);
std::optional<std::string> newArchiveDialog(HWND owner);

// Sound files to add (several may be chosen), or the one to put in place of
// a sound: CAU and WAV files.
std::vector<std::string> openSoundFilesDialog(HWND owner);
std::optional<std::string> openSoundFileDialog(HWND owner);

// Where to extract: the file a single sound becomes, or for several a name
// in the folder they go to; the type chosen (or the name's extension) says
// CAU or WAV.
struct ExtractTarget {
    std::string path;
    bool wav = false;
};
std::optional<ExtractTarget> extractDialog(HWND owner, const std::wstring& title,
                                           const std::wstring& suggested);

// "Packwright", information icon: how a command ends.
void showOutcomeBox(const char* text);
// "Packwright - Error", OK only: a WAV file the game cannot take.
void showRejectionBox(const char* text);
// "Packwright", warning icon: files a command left out, each with why.
void showSkippedBox(const std::string& text);
// "Packwright - Error" with a warning icon: a file that could not be read or written.
void showFailureBox(const std::string& text);

}  // namespace pw
