// Packwright under remote control, as a user would drive it: menu commands
// posted to its window, file names typed into its dialogs, message boxes read
// and closed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace drv {

struct App {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
};

// Starts the program (with `args` after its name) and waits for its window;
// Wine's first start in a fresh prefix can take a minute.
bool startApp(const std::string& exePath, App& app, const std::string& args = "");
// The program's visible top-level window of `className`, waiting up to
// `seconds` for it; null when none came.
HWND waitForWindow(const App& app, const char* className, int seconds = 30);
// Closes the window and returns the exit code, or -1 when it did not exit.
long closeApp(App& app);

HWND textBox(const App& app);
std::string windowText(HWND window);
// Empties the text box and types `text` into it key by key; "\r" is Enter.
void typeText(const App& app, const std::string& text);

// Returns once the program's thread has handled everything sent before.
void settle(const App& app);

// The visible dialogs (file dialogs and message boxes) of the program.
std::vector<HWND> openDialogs(const App& app);

// One thing the user sees and does during a command.
struct Step {
    enum Kind { ChooseFile, CancelFile, MessageBox, AddDialog } kind;
    std::string text;  // the path to type, or the box's text
    std::string caption;
    bool icon = false;          // the box shows an icon
    bool textIsPrefix = false;  // for boxes whose text ends in a reason
    int answer = IDOK;          // the button the box is closed with
    // AddDialog: the files it lists, joined by "; ", and what is set in it
    // before it is answered.
    std::string files{};
    std::function<void(HWND dialog)> fill{};
};

Step chooseFile(const std::string& path);
Step cancelFile();
Step infoBox(const std::string& text);
Step errorBox(const std::string& text);     // no icon
Step failureBox(const std::string& start);  // warning icon, text begins with `start`
// "Packwright" with a warning icon: what a command left out; begins with `start`.
Step skippedBox(const std::string& start);
// A question with Yes and No, answered with `answer`; its text begins with `start`.
Step questionBox(const std::string& start, int answer);
// The archive window's add dialog titled `title`, listing `files` ("a.wav;
// b.cau; "), answered with IDOK or IDCANCEL after `fill`.
Step addDialog(const std::string& title, const std::string& files, int answer,
               std::function<void(HWND)> fill = {});

// Posts the menu command, plays the steps in order, then checks that nothing
// else opened. Returns the texts of the message boxes met, for closer looks.
std::vector<std::string> runCommand(const App& app, WORD id, const std::vector<Step>& steps,
                                    const std::string& name, WORD notifyCode = 0);

// Controls of the program that answer through pointers: the driver writes
// and reads their structures in the program's own memory.
int listRowCount(HWND list);
std::string listItemText(const App& app, HWND list, int row, int column);
// Every row's texts in its first `columns` columns, in list order.
std::vector<std::vector<std::string>> listRows(const App& app, HWND list, int columns);
// Selects exactly `rows`, the first of them focused.
void selectListRows(const App& app, HWND list, const std::vector<int>& rows);
// As a click on the header of `column` tells the list's parent.
void clickListColumn(const App& app, HWND list, int column);
std::string statusPart(const App& app, HWND status, int part);
// The centre of `row`, in the client coordinates of the list's parent.
POINT listRowCentre(const App& app, HWND list, int row);
// Posts WM_DROPFILES to `window` as Explorer does, for `paths` let go at
// `at` (client coordinates); returns once the program has taken them.
void dropFiles(const App& app, HWND window, const std::vector<std::string>& paths, POINT at);

// Waits while the archive window `app.window` shows its progress bar: until
// its job (open, write, extract, verify) is over. False when it did not end.
bool waitIdle(const App& app, int seconds = 30);

// Runs `commandLine` to its end; its stdout, and its exit code in `exitCode`.
std::string runProgram(const std::string& commandLine, long& exitCode);

}  // namespace drv
