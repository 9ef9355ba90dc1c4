/*
 * Drives a running Packwright from outside, one process acting on another's windows. startApp
 * launches it and finds its main window, and every later helper works through that App: commands
 * and answers are posted, queries are sent with timeouts, and settle, a synchronous WM_NULL, is
 * the barrier that waits for the program to catch up. runCommand posts a menu command, then
 * matches each dialog that opens against the expected Step and answers it. Controls that answer
 * through pointers are read and written through RemoteBlock, memory allocated inside the program's
 * process. runProgram runs a command-line tool and collects its output.
 */
#include "remote.h"

#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <thread>

#include "check.h"
#include "resource_ids.h"

namespace drv {

namespace {
// Control whose presence marks a dialog as a file dialog; runCommand types the chosen path into
// it.
constexpr int kFileNameBox = 0x47c;
// Control of a message box from which its text is read.
constexpr int kBoxText = 0xFFFF;
// Where the two message box templates put the icon: Wine's and Windows'.
constexpr int kBoxIconIds[] = {0x440, 0x14};
// Upper bound for waiting on any one dialog to appear or to close.
constexpr auto kStepTimeout = std::chrono::seconds(60);

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Carries the program's process id into collectDialog and gathers the matches.
struct DialogSearch {
    DWORD pid;
    std::vector<HWND> found;
};

// Keeps every visible dialog-class window (#32770) of the program's process and always returns
// TRUE, so enumeration visits all top-level windows.
BOOL CALLBACK collectDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window) && classOf(window) == "#32770")
        search->found.push_back(window);
    return TRUE;
}

// Polls every 50 ms for up to kStepTimeout. Returns the first dialog openDialogs lists, or null
// when none came in time.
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

// Returns when the window is destroyed or kStepTimeout passes; callers check IsWindow afterwards
// to tell which.
void waitGone(HWND window) {
    auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) pause(20);
}

// A box counts as having an icon when either template's icon control exists and holds a non-null
// icon handle.
bool hasIcon(HWND box) {
    for (int id : kBoxIconIds) {
        HWND icon = GetDlgItem(box, id);
        if (icon && SendMessageA(icon, STM_GETICON, 0, 0) != 0) return true;
    }
    return false;
}

// Text used in failure messages to say which step went wrong.
std::string describe(const Step& s) {
    switch (s.kind) {
        case Step::ChooseFile:
            return "file dialog, choose " + s.text;
        case Step::CancelFile:
            return "file dialog, cancel";
        case Step::MessageBox:
            return "message box \"" + s.text + "\"";
        case Step::AddDialog:
            return "add dialog \"" + s.text + "\"";
    }
    return {};
}

// Cancels every open dialog in up to ten rounds, because closing one can open another. Stops as
// soon as a round finds none.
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

namespace {
// State for findOwnWindow: the process and class to match, and the first window found.
struct WindowSearch {
    DWORD pid;
    const char* className;
    HWND found = nullptr;
};

// Returns FALSE on the first visible window of the process with the wanted class, which stops
// EnumWindows early.
BOOL CALLBACK findOwnWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window) || classOf(window) != search->className)
        return TRUE;
    search->found = window;
    return FALSE;
}
}  // namespace

