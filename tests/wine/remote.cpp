#include "remote.h"

#include <chrono>
#include <thread>

#include "check.h"

namespace drv {

namespace {
constexpr int kFileNameBox = 0x47c;
constexpr int kBoxText = 0xFFFF;
// Where the two message box templates put the icon: Wine's and Windows'.
constexpr int kBoxIconIds[] = {0x440, 0x14};
constexpr auto kStepTimeout = std::chrono::seconds(60);

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct DialogSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK collectDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window) && classOf(window) == "#32770")
        search->found.push_back(window);
    return TRUE;
}

HWND waitForDialog(const App& app) {
    auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<HWND> dialogs = openDialogs(app);
        if (!dialogs.empty()) {
            pause(300);  // let it finish its own start-up
            return dialogs.front();
        }
        pause(50);
    }
    return nullptr;
}

void waitGone(HWND window) {
    auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) pause(20);
}

bool hasIcon(HWND box) {
    for (int id : kBoxIconIds) {
        HWND icon = GetDlgItem(box, id);
        if (icon && SendMessageA(icon, STM_GETICON, 0, 0) != 0) return true;
    }
    return false;
}

std::string describe(const Step& s) {
    switch (s.kind) {
        case Step::ChooseFile:
            return "file dialog, choose " + s.text;
        case Step::CancelFile:
            return "file dialog, cancel";
        case Step::MessageBox:
            return "message box \"" + s.text + "\"";
    }
    return {};
}

void dismissAll(const App& app) {
    for (int round = 0; round < 10; ++round) {
        std::vector<HWND> dialogs = openDialogs(app);
        if (dialogs.empty()) return;
        for (HWND d : dialogs) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        pause(300);
        settle(app);
    }
}
}  // namespace

bool startApp(const std::string& exePath, App& app) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::string commandLine = "\"" + exePath + "\"";
    if (!CreateProcessA(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &app.process))
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (std::chrono::steady_clock::now() < deadline) {
        app.window = FindWindowA("Windows Class", "Packwright");
        if (app.window) {
            WaitForInputIdle(app.process.hProcess, 10000);
            settle(app);
            return true;
        }
        if (WaitForSingleObject(app.process.hProcess, 100) == WAIT_OBJECT_0) return false;
    }
    return false;
}

long closeApp(App& app) {
    PostMessageA(app.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(app.process.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(app.process.hProcess, 99);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(app.process.hProcess, &code);
    CloseHandle(app.process.hThread);
    CloseHandle(app.process.hProcess);
    return static_cast<long>(code);
}

HWND textBox(const App& app) { return GetDlgItem(app.window, 1000); }

// GetWindowTextA reads only the caption of another process's window, not an
// edit control's content; the message itself crosses over.
std::string windowText(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length);
    std::string s(length + 1, '\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()),
                        SMTO_NORMAL, 10000, &got);
    s.resize(got);
    return s;
}

void typeText(const App& app, const std::string& text) {
    HWND box = textBox(app);
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    for (char c : text) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 1);
    settle(app);
}

void settle(const App& app) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(app.window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
}

std::vector<HWND> openDialogs(const App& app) {
    DialogSearch search{app.process.dwProcessId, {}};
    EnumWindows(collectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Step chooseFile(const std::string& path) { return {Step::ChooseFile, path, "", false, false}; }
Step cancelFile() { return {Step::CancelFile, "", "", false, false}; }
Step infoBox(const std::string& text) {
    return {Step::MessageBox, text, "Packwright", true, false};
}
Step errorBox(const std::string& text) {
    return {Step::MessageBox, text, "Packwright - Error", false, false};
}
Step failureBox(const std::string& start) {
    return {Step::MessageBox, start, "Packwright - Error", true, true};
}

std::vector<std::string> runCommand(const App& app, WORD id, const std::vector<Step>& steps,
                                    const std::string& name, WORD notifyCode) {
    std::vector<std::string> boxTexts;
    PostMessageA(app.window, WM_COMMAND, MAKEWPARAM(id, notifyCode), 0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        std::string where = name + ", step " + std::to_string(i + 1) + " (" + describe(step) + ")";
        HWND dialog = waitForDialog(app);
        if (!check(dialog != nullptr, where + ": nothing opened")) {
            dismissAll(app);
            return boxTexts;
        }
        bool isFileDialog = GetDlgItem(dialog, kFileNameBox) != nullptr;
        bool wantFileDialog = step.kind != Step::MessageBox;
        if (!check(isFileDialog == wantFileDialog,
                   where + ": a " +
                       (isFileDialog
                            ? "file dialog"
                            : "message box \"" + windowText(GetDlgItem(dialog, kBoxText)) + "\"") +
                       " opened instead")) {
            dismissAll(app);
            return boxTexts;
        }
        switch (step.kind) {
            case Step::ChooseFile:
                SetDlgItemTextA(dialog, kFileNameBox, step.text.c_str());
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                break;
            case Step::CancelFile:
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                break;
            case Step::MessageBox: {
                std::string text = windowText(GetDlgItem(dialog, kBoxText));
                boxTexts.push_back(text);
                if (step.textIsPrefix)
                    check(text.rfind(step.text, 0) == 0,
                          where + ": text \"" + text + "\" does not begin so");
                else
                    checkEq(text, step.text, where + ": text");
                checkEq(windowText(dialog), step.caption, where + ": caption");
                check(hasIcon(dialog) == step.icon,
                      where + (step.icon ? ": no icon" : ": an icon where none belongs"));
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                break;
            }
        }
        waitGone(dialog);
        check(!IsWindow(dialog), where + ": did not close");
    }
    settle(app);
    pause(100);
    settle(app);
    std::vector<HWND> left = openDialogs(app);
    if (!check(left.empty(), name + ": something else opened afterwards: \"" +
                                 (left.empty() ? "" : windowText(GetDlgItem(left[0], kBoxText))) +
                                 "\""))
        dismissAll(app);
    return boxTexts;
}

}  // namespace drv
