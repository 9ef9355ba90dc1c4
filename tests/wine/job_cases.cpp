// Long work in the archive window: it runs off the window's thread, shows a
// progress bar, and Cancel (the button or Esc) leaves everything as it was.
// The program is started with each step slowed down, so that a cancel comes
// while the work is still going.
#include <windows.h>
// Needs windows.h before it.
#include <commctrl.h>

#include "archive_rows.h"
#include "cases.h"
#include "check.h"
#include "fixtures.h"

namespace drv {

namespace {
constexpr char kStepPause[] = "PACKWRIGHT_JOB_STEP_MS";

bool barShown(const App& app) {
    HWND bar = GetDlgItem(app.window, PW_ARCHIVE_PROGRESS);
    return bar && IsWindowVisible(bar);
}

// The window answers while its job runs: its thread is free. No clock is
// read: a window whose thread did the work would answer only once the job had
// ended and its bar had gone.
void checkAnswers(const App& app, const std::string& what) {
    const bool before = barShown(app);
    settle(app);
    check(before && barShown(app), what + ": the window answers while the work runs");
}

void pressEsc(const App& app) {
    PostMessageW(GetDlgItem(app.window, PW_ARCHIVE_LIST), WM_KEYDOWN, VK_ESCAPE, 0);
}

void clickCancel(const App& app) {
    PostMessageW(GetDlgItem(app.window, PW_ARC_CANCEL), BM_CLICK, 0, 0);
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += x + "; ";
    return s;
}

// Programs started while it lives take each step slowly.
struct SlowSteps {
    SlowSteps() { SetEnvironmentVariableA(kStepPause, "600"); }
    ~SlowSteps() { SetEnvironmentVariableA(kStepPause, nullptr); }
};
}  // namespace

void jobCases(const Env& env) {
    const std::string dir = env.work + "jobs\\";
    const std::string archive = writeGameArchive(dir);
    const Bytes original = readFile(archive);
    const Bytes listing = readFile(dir + "Effects_SampleIDs.txt");
    const std::string outDir = env.work + "jobs-out\\";
    freshDir(outDir);
    SlowSteps slow;

    {
        // An open cancelled with Esc: the window goes, nothing was opened.
        App app;
        if (check(startApp(env.exeDir + "packwright.exe", app, "\"" + archive + "\""),
                  "cancelled open: starts")) {
            HWND mainWindow = app.window;
            app.window = waitForWindow(app, PW_ARCHIVE_CLASS);
            if (check(app.window != nullptr, "cancelled open: the window shows while it reads")) {
                const std::string what = windowText(GetDlgItem(app.window, PW_ARCHIVE_JOB_LABEL));
                check(what.rfind("Reading Effects.tpa", 0) == 0,
                      "cancelled open: what runs: " + what);
                checkAnswers(app, "cancelled open");
                const HWND window = app.window;
                pressEsc(app);
                for (int tries = 0; tries < 200 && IsWindow(window); ++tries) Sleep(50);
                check(!IsWindow(window), "cancelled open: Esc takes the window away");
                app.window = mainWindow;
                settle(app);
                check(openDialogs(app).empty(), "cancelled open: no box");
            }
            app.window = mainWindow;
            checkEq(closeApp(app), 0, "cancelled open: exit code");
        }
    }

    App app;
    if (!check(startApp(env.exeDir + "packwright.exe", app, "\"" + archive + "\""),
               "slowed window: starts"))
        return;
    HWND mainWindow = app.window;
    app.window = waitForWindow(app, PW_ARCHIVE_CLASS);
    if (!check(app.window != nullptr && waitIdle(app), "slowed window: the archive read")) {
        app.window = mainWindow;
        closeApp(app);
        return;
    }
    HWND list = GetDlgItem(app.window, PW_ARCHIVE_LIST);
    HWND status = GetDlgItem(app.window, PW_ARCHIVE_STATUS);
    auto names = [&] {
        std::string s;
        for (const auto& r : listRows(app, list, 1)) s += r[0] + " ";
        return s;
    };
    const std::string shown = names();
    checkEq(shown, "roar hit roar_far scrape speech ", "slowed window: the rows");

    // A write cancelled with the button: the archive, its listing and the
    // folder as they were, and nothing to undo.
    selectListRows(app, list, {4});
    runCommand(app, PW_ARC_REMOVE, {questionBox("Remove this sound from Effects.tpa?", IDYES)},
               "remove speech, to be cancelled");
    checkAnswers(app, "cancelled write");
    {
        // To look at: the strip of a job running, above the status bar.
        Env shot = env;
        shot.app = app;
        saveScreenshot(shot, env.exeDir + "job-strip.bmp");
    }
    SendMessageTimeoutW(app.window, WM_COMMAND, PW_ARC_RELOAD, 0, SMTO_NORMAL, 10000, nullptr);
    checkEq(statusPart(app, status, 1),
            "Still at the last job; try again once it is done, or Esc cancels it.",
            "a second job waits for the first");
    clickCancel(app);
    check(waitIdle(app), "cancelled write: ends");
    check(readFile(archive) == original, "cancelled write: the archive as it was");
    check(readFile(dir + "Effects_SampleIDs.txt") == listing, "cancelled write: the listing too");
    checkEq(joined(namesIn(dir)), "Effects.tpa; Effects_SampleIDs.txt; ",
            "cancelled write: no temporary and no copy left");
    check(statusPart(app, status, 1).rfind("Cancelled; ", 0) == 0,
          "cancelled write: said: " + statusPart(app, status, 1));
    checkEq(names(), shown, "cancelled write: the rows as they were");
    SendMessageTimeoutW(app.window, WM_COMMAND, PW_ARC_UNDO, 0, SMTO_NORMAL, 10000, nullptr);
    checkEq(statusPart(app, status, 1), "Nothing to undo.", "cancelled write: nothing to undo");

    // An extract of everything cancelled part way: the files it had written go.
    selectListRows(app, list, {});
    runCommand(app, PW_ARC_EXTRACT, {chooseFile(outDir + "x")}, "extract all, to be cancelled");
    Sleep(1000);
    pressEsc(app);
    check(waitIdle(app), "cancelled extract: ends");
    checkEq(joined(namesIn(outDir)), "", "cancelled extract: no file left");
    check(statusPart(app, status, 1).rfind("Extract cancelled", 0) == 0,
          "cancelled extract: said: " + statusPart(app, status, 1));

    // A reload cancelled: the list as it was.
    SendMessageTimeoutW(app.window, WM_COMMAND, PW_ARC_RELOAD, 0, SMTO_NORMAL, 10000, nullptr);
    check(barShown(app), "reload: the progress bar shows");
    pressEsc(app);
    check(waitIdle(app), "cancelled reload: ends");
    checkEq(names(), shown, "cancelled reload: the rows as they were");
    checkEq(statusPart(app, status, 1), "Reading cancelled; the list is as it was.",
            "cancelled reload: said");

    // A scan for names cancelled: nothing written, the listing as it was.
    // The level file is scanned in pieces of 32 KiB, each a slowed step.
    const std::string levels = env.work + "jobs-levels\\";
    freshDir(levels);
    writeFile(levels + "jungle.scn", Bytes(size_t{256} << 10, 'x'));
    runCommand(app, PW_ARC_RECOVER_NAMES,
               {chooseFile(levels + "jungle.scn"),
                questionBox("Effects_SampleIDs.txt beside the archive will be replaced", IDYES)},
               "recover names, to be cancelled");
    check(barShown(app), "names: the progress bar shows");
    pressEsc(app);
    check(waitIdle(app), "cancelled names: ends");
    check(readFile(dir + "Effects_SampleIDs.txt") == listing, "cancelled names: the listing kept");
    checkEq(joined(namesIn(dir)), "Effects.tpa; Effects_SampleIDs.txt; ",
            "cancelled names: nothing else written");
    checkEq(statusPart(app, status, 1), "Recovering names cancelled; nothing was written.",
            "cancelled names: said");
    check(openDialogs(app).empty(), "cancelled names: no box");

    SendMessageTimeoutW(app.window, WM_COMMAND, PW_ARC_CLOSE, 0, SMTO_NORMAL, 10000, nullptr);
    app.window = mainWindow;
    checkEq(closeApp(app), 0, "slowed window: exit code");
}

}  // namespace drv