// The do-while searches at least once, even when seconds is zero. The 50 ms wait on the process
// handle is both the poll interval and an early exit: once the program has ended, null is returned
// without waiting out the deadline.
HWND waitForWindow(const App& app, const char* className, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        WindowSearch search{app.process.dwProcessId, className};
        EnumWindows(findOwnWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (WaitForSingleObject(app.process.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

bool startApp(const std::string& exePath, App& app, const std::string& args) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The path is quoted so that spaces in it stay one argument; e.g. path p q.exe with args -x
    // gives "p q.exe" -x.
    std::string commandLine = "\"" + exePath + "\"" + (args.empty() ? "" : " " + args);
    // CreateProcessA may write into the command line, hence the writable buffer from data().
    if (!CreateProcessA(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &app.process))
        return false;
    // Its own window, not another run's: the driver may have two up.
    app.window = waitForWindow(app, "Windows Class", 180);
    if (!app.window) return false;
    // Then waits up to 10 s for the program's input to go idle, and settle waits for its thread to
    // handle what was sent so far.
    WaitForInputIdle(app.process.hProcess, 10000);
    settle(app);
    return true;
}

long closeApp(App& app) {
    // WM_CLOSE is posted, so the program closes as if from its own window; the wait allows 30 s
    // for the process to end.
    PostMessageA(app.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(app.process.hProcess, 30000) != WAIT_OBJECT_0) {
        // A program that did not end is killed with exit code 99, and -1 is returned instead of
        // that code.
        TerminateProcess(app.process.hProcess, 99);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(app.process.hProcess, &code);
    CloseHandle(app.process.hThread);
    CloseHandle(app.process.hProcess);
    return static_cast<long>(code);
}

// The main window's text box is its child with id 1000.
HWND textBox(const App& app) { return GetDlgItem(app.window, 1000); }

// GetWindowTextA reads only the caption of another process's window, not an
// edit control's content; the message itself crosses over.
std::string windowText(HWND window) {
    // Both sends time out after 10 s; a failed length query leaves length 0, which gives an empty
    // string.
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length);
    // One extra char for the terminator WM_GETTEXT writes; the string is then cut to the count the
    // control reports.
    std::string s(length + 1, '\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()),
                        SMTO_NORMAL, 10000, &got);
    s.resize(got);
    return s;
}

void typeText(const App& app, const std::string& text) {
    HWND box = textBox(app);
    // Clears the box first so the typed keys replace its old text.
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // Each byte goes as one WM_CHAR with a repeat count of 1 in lParam; the unsigned char cast
    // keeps bytes above 127 from becoming negative, sign-extended codes.
    for (char c : text) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 1);
    settle(app);
}

void settle(const App& app) {
    DWORD_PTR result = 0;
    // SendMessageTimeoutA blocks until the program's thread has processed WM_NULL, or until 30 s
    // pass; the result itself is ignored.
    SendMessageTimeoutA(app.window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
}

bool waitIdle(const App& app, int seconds) {
    // What started a job has returned once the program answers.
    settle(app);
    // The progress bar is the sign of a running job; a missing or hidden bar counts as idle.
    HWND bar = GetDlgItem(app.window, PW_ARCHIVE_PROGRESS);
    // Twenty 50 ms polls per second: seconds 30 gives 600 tries, about 30 s, before false is
    // returned.
    for (int tries = 0; tries < seconds * 20; ++tries) {
        if (!bar || !IsWindowVisible(bar)) {
            // Settles once more before returning true, so the program's thread has caught up with
            // the job's end.
            settle(app);
            return true;
        }
        Sleep(50);
    }
    return false;
}

std::vector<HWND> openDialogs(const App& app) {
    DialogSearch search{app.process.dwProcessId, {}};
    EnumWindows(collectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Steps are built positionally in Step's field order: kind, text, caption, icon, textIsPrefix,
// then answer, which stays IDOK when left out.
Step chooseFile(const std::string& path) { return {Step::ChooseFile, path, "", false, false}; }
Step cancelFile() { return {Step::CancelFile, "", "", false, false}; }
Step infoBox(const std::string& text) {
    return {Step::MessageBox, text, "Packwright", true, false};
}
Step errorBox(const std::string& text) {
    return {Step::MessageBox, text, "Packwright - Error", false, false};
}
// Failure and skipped boxes differ only in caption; both expect an icon and match their text as a
// prefix.
Step failureBox(const std::string& start) {
    return {Step::MessageBox, start, "Packwright - Error", true, true};
}
Step skippedBox(const std::string& start) {
    return {Step::MessageBox, start, "Packwright", true, true};
}
Step questionBox(const std::string& start, int answer) {
    return {Step::MessageBox, start, "Packwright", true, true, answer};
}

Step addDialog(const std::string& title, const std::string& files, int answer,
               std::function<void(HWND)> fill) {
    // The title goes in text and the caption stays empty; files and fill are set afterwards
    // because they follow answer in Step.
    Step s{Step::AddDialog, title, "", false, false, answer};
    s.files = files;
    s.fill = std::move(fill);
    return s;
}

namespace {
// Declared ahead because listedFiles uses it before its definition further down.
std::string utf8Of(const wchar_t* text);

// The add dialog's list of files, each followed by "; ".
std::string listedFiles(HWND dialog) {
    // Counts rows with LB_GETCOUNT and then reads each one; a timeout on the count leaves it 0,
    // which gives an empty string.
    HWND list = GetDlgItem(dialog, PW_ADD_FILES);
    DWORD_PTR count = 0;
    SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_NORMAL, 10000, &count);
    std::string out;
    for (DWORD_PTR i = 0; i < count; ++i) {
        wchar_t text[512] = {};
        SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000,
                            nullptr);
        // Each entry gets "; " after it, the last one too, so two files read "a.wav; b.cau; ".
        out += utf8Of(text) + "; ";
    }
    return out;
}
}  // namespace

// Returns early with the texts gathered so far when a step finds no dialog or the wrong kind,
// after dismissAll has cancelled whatever was open. Other mismatches are reported through check,
// and the run carries on.
std::vector<std::string> runCommand(const App& app, WORD id, const std::vector<Step>& steps,
                                    const std::string& name, WORD notifyCode) {
    std::vector<std::string> boxTexts;
    // Posted, not sent: the command opens modal dialogs, and a send would not return until they
    // closed.
    PostMessageA(app.window, WM_COMMAND, MAKEWPARAM(id, notifyCode), 0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // Label for every check in this step, e.g. "save, step 2 (file dialog, cancel)".
        std::string where = name + ", step " + std::to_string(i + 1) + " (" + describe(step) + ")";
        HWND dialog = waitForDialog(app);
        if (!check(dialog != nullptr, where + ": nothing opened")) {
            dismissAll(app);
            return boxTexts;
        }
        // File dialogs are told from message boxes by the file name control alone.
        bool isFileDialog = GetDlgItem(dialog, kFileNameBox) != nullptr;
        bool wantFileDialog = step.kind == Step::ChooseFile || step.kind == Step::CancelFile;
        // An add dialog is handled wholly here and skips the kind check below, which knows only
        // file dialogs and boxes.
        if (step.kind == Step::AddDialog) {
            if (!check(GetDlgItem(dialog, PW_ADD_FILES) != nullptr,
                       where + ": another dialog opened: \"" + windowText(dialog) + "\"")) {
                dismissAll(app);
                return boxTexts;
            }
            checkEq(windowText(dialog), step.text, where + ": title");
            checkEq(listedFiles(dialog), step.files, where + ": the files listed");
            if (step.fill) step.fill(dialog);
            // The answer, IDOK or IDCANCEL, is posted as a command to the dialog itself.
            PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(step.answer), 0);
            waitGone(dialog);
            check(!IsWindow(dialog), where + ": did not close");
            continue;
        }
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
            case Step::AddDialog:  // answered above
                break;
            case Step::ChooseFile:
                // The path is set in the name field and OK posted, as a user confirms a choice.
                SetDlgItemTextA(dialog, kFileNameBox, step.text.c_str());
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                break;
            case Step::CancelFile:
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                break;
            case Step::MessageBox: {
                std::string text = windowText(GetDlgItem(dialog, kBoxText));
                boxTexts.push_back(text);
                // Prefix boxes match when their text begins with step.text; rfind from position 0
                // can only find a match that starts there.
                if (step.textIsPrefix)
                    check(text.rfind(step.text, 0) == 0,
                          where + ": text \"" + text + "\" does not begin so");
                else
                    checkEq(text, step.text, where + ": text");
                checkEq(windowText(dialog), step.caption, where + ": caption");
                // Fails either way: a missing icon where one is expected, or an icon where the
                // step expects none.
                check(hasIcon(dialog) == step.icon,
                      where + (step.icon ? ": no icon" : ": an icon where none belongs"));
                PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(step.answer), 0);
                break;
            }
        }
        waitGone(dialog);
        check(!IsWindow(dialog), where + ": did not close");
    }
    // Settle, a short pause and a second settle give a dialog opened at the command's end time to
    // appear before the final check.
    settle(app);
    pause(100);
    settle(app);
    std::vector<HWND> left = openDialogs(app);
    // Any dialog still open is reported with its box text, then cancelled so that the next command
    // does not meet it.
    if (!check(left.empty(), name + ": something else opened afterwards: \"" +
                                 (left.empty() ? "" : windowText(GetDlgItem(left[0], kBoxText))) +
                                 "\""))
        dismissAll(app);
    return boxTexts;
}

