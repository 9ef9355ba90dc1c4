#include "commands.h"

#include "convert.h"
#include "dialogs.h"
#include "paths.h"
#include "tpa_build.h"

namespace pw {

namespace {
std::string dirFailures(const DirConversionSummary& summary) {
    std::string text;
    if (!summary.listing.ok()) text += summary.listing.why + "\r\n";
    for (const DirFileResult& f : summary.files)
        if (!f.result.status.ok()) text += f.name + ": " + f.result.status.why + "\r\n";
    if (text.empty()) return text;
    return "These files were not converted (no .cau file exported):\r\n\r\n" + text;
}

// The window's words for a WAV file it will not convert; the cores say why
// in a kind, and the command line in its own words.
const char* rejectionText(WavKind kind) {
    switch (kind) {
        case WavKind::BadBlockAlign:
            return "Incorrect block alignment (no .cau file exported).  Selected .wav "
                   "incompatible with Trespasser.";
        case WavKind::Unsupported:
            return "Incorrect adpcm .wav type (no .cau file exported).  Selected .wav "
                   "incompatible with Trespasser.";
        default:
            return "";
    }
}

}  // namespace

void runWavToCau(AppState& state) {
    state.wavChosen = 0;
    std::optional<std::string> path = openSingleWavDialog();
    if (!path) return;
    state.wavChosen = 1;
    ConvertResult result = convertSingleWav(*path, state.captionText, state.captionLength);
    if (result.written()) return;
    // An unreadable file probes as Unsupported; its reason, not the format text, is the news.
    if (!result.status.ok())
        showFailureBox(*path + " was not converted (no .cau file exported).\r\n\r\n" +
                       result.status.why);
    else
        showRejectionBox(rejectionText(result.kind));
    state.wavChosen = 0;
}

std::string runDirToCaus(HWND window, AppState& state) {
    state.wavDirChosen = 0;
    std::optional<std::string> path = openWavDirectoryDialog(window);
    if (!path) return {};
    state.wavDirChosen = 1;
    return dirFailures(convertWavDirectory(dirOf(*path)));
}

void chooseCauDirectory(AppState& state) {
    state.cauDirChosen = 0;
    std::optional<std::string> path = openCauDirectoryDialog();
    if (!path) return;
    state.cauDirChosen = 1;
    state.cauDir = dirOf(*path);
}

void chooseTpaName(AppState& state) {
    state.tpaNameChosen = 0;
    std::optional<std::string> path = openTpaNameDialog();
    if (!path) return;
    state.tpaNameChosen = 1;
    state.tpaFileName = fileNameOf(*path);
    state.tpaBaseName = tpaBaseNameOf(state.tpaFileName);
}

std::string selectDirCommand(AppState& state) {
    state.tpaNameChosen = 0;
    chooseCauDirectory(state);
    if (state.cauDirChosen == 1) chooseTpaName(state);
    if (state.tpaNameChosen != 1) return {};
    BuildResult result =
        buildTpaArchive(state.cauDir, state.tpaFileName, state.tpaBaseName, state.placeholderPath);
    state.buildCancelled = result.outcome == BuildOutcome::Built ? 0 : 1;
    if (result.outcome != BuildOutcome::Failed) return {};
    if (result.archiveReplaced)
        return "The tpa file " + state.cauDir + state.tpaFileName +
               " was built, but its listing was not.\r\n\r\n" + result.why;
    return "The tpa file " + state.cauDir + state.tpaFileName + " was not built.\r\n\r\n" +
           result.why;
}

}  // namespace pw
