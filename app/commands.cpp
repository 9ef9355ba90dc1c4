#include "commands.h"

#include "caption_text.h"
#include "convert.h"
#include "dialogs.h"
#include "paths.h"
#include "tpa_build.h"

namespace pw {

namespace {
// Today's WAVs (24-bit, float, surround...) become what the game plays, by the
// command line's rules.
ConvertOptions windowConvertOptions() {
    ConvertOptions options;
    options.unplayable = Unplayable::MakeReady;
    return options;
}

// What the file is and what the game takes, in the command line's words.
std::string refusalText(const ConvertResult& r) {
    const Refusal& refusal = r.refusal.refused() ? r.refusal : r.probe.refusal;
    if (!refusal.refused()) return "it is not a WAV file the game takes";
    return refusal.remedy.empty() ? refusal.text() : refusal.text() + "; " + refusal.remedy;
}

DirOutcome dirOutcome(const DirConversionSummary& summary) {
    DirOutcome out;
    if (!summary.listing.ok()) out.failed += summary.listing.why + "\r\n";
    for (const DirFileResult& f : summary.files) {
        if (!f.result.status.ok())
            out.failed += f.name + ": " + f.result.status.why + "\r\n";
        else if (!f.result.written())
            out.skipped += f.name + ": " + refusalText(f.result) + "\r\n";
    }
    if (!out.failed.empty())
        out.failed = "These files were not converted (no .cau file exported):\r\n\r\n" + out.failed;
    if (!out.skipped.empty())
        out.skipped =
            "These files were skipped; the game cannot take them (no .cau file "
            "exported):\r\n\r\n" +
            out.skipped;
    return out;
}

// The window's words for a WAV file it will not convert, then what the
// file is and what the game takes.
std::string rejectionText(const ConvertResult& r) {
    const char* words = r.kind == WavKind::BadBlockAlign
                            ? "Incorrect block alignment (no .cau file exported).  Selected .wav "
                              "incompatible with Trespasser."
                            : "Incorrect adpcm .wav type (no .cau file exported).  Selected .wav "
                              "incompatible with Trespasser.";
    return std::string(words) + "\r\n\r\n" + refusalText(r) + ".";
}

// The caption as the game can show it: folded as --ascii folds it, or
// nothing with the box that names the line and the character.
std::optional<std::string> gameCaption(const std::string& wavPath, const AppState& state) {
    if (state.captionLength == 0) return std::string();
    CaptionPrepared prepared = prepareCaption(state.captionUtf8, true);
    if (!prepared.fault) return std::move(prepared.text);
    const CaptionFault& f = *prepared.fault;
    showFailureBox(wavPath + " was not converted (no .cau file exported).\r\n\r\nCaption line " +
                   std::to_string(f.line) + ", character " + std::to_string(f.column) + ": " +
                   f.why + ".");
    return std::nullopt;
}

}  // namespace

void runWavToCau(AppState& state) {
    state.wavChosen = 0;
    std::optional<std::string> path = openSingleWavDialog();
    if (!path) return;
    state.wavChosen = 1;
    std::optional<std::string> caption = gameCaption(*path, state);
    if (!caption) {
        state.wavChosen = 0;
        return;
    }
    ConvertResult result =
        convertWavToCau(*path, cauPathForWav(*path), *caption, windowConvertOptions());
    if (result.written()) return;
    // An unreadable file probes as Unsupported; its reason, not the format text, is the news.
    if (!result.status.ok())
        showFailureBox(*path + " was not converted (no .cau file exported).\r\n\r\n" +
                       result.status.why);
    else
        showRejectionBox(rejectionText(result).c_str());
    state.wavChosen = 0;
}

DirOutcome runDirToCaus(HWND window, AppState& state) {
    state.wavDirChosen = 0;
    std::optional<std::string> path = openWavDirectoryDialog(window);
    if (!path) return {};
    state.wavDirChosen = 1;
    return dirOutcome(convertWavDirectory(dirOf(*path), {}, windowConvertOptions()));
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