namespace {
// A block of the program's memory, freed with the object.
class RemoteBlock {
public:
    // Commits read-write pages in the program's process; ok() is false when that failed, and every
    // caller here checks it before use.
    RemoteBlock(const App& app, size_t size)
        : process_(app.process.hProcess),
          base_(static_cast<char*>(
              VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
    // Frees the whole allocation; copying is deleted below, so each block is released exactly
    // once.
    ~RemoteBlock() {
        if (base_) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    bool ok() const { return base_ != nullptr; }
    // Addresses lie in the program's address space: they serve only as message parameters or for
    // write and read, never to dereference here.
    char* at(size_t offset) const { return base_ + offset; }
    LPARAM param(size_t offset = 0) const { return reinterpret_cast<LPARAM>(at(offset)); }
    void write(size_t offset, const void* data, size_t n) const {
        // The copy's result is not checked: a failed write or read leaves the bytes at the
        // destination unchanged.
        WriteProcessMemory(process_, at(offset), data, n, nullptr);
    }
    void read(size_t offset, void* data, size_t n) const {
        ReadProcessMemory(process_, at(offset), data, n, nullptr);
    }

private:
    HANDLE process_;
    char* base_;
};

// Capacity, in wide chars, of the text buffers kept in remote blocks.
constexpr size_t kTextChars = 1024;

std::string utf8Of(const wchar_t* text) {
    // Four bytes per UTF-16 unit is enough: one unit gives at most three UTF-8 bytes, and a
    // surrogate pair gives four.
    char out[4 * kTextChars] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

void setItemState(const App& app, HWND list, int row, UINT state, UINT mask) {
    // The block holds only the LVITEMW, whose state and stateMask the list reads; a row of -1
    // applies the change to every item.
    RemoteBlock block(app, sizeof(LVITEMW));
    if (!block.ok()) return;
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    block.write(0, &item, sizeof item);
    SendMessageTimeoutW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), block.param(),
                        SMTO_NORMAL, 10000, nullptr);
}
}  // namespace

int listRowCount(HWND list) {
    DWORD_PTR n = 0;
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &n);
    return static_cast<int>(n);
}

std::string listItemText(const App& app, HWND list, int row, int column) {
    // Layout: the LVITEMW at offset 0, then kTextChars wide chars of text, to which pszText points
    // as an address in the program.
    RemoteBlock block(app, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
    if (!block.ok()) return "<no remote memory>";
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(block.at(sizeof item));
    item.cchTextMax = static_cast<int>(kTextChars);
    block.write(0, &item, sizeof item);
    // A zero is written first, so a call that fails or times out reads back as an empty string.
    const wchar_t none = 0;
    block.write(sizeof item, &none, sizeof none);
    SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), block.param(),
                        SMTO_NORMAL, 10000, nullptr);
    wchar_t text[kTextChars] = {};
    // One char less than the buffer is read, so the local last element stays zero and the text is
    // always terminated.
    block.read(sizeof item, text, sizeof text - sizeof(wchar_t));
    return utf8Of(text);
}

