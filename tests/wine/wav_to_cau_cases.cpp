#include <algorithm>
#include <chrono>
#include <thread>

#include "cases.h"
#include "cau_format.h"
#include "check.h"
#include "fixtures.h"

namespace drv {

namespace {
const char* const kDone = "Cau export complete . .. ";
const char* const kNoFile = "User Canceled . .. No file selected.";
const char* const kBadAlign =
    "Incorrect block alignment (no .cau file exported).  Selected .wav incompatible with "
    "Trespasser.";
const char* const kBadType =
    "Incorrect adpcm .wav type (no .cau file exported).  Selected .wav incompatible with "
    "Trespasser.";

struct Extra {
    std::string name;
    Bytes bytes;  // written before the command and expected unchanged after it
};

struct SingleCase {
    const char* name;
    std::string wavName;
    Bytes wav;
    const char* typed;  // put into the text box first; nullptr leaves what is there
    std::vector<Extra> extras;
    std::vector<std::string> folders;  // sub-folders that get in the way
    std::vector<Step> boxes;           // after the file is chosen
    const char* status;
    std::string cauName;  // "" when none may appear
    uint32_t headerSize;  // 0: not checked
    size_t length;        // 0: not checked
    bool replacesOld;     // a CAU of that name is there before
};
}  // namespace

void reentryCases(const Env& env) {
    // Notification code 1 in the high word: the command runs all the same.
    PostMessageA(env.app.window, WM_COMMAND, MAKEWPARAM(PW_CMD_WAV_TO_CAU, 1), 0);
    std::vector<HWND> dialogs;
    for (int i = 0; i < 1200 && dialogs.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dialogs = openDialogs(env.app);
    }
    if (!check(dialogs.size() == 1, "1100 with a notification code opens the WAV dialog")) return;
    // The other two commands, chosen while this one waits on its dialog.
    PostMessageA(env.app.window, WM_COMMAND, PW_CMD_DIR_TO_CAUS, 0);
    PostMessageA(env.app.window, WM_COMMAND, PW_CMD_SELECT_DIR, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    checkEq(static_cast<long long>(openDialogs(env.app).size()), 1,
            "dialogs open after choosing two more commands mid-command");
    for (HWND d : openDialogs(env.app)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    settle(env.app);
    checkEq(windowText(textBox(env.app)), kNoFile, "status after the cancelled WAV dialog");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    settle(env.app);
    std::vector<HWND> late = openDialogs(env.app);
    check(late.empty(), "the ignored commands do not run later");
    for (HWND d : late) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
}

void wavToCauCases(const Env& env) {
    const std::string root = env.work + "single\\";
    const std::string scratch = env.work + "expect\\";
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
        {"block alignment 512",
         "align.wav",
         imaWav(512, 1024),
         "",
         {{"align.cau", textBytes("old file")}},
         {},
         {errorBox(kBadAlign)},
         kNoFile,
         "",
         0,
         0,
         false},
        {"18-byte format chunk",
         "odd.wav",
         oddFormatWav(),
         "",
         {},
         {},
         {errorBox(kBadType)},
         kNoFile,
         "",
         0,
         0,
         false},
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
        std::string dir = root + std::to_string(++n) + "\\";
        freshDir(dir);
        std::vector<std::string> before;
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
        std::string caption = windowText(textBox(env.app));
        if (c.typed && std::string(c.typed).find('\r') != std::string::npos)
            check(caption.find("\r\n") != std::string::npos,
                  name + ": Enter in the text box gives CR LF: " + caption);

        std::vector<Step> steps;
        steps.push_back(c.wavName.empty() ? cancelFile() : chooseFile(dir + c.wavName));
        std::vector<Step> boxes = c.boxes;
        for (Step& b : boxes)
            if (b.textIsPrefix) b.text = dir + c.wavName;  // the failure names the file first
        steps.insert(steps.end(), boxes.begin(), boxes.end());
        runCommand(env.app, PW_CMD_WAV_TO_CAU, steps, name);

        checkEq(windowText(textBox(env.app)), c.status, name + ": status text");
        std::vector<std::string> after = before;
        if (!c.cauName.empty()) {
            if (!c.replacesOld) after.push_back(c.cauName);
            Bytes got = readFile(dir + c.cauName);
            check(got == expectedCau(dir + c.wavName, caption, scratch),
                  name + ": " + c.cauName + " differs from the core's");
            if (c.headerSize && check(got.size() >= 36, name + ": CAU too short"))
                checkEq(pw::decodeCauHeader(got.data()).headerSize, c.headerSize,
                        name + ": headerSize");
            if (c.length) checkEq(got.size(), c.length, name + ": length");
        }
        std::sort(after.begin(), after.end());
        std::string listed, wanted;
        for (const std::string& s : namesIn(dir)) listed += s + " ";
        for (const std::string& s : after) wanted += s + " ";
        checkEq(listed, wanted, name + ": files in the folder");
        for (const Extra& e : c.extras)
            check(readFile(dir + e.name) == e.bytes, name + ": " + e.name + " changed");
    }
}

}  // namespace drv
