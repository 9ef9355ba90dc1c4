// Packwright under remote control, as a user would drive it: menu commands
// posted to its window, file names typed into its dialogs, message boxes read
// and closed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace drv {

struct App {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
};

// Starts the program and waits for its window; Wine's first start in a fresh
// prefix can take a minute.
bool startApp(const std::string& exePath, App& app);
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
    enum Kind { ChooseFile, CancelFile, MessageBox } kind;
    std::string text;  // the path to type, or the box's text
    std::string caption;
    bool icon = false;          // the box shows an icon
    bool textIsPrefix = false;  // for boxes whose text ends in a reason
};

Step chooseFile(const std::string& path);
Step cancelFile();
Step infoBox(const std::string& text);
Step errorBox(const std::string& text);     // no icon
Step failureBox(const std::string& start);  // warning icon, text begins with `start`

// Posts the menu command, plays the steps in order, then checks that nothing
// else opened. Returns the texts of the message boxes met, for closer looks.
std::vector<std::string> runCommand(const App& app, WORD id, const std::vector<Step>& steps,
                                    const std::string& name, WORD notifyCode = 0);

}  // namespace drv