std::vector<std::vector<std::string>> listRows(const App& app, HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    // Each cell costs its own remote block and send; 10 rows of 3 columns make 30 round trips.
    const int n = listRowCount(list);
    for (int r = 0; r < n; ++r) {
        rows.emplace_back();
        for (int c = 0; c < columns; ++c) rows.back().push_back(listItemText(app, list, r, c));
    }
    return rows;
}

void selectListRows(const App& app, HWND list, const std::vector<int>& rows) {
    // Row -1 first clears selection and focus from every item, so only the given rows end up
    // selected; an empty list leaves nothing selected.
    setItemState(app, list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (size_t k = 0; k < rows.size(); ++k)
        setItemState(app, list, rows[k], LVIS_SELECTED | (k == 0 ? LVIS_FOCUSED : 0u),
                     LVIS_SELECTED | (k == 0 ? LVIS_FOCUSED : 0u));
}

// A click on the header itself: the list tells its parent, as for a user.
// (Wine sends no WM_NOTIFY between processes.)
void clickListColumn(const App& app, HWND list, int column) {
    DWORD_PTR header = 0;
    // The header's handle comes back as the send's result; a null one, or a failed allocation,
    // ends the call.
    SendMessageTimeoutW(list, LVM_GETHEADER, 0, 0, SMTO_NORMAL, 10000, &header);
    RemoteBlock block(app, sizeof(RECT));
    if (!header || !block.ok()) return;
    SendMessageTimeoutW(reinterpret_cast<HWND>(header), HDM_GETITEMRECT,
                        static_cast<WPARAM>(column), block.param(), SMTO_NORMAL, 10000, nullptr);
    RECT r = {};
    block.read(0, &r, sizeof r);
    // The click lands at the centre of the column's header rectangle, in header client
    // coordinates; e.g. a rectangle from 100 to 200 by 0 to 20 gives (150, 10).
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Button down, then up, both sent to the header, so that it handles them as one click.
    SendMessageTimeoutW(reinterpret_cast<HWND>(header), WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_NORMAL,
                        10000, nullptr);
    SendMessageTimeoutW(reinterpret_cast<HWND>(header), WM_LBUTTONUP, 0, at, SMTO_NORMAL, 10000,
                        nullptr);
    settle(app);
}

std::string statusPart(const App& app, HWND status, int part) {
    // A single text buffer; part picks which status bar part is read.
    RemoteBlock block(app, kTextChars * sizeof(wchar_t));
    if (!block.ok()) return "<no remote memory>";
    const wchar_t none = 0;
    block.write(0, &none, sizeof none);
    SendMessageTimeoutW(status, SB_GETTEXTW, static_cast<WPARAM>(part), block.param(), SMTO_NORMAL,
                        10000, nullptr);
    wchar_t text[kTextChars] = {};
    block.read(0, text, sizeof text - sizeof(wchar_t));
    return utf8Of(text);
}

POINT listRowCentre(const App& app, HWND list, int row) {
    RemoteBlock block(app, sizeof(RECT));
    RECT r = {};
    // LVM_GETITEMRECT reads the kind of rectangle from left on input, so it is written to the
    // block before the send.
    r.left = LVIR_BOUNDS;
    if (block.ok()) {
        block.write(0, &r, sizeof r);
        SendMessageTimeoutW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), block.param(),
                            SMTO_NORMAL, 10000, nullptr);
        block.read(0, &r, sizeof r);
    }
    POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Converts from the list's client coordinates to its parent's, as the header promises.
    MapWindowPoints(list, GetParent(list), &at, 1);
    return at;
}

