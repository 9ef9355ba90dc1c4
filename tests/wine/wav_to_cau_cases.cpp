/*
 * Runs the WAV-to-CAU command (1100) against the running program. reentryCases checks that
 * commands posted while its file dialog is open are dropped. wavToCauCases walks a table of
 * SingleCase rows; each row gets its own numbered folder holding the WAV, any extra files,
 * blocking sub-folders and an older CAU. It may type a caption, then drives the dialog and the
 * expected boxes through runCommand. Afterwards it checks the status text, compares any written
 * CAU with expectedCau built from the same WAV and caption, and checks that the folder holds
 * exactly the expected names with its extras unchanged. The rows share the program's text box, so
 * their order matters.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "cases.h"
#include "cau_format.h"
#include "check.h"
#include "fixtures.h"

namespace drv {

namespace {
// Status texts expected in the text box after a success and after a cancel or refusal; kBadType is
// the text of the refusal box.
const char* const kDone = "Cau export complete . .. ";
const char* const kNoFile = "User Canceled . .. No file selected.";
const char* const kBadType =
    "Incorrect adpcm .wav type (no .cau file exported).  Selected .wav incompatible with "
    "Trespasser.";

// The window's own words first, then what the file is and what the game takes.
Step rejectionBox(const char* words) {
    // A message box step with the error title and the given words; its text is not empty, so the
    // loop below leaves it as written.
    return {Step::MessageBox, words, "Packwright - Error", false, true};
}

// A file planted in the case folder; it is also counted among the names the folder must hold
// afterwards.
struct Extra {
    std::string name;
    Bytes bytes;  // written before the command and expected unchanged after it
};

// One row of wavToCauCases. An empty wavName makes the run cancel the file dialog. An empty
// cauName means no CAU may appear, so an older CAU kept through a refusal has to be given as an
// extra.
struct SingleCase {
    const char* name;
    std::string wavName;
    Bytes wav;
    const char* typed;  // put into the text box first; nullptr leaves what is there
    std::vector<Extra> extras;
    std::vector<std::string> folders;  // sub-folders that get in the way
    std::vector<Step> boxes;           // after the file is chosen
    // The text box contents expected after the run.
    const char* status;
    std::string cauName;           // "" when none may appear
    // Compared with the value decoded from the written CAU's header.
    uint32_t headerSize;           // 0: not checked
    size_t length;                 // 0: not checked
    // When true, the loop writes an older file under cauName first, and the name is not added to
    // the expected list a second time.
    bool replacesOld;              // a CAU of that name is there before
    const char* stored = nullptr;  // the caption as stored, when it is folded
    const char* boxHas = nullptr;  // a part of the last box's text
};
}  // namespace

void reentryCases(const Env& env) {
    // Notification code 1 in the high word: the command runs all the same.
    PostMessageA(env.app.window, WM_COMMAND, MAKEWPARAM(PW_CMD_WAV_TO_CAU, 1), 0);
    std::vector<HWND> dialogs;
    // Polls every 50 ms for up to 1200 tries, about 60 seconds, and stops as soon as a dialog is
    // open.
    for (int i = 0; i < 1200 && dialogs.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dialogs = openDialogs(env.app);
    }
    // Without that one dialog the rest has nothing to cancel, so the function stops here.
    if (!check(dialogs.size() == 1, "1100 with a notification code opens the WAV dialog")) return;
    // The other two commands, chosen while this one waits on its dialog.
    PostMessageA(env.app.window, WM_COMMAND, PW_CMD_DIR_TO_CAUS, 0);
    PostMessageA(env.app.window, WM_COMMAND, PW_CMD_SELECT_DIR, 0);
    // Gives the two posted commands 1.5 seconds to open a dialog; still exactly one dialog means
    // neither ran while the first command waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    checkEq(static_cast<long long>(openDialogs(env.app).size()), 1,
            "dialogs open after choosing two more commands mid-command");
    // Cancelling the open dialog ends the command with the no-file status checked next.
    for (HWND d : openDialogs(env.app)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    settle(env.app);
    checkEq(windowText(textBox(env.app)), kNoFile, "status after the cancelled WAV dialog");
    // A second wait shows whether the two commands were held back and run after the first one
    // ended; any dialog found is cancelled so that later cases start with none open.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    settle(env.app);
    std::vector<HWND> late = openDialogs(env.app);
    check(late.empty(), "the ignored commands do not run later");
    for (HWND d : late) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
}

void wavToCauCases(const Env& env) {
    const std::string root = env.work + "single\\";
    const std::string scratch = env.work + "expect\\";
    // 300 characters, more than the 255 at which the long-line row expects a refusal.
    const std::string kLongLine(300, 'a');
    // In order: the fourth case takes the status text the third one leaves.
    const std::vector<SingleCase> cases = {
        {"cancelled", "", {}, "typed text", {}, {}, {}, kNoFile, "", 0, 0, false},
        {"PCM, empty box, existing CAU replaced",
         "door.wav",
         pcmWav(400, 1),
         "",
         {},
         {},
         {},
         kDone,
         "door.cau",
         36,
         436,
         true},
        {"caption Hi, Door.WAV, captions.log kept",
         "Door.WAV",
         pcmWav(300, 2),
         "Hi",
         {{"captions.log", textBytes("keep me\r\n")}},
         {},
         {},
         kDone,
         "Door.cau",
         55,
         0,
         false},
        {"the last status text is the caption",
         "left.wav",
         pcmWav(100, 3),
         nullptr,
         {},
         {},
         {},
         kDone,
         "left.cau",
         78,
         0,
         false},
        {"two caption lines",
         "lines.wav",
         pcmWav(64, 4),
         "first line\rsecond line",
         {},
         {},
         {},
         kDone,
         "lines.cau",
         0,
         0,
         false},
        {"IMA ADPCM 1028",
         "bang.wav",
         imaWav(1028, 2056),
         "",
         {},
         {},
         {},
         kDone,
         "bang.cau",
         36,
         36 + 2056,
         false},
        {"IMA ADPCM of 512-byte blocks made game-ready",
         "align.wav",
         imaWav(512, 1024),
         "",
         {},
         {},
         {},
         kDone,
         "align.cau",
         36,
         0,
         true},
        {"18-byte format chunk made game-ready",
         "odd.wav",
         oddFormatWav(),
         "",
         {},
         {},
         {},
         kDone,
         "odd.cau",
         36,
         36 + 64,
         false},
        {"24-bit PCM made game-ready",
         "deep.wav",
         shapedWav(1, 1, 24, 100),
         "",
         {},
         {},
         {},
         kDone,
         "deep.cau",
         36,
         36 + 200,
         false},
        {"stereo float made game-ready",
         "float.wav",
         shapedWav(3, 2, 32, 50),
         "",
         {},
         {},
         {},
         kDone,
         "float.cau",
         36,
         36 + 200,
         false},
        {"5.1 made game-ready",
         "wide.wav",
         shapedWav(1, 6, 16, 40),
         "",
         {},
         {},
         {},
         kDone,
         "wide.cau",
         36,
         0,
         false},
        {"MP3 refused, saying what it is",
         "song.wav",
         shapedWav(0x55, 1, 16, 10),
         "",
         {{"song.cau", textBytes("old file")}},
         {},
         {rejectionBox(kBadType)},
         kNoFile,
         "",
         0,
         0,
         false,
         nullptr,
         "MP3"},
        {"curly quotes and an accent folded as --ascii folds them",
         "quote.wav",
         pcmWav(90, 6),
         "\x93"
         "Caf\xe9\x94 \x85",
         {},
         {},
         {},
         kDone,
         "quote.cau",
         0,
         0,
         false,
         "\"Cafe\" ..."},
        {"a character with no ASCII form: nothing written",
         "euro.wav",
         pcmWav(90, 7),
         "ok\rprice 5\x80",
         {{"euro.cau", textBytes("old file")}},
         {},
         {failureBox("")},
         kNoFile,
         "",
         0,
         0,
         false,
         nullptr,
         "line 2, character 8: U+20AC"},
        {"a line over 255 characters: nothing written",
         "long.wav",
         pcmWav(90, 8),
         kLongLine.c_str(),
         {},
         {},
         {failureBox("")},
         kNoFile,
         "",
         0,
         0,
         false,
         nullptr,
         "line 1, character 256: the line is longer than 255"},
        {"target is a folder",
         "blocked.wav",
         pcmWav(80, 5),
         "",
         {},
         {"blocked.cau"},
         {failureBox("")},
         kNoFile,
         "",
         0,
         0,
         false},
    };
    int n = 0;
    for (const SingleCase& c : cases) {
        std::string name = std::string("1100 ") + c.name;
        // Folders are numbered 1, 2, ... in table order and each is made fresh, so a row never
        // sees another row's files.
        std::string dir = root + std::to_string(++n) + "\\";
        freshDir(dir);
        std::vector<std::string> before;
        // A cancelled row has no WAV, so nothing is written and nothing is expected.
        if (!c.wavName.empty()) {
            writeFile(dir + c.wavName, c.wav);
            before.push_back(c.wavName);
        }
        for (const Extra& e : c.extras) writeFile(dir + e.name, e.bytes), before.push_back(e.name);
        for (const std::string& f : c.folders) makeDir(dir + f), before.push_back(f);
        if (c.replacesOld) {
            writeFile(dir + c.cauName, textBytes("an older sound"));
            before.push_back(c.cauName);
        }
        if (c.typed) typeText(env.app, c.typed);
        // Read after typing; when typed is nullptr this is what the previous row left, for example
        // kDone after the "Hi" row.
        std::string caption = windowText(textBox(env.app));
        // A CR typed into the box must come back as CR LF, and that text is the caption passed on.
        if (c.typed && std::string(c.typed).find('\r') != std::string::npos)
            check(caption.find("\r\n") != std::string::npos,
                  name + ": Enter in the text box gives CR LF: " + caption);

        std::vector<Step> steps;
        steps.push_back(c.wavName.empty() ? cancelFile() : chooseFile(dir + c.wavName));
        std::vector<Step> boxes = c.boxes;
        // A box with empty prefix text gets the full WAV path, for example root +
        // "16\\blocked.wav" in the folder row.
        for (Step& b : boxes)
            if (b.textIsPrefix && b.text.empty())
                b.text = dir + c.wavName;  // the failure names the file first
        steps.insert(steps.end(), boxes.begin(), boxes.end());
        std::vector<std::string> texts = runCommand(env.app, PW_CMD_WAV_TO_CAU, steps, name);
        // check returns whether it passed, so the last box's text is searched only when there was
        // a box.
        if (c.boxHas && check(!texts.empty(), name + ": a box"))
            check(texts.back().find(c.boxHas) != std::string::npos,
                  name + ": the box says " + c.boxHas + ": " + texts.back());

        checkEq(windowText(textBox(env.app)), c.status, name + ": status text");
        std::vector<std::string> after = before;
        // A written CAU is compared with the one expectedCau makes in the scratch folder from the
        // same WAV and caption; stored takes the caption's place where the program folds
        // characters.
        if (!c.cauName.empty()) {
            if (!c.replacesOld) after.push_back(c.cauName);
            Bytes got = readFile(dir + c.cauName);
            check(got == expectedCau(dir + c.wavName, c.stored ? c.stored : caption, scratch),
                  name + ": " + c.cauName + " differs from the core's");
            // The header is decoded only when the file holds at least 36 bytes; a headerSize of 0
            // skips this.
            if (c.headerSize && check(got.size() >= 36, name + ": CAU too short"))
                checkEq(pw::decodeCauHeader(got.data()).headerSize, c.headerSize,
                        name + ": headerSize");
            // For example, the 1028 IMA row expects 36 + 2056 = 2092 bytes.
            if (c.length) checkEq(got.size(), c.length, name + ": length");
        }
        // Sorted so that the comparison with the folder listing does not depend on the order in
        // which the names were added.
        std::sort(after.begin(), after.end());
        std::string listed, wanted;
        for (const std::string& s : namesIn(dir)) listed += s + " ";
        for (const std::string& s : after) wanted += s + " ";
        checkEq(listed, wanted, name + ": files in the folder");
        // Refused rows must also leave an older CAU given as an extra, such as song.cau, byte for
        // byte as it was.
        for (const Extra& e : c.extras)
            check(readFile(dir + e.name) == e.bytes, name + ": " + e.name + " changed");
    }
}

}  // namespace drv