// The drop's memory is the program's own, as a drag from Explorer leaves it:
// a fixed block, which the program frees itself when done with it.
void dropFiles(const App& app, HWND window, const std::vector<std::string>& paths, POINT at) {
    // The names become a run of NUL-terminated wide strings closed by one more NUL, the list
    // layout DROPFILES expects.
    std::wstring names;
    for (const std::string& p : paths) {
        wchar_t wide[MAX_PATH] = {};
        // Paths are converted from the ANSI code page and cut at MAX_PATH wide chars.
        MultiByteToWideChar(CP_ACP, 0, p.c_str(), -1, wide, MAX_PATH);
        names += wide;
        names += L'\0';
    }
    names += L'\0';
    DROPFILES head = {};
    // pFiles is the offset of the names from the start of the block, here directly after the
    // header.
    head.pFiles = sizeof head;
    head.pt = at;
    head.fWide = TRUE;
    // E.g. one path of 5 chars: 6 wide chars for it and its NUL, plus 1 for the final NUL, so 7
    // after the header.
    const size_t size = sizeof head + names.size() * sizeof(wchar_t);
    void* block = VirtualAllocEx(app.process.hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                 PAGE_READWRITE);
    if (!block) return;
    WriteProcessMemory(app.process.hProcess, block, &head, sizeof head, nullptr);
    WriteProcessMemory(app.process.hProcess, static_cast<char*>(block) + sizeof head, names.data(),
                       names.size() * sizeof(wchar_t), nullptr);
    // The block's address is the drop handle in wParam; nothing here frees it.
    PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

// Returns empty output and leaves exitCode at -1 when the pipe or the process cannot be created.
std::string runProgram(const std::string& commandLine, long& exitCode) {
    exitCode = -1;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
    // Only the write end is inherited, so the child does not hold the read end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    const bool started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The parent closes its write end at once, so ReadFile sees the end of the pipe once the child
    // and anything that inherited it have closed theirs.
    CloseHandle(writeEnd);
    std::string out;
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        // Reads until ReadFile fails or returns 0 bytes, which happens at the end of the pipe.
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            out.append(buffer, got);
        // Waits at most 60 s after the output ends before taking the exit code.
        WaitForSingleObject(pi.hProcess, 60000);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        exitCode = static_cast<long>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(readEnd);
    return out;
}

}  // namespace drv
