// The archive window's caption editor, its names recovered from level files,
// and Verify's double-click, each on an archive of its own. What the window
// writes is read back with the command line, so the file and the list are
// checked against each other.
#include <windows.h>
// Needs windows.h before it.
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "archive_rows.h"
#include "cases.h"
#include "check.h"
#include "convert.h"
#include "fixtures.h"
#include "sample_names.h"
#include "tpa_build.h"

namespace drv {

namespace {
using Json = nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;

struct Opened {
    App app;  // window: the archive window
    HWND main = nullptr;
    HWND list = nullptr, status = nullptr;
};

// The program started with `archive`, its archive window found.
bool openArchive(const Env& env, const std::string& archive, Opened& o, const std::string& what) {
    if (!check(startApp(env.exeDir + "packwright.exe", o.app, "\"" + archive + "\""),
               what + ": packwright.exe ARCHIVE starts"))
        return false;
    o.main = o.app.window;
    o.app.window = waitForWindow(o.app, PW_ARCHIVE_CLASS);
    if (!check(o.app.window != nullptr, what + ": the archive window opens")) {
        o.app.window = o.main;
        closeApp(o.app);
        return false;
    }
    // The archive is read off the window's thread.
    check(waitIdle(o.app), what + ": the archive read");
    o.list = GetDlgItem(o.app.window, PW_ARCHIVE_LIST);
    o.status = GetDlgItem(o.app.window, PW_ARCHIVE_STATUS);
    return true;
}

void closeArchive(Opened& o, const std::string& what) {
    SendMessageTimeoutW(o.app.window, WM_COMMAND, PW_ARC_CLOSE, 0, SMTO_NORMAL, 60000, nullptr);
    o.app.window = o.main;
    checkEq(closeApp(o.app), 0, what + ": exit code");
}

std::string cli(const Env& env, const std::string& args, long& code) {
    return runProgram("\"" + env.exeDir + "packwright-cli.exe\" " + args, code);
}

Json cliList(const Env& env, const std::string& archive) {
    long code = 0;
    const std::string out = cli(env, "list --json \"" + archive + "\"", code);
    const size_t start = out.find('{');
    if (code != 0 || start == std::string::npos) return nullptr;
    return Json::parse(out.substr(start), nullptr, false);
}

// The entries of list --json by name, less where each lies in the file and
// which others share its sound.
std::map<std::string, Json> entriesByName(const Json& doc) {
    std::map<std::string, Json> out;
    if (!doc.is_object()) return out;
    for (Json e : doc["entries"]) {
        e.erase("offset");
        e.erase("index");
        e.erase("sharedWith");
        out[e["name"].is_string() ? e["name"].get<std::string>()
                                  : pw::sampleIdHex(e["sampleId"].get<uint32_t>())] = e;
    }
    return out;
}

int rowOf(const Rows& rows, const std::string& name) {
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r][pw::kColName] == name) return static_cast<int>(r);
    return -1;
}

int selectedRow(HWND list) {
    DWORD_PTR at = 0;
    SendMessageTimeoutW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_NORMAL,
                        10000, &at);
    return static_cast<int>(static_cast<LONG_PTR>(at));
}

void waitWritten(const Opened& o) {
    if (!waitIdle(o.app)) check(false, "the write did not end");
}

// The first dialog of the program's that is not one of `besides`.
HWND waitForNewDialog(const App& app, const std::vector<HWND>& besides = {}) {
    for (int tries = 0; tries < 600; ++tries) {
        for (HWND d : openDialogs(app))
            if (std::find(besides.begin(), besides.end(), d) == besides.end()) {
                Sleep(200);
                return d;
            }
        Sleep(50);
    }
    return nullptr;
}

void waitClosed(HWND window) {
    for (int tries = 0; tries < 600 && IsWindow(window); ++tries) Sleep(50);
}

// A control's text as UTF-8, whatever its characters.
std::string wideText(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length);
    std::wstring w(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, w.size(), reinterpret_cast<LPARAM>(w.data()),
                        SMTO_NORMAL, 10000, &got);
    w.resize(got);
    std::string out(w.size() * 3, '\0');
    out.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(),
                            static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// Types `text` into the box at its caret, a key at a time as a user does;
// '\r' is Enter.
void typeInto(HWND box, const std::wstring& text) {
    for (wchar_t c : text) SendMessageTimeoutW(box, WM_CHAR, c, 1, SMTO_NORMAL, 10000, nullptr);
}

void clearBox(HWND box) {
    SendMessageTimeoutW(box, EM_SETSEL, 0, -1, SMTO_NORMAL, 10000, nullptr);
    SendMessageTimeoutW(box, WM_CHAR, VK_BACK, 1, SMTO_NORMAL, 10000, nullptr);
}

// CAU files made from WAVs (with their captions) into `dir`, packed there as
// `name`.tpa with its listing, as SELECT_DIR packs them (three at least).
bool packed(const Env& env, const std::string& dir, const std::string& name,
            const std::vector<std::pair<std::string, std::string>>& sounds, uint32_t frames) {
    freshDir(dir);
    makeDir(dir + "wav\\");
    for (const auto& [sound, caption] : sounds) {
        const std::string wav = dir + "wav\\" + sound + ".wav";
        writeFile(wav, shapedWav(1, 1, 16, frames));  // 16-bit mono at 22,050 Hz
        if (!pw::convertWavToCau(wav, dir + sound + ".cau", caption).written()) return false;
    }
    return pw::buildTpaArchive(dir, name + ".tpa", name, env.exeDir + "missing.cau").outcome ==
           pw::BuildOutcome::Built;
}

// What the captions export of the command line says of `name`.
std::string cliCaptionBlock(const Env& env, const std::string& archive, const std::string& name) {
    long code = 0;
    std::string out = cli(env, "captions --all \"" + archive + "\"", code);
    std::erase(out, '\r');
    const size_t at = out.find("[" + name + "]");
    if (code != 0 || at == std::string::npos) return "<none: " + out + ">";
    size_t end = out.find("\n\n", at);
    if (end == std::string::npos) end = out.size();
    std::string block = out.substr(at, end - at);
    while (!block.empty() && block.back() == '\n') block.pop_back();
    return block;
}
}  // namespace

// New lines for a sound that shares its data with another id: typed, with
// a character folded and one refused, fitted to the sound, then written.
void captionEditCases(const Env& env) {
    const std::string dir = env.work + "captions\\";
    const std::string archive = dir + "speech.tpa";
    // Three seconds: 66,150 frames at 22,050 Hz.
    if (!check(packed(env, dir, "speech",
                      {{"speech", "Who goes there?\r\nOnly the wind."}, {"door", ""}, {"drip", ""}},
                      66150),
               "captions: fixture packed"))
        return;
    long code = 0;
    cli(env, "alias \"" + archive + "\" speech echo", code);
    checkEq(code, 0, "captions: echo made to share speech's sound");
    const auto before = entriesByName(cliList(env, archive));

    Opened o;
    if (!openArchive(env, archive, o, "captions")) return;
    Rows rows = listRows(o.app, o.list, 1);
    selectListRows(o.app, o.list, {rowOf(rows, "speech")});
    settle(o.app);
    PostMessageW(o.app.window, WM_COMMAND, PW_ARC_CAPTIONS, 0);
    HWND dialog = waitForNewDialog(o.app);
    if (!check(dialog != nullptr, "captions: the dialog opens")) {
        closeArchive(o, "captions");
        return;
    }
    HWND box = GetDlgItem(dialog, PW_CAPTIONS_TEXT);
    HWND said = GetDlgItem(dialog, PW_CAPTIONS_STATUS);
    checkEq(wideText(box), "2.0 Who goes there?\r\n2.8 Only the wind.",
            "captions: the sound's lines with their times");
    check(wideText(GetDlgItem(dialog, PW_CAPTIONS_HELP)).find("Shared with echo") !=
              std::string::npos,
          "captions: the dialog says echo keeps its own");

    // The rules as typed: a curly quote folds, a character with no ASCII
    // form names its line and keeps OK from storing anything.
    clearBox(box);
    typeInto(box, L"1.0 First line\r1.4 \u201CSecond\u201D line");
    const std::string folded = wideText(said);
    check(folded.find("2 lines, 2.4 s in all; the sound's 3.000 s.") == 0 &&
              folded.find("Line 2 is stored as \"\"Second\" line\".") != std::string::npos,
          "captions: the status line says what is stored: " + folded);
    typeInto(box, L"\r1.0 \u4E2D");
    const std::string refused = wideText(said);
    check(refused.rfind("Line 3, column 1: U+4E2D", 0) == 0 &&
              refused.find("OK stores nothing") != std::string::npos,
          "captions: a character with no ASCII form named as typed: " + refused);
    const Bytes unchanged = readFile(archive);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    Sleep(300);
    settle(o.app);
    check(IsWindow(dialog), "captions: OK refused while a line breaks the rules");
    check(readFile(archive) == unchanged, "captions: refused: the archive unchanged");
    typeInto(box, L"\b\b\b\b\b\b");
    checkEq(wideText(box), "1.0 First line\r\n1.4 \xE2\x80\x9CSecond\xE2\x80\x9D line",
            "captions: the third line taken back");

    // Fit: 1.0 and 1.4 s scaled to the sound's 3 s, in fifths.
    PostMessageW(dialog, WM_COMMAND, PW_CAPTIONS_FIT, 0);
    settle(o.app);
    Sleep(200);
    checkEq(wideText(box), "1.2 First line\r\n1.8 \xE2\x80\x9CSecond\xE2\x80\x9D line",
            "captions: fit to the sound's length");
    check(wideText(said).rfind("2 lines, 3.0 s in all", 0) == 0,
          "captions: fitted, the lines end with the sound: " + wideText(said));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    waitClosed(dialog);
    settle(o.app);
    waitWritten(o);
    const std::string message = statusPart(o.app, o.status, 1);
    check(message.rfind("New captions for speech", 0) == 0 &&
              message.find("shared its sound with echo") != std::string::npos,
          "captions: the status bar names the id that keeps the old lines: " + message);

    checkEq(cliCaptionBlock(env, archive, "speech"),
            "[speech]\n1.2 First line\n1.8 \"Second\" line", "captions: speech's new lines");
    checkEq(cliCaptionBlock(env, archive, "echo"),
            "[echo]\n2.0 Who goes there?\n2.8 Only the wind.", "captions: echo keeps its own");
    const Json doc = cliList(env, archive);
    const auto after = entriesByName(doc);
    if (doc.is_object())
        for (const Json& e : doc["entries"])
            if (e["name"] == "speech")
                check(e["sharedWith"].empty(), "captions: speech has a sound of its own now");
    for (const char* name : {"door", "drip", "echo", "missing"}) {
        const auto b = before.find(name), a = after.find(name);
        check(b != before.end() && a != after.end() && b->second == a->second,
              std::string("captions: ") + name + " unchanged");
    }
    if (const auto a = after.find("speech"); check(a != after.end(), "captions: speech listed")) {
        Json was = before.at("speech"), now = a->second;
        for (Json* e : {&was, &now}) e->erase("size");
        check(was == now, "captions: speech changed only in size");
    }
    rows = listRows(o.app, o.list, pw::kColumnCount);
    if (const int r = rowOf(rows, "speech"); check(r >= 0, "captions: speech in the list"))
        checkEq(rows[r][pw::kColCaption], "First line", "captions: the list read back");

    // The placeholder takes none.
    selectListRows(o.app, o.list, {rowOf(rows, "missing")});
    SendMessageTimeoutW(o.app.window, WM_COMMAND, PW_ARC_CAPTIONS, 0, SMTO_NORMAL, 10000, nullptr);
    settle(o.app);
    check(openDialogs(o.app).empty() &&
              statusPart(o.app, o.status, 1).rfind("The placeholder plays for missing", 0) == 0,
          "captions: the placeholder refused: " + statusPart(o.app, o.status, 1));
    closeArchive(o, "captions");
}

// An archive without its listing shows ids; a level file that spells a
// name out names its row, and the listing is the one names writes.
void recoverNamesCases(const Env& env) {
    const std::string dir = env.work + "names\\";
    const std::string archive = dir + "dino.tpa";
    const std::string listing = dir + "dino_SampleIDs.txt";
    if (!check(packed(env, dir, "dino", {{"rex_roar", ""}, {"door", ""}, {"drip", ""}}, 500),
               "names: fixture packed"))
        return;
    DeleteFileA(listing.c_str());
    const std::string levels = dir + "levels\\";
    makeDir(levels);
    // A level file as bytes: the name between binary fields.
    Bytes level = {0x01, 0x00, 0xFF, 0x10};
    for (char c : std::string("Sounds\\rex_roar")) level.push_back(static_cast<uint8_t>(c));
    level.insert(level.end(), {0x00, 0x7F, 0x02});
    writeFile(levels + "jungle.scn", level);
    const std::string rexId = pw::sampleIdHex(pw::computeSampleId("rex_roar"));

    Opened o;
    if (!openArchive(env, archive, o, "names")) return;
    const std::string rexName = pw::sampleIdName(pw::computeSampleId("rex_roar"));
    check(rowOf(listRows(o.app, o.list, 1), rexName) >= 0,
          "names: without a listing, rows show ids");
    runCommand(o.app, PW_ARC_RECOVER_NAMES,
               {chooseFile(levels + "jungle.scn"),
                skippedBox("dino.tpa: 1 entry named, 2 unnamed, 0 with more than one candidate")},
               "names: recover from the level folder");
    settle(o.app);
    const Rows rows = listRows(o.app, o.list, 2);
    if (const int r = rowOf(rows, "rex_roar"); check(r >= 0, "names: rex_roar named in the list"))
        checkEq(rows[r][pw::kColId], rexId, "names: on its own id");
    check(rowOf(rows, pw::sampleIdName(pw::computeSampleId("door"))) >= 0,
          "names: door, named nowhere, still shows its id");
    check(statusPart(o.app, o.status, 1).rfind("Recovered names: 1 entry named", 0) == 0,
          "names: status message: " + statusPart(o.app, o.status, 1));
    long code = 0;
    cli(env, "names \"" + archive + "\" \"" + levels + "\" -o \"" + dir + "cli.txt\"", code);
    const Bytes written = readFile(listing);
    check(!written.empty() && written == readFile(dir + "cli.txt"),
          "names: the listing the command line writes");

    // A listing there is replaced only when asked.
    writeFile(listing, textBytes("kept\r\n"));
    runCommand(o.app, PW_ARC_RECOVER_NAMES,
               {chooseFile(levels + "jungle.scn"),
                questionBox("dino_SampleIDs.txt beside the archive will be replaced", IDNO)},
               "names: a listing there, answered No");
    check(readFile(listing) == textBytes("kept\r\n"), "names: answered No, the listing kept");
    closeArchive(o, "names");
}

// A double-click on a line of Verify that names an entry selects its row.
void verifyGoToCases(const Env& env) {
    const std::string dir = env.work + "verify-go\\";
    // In Effects.tpa a packed sound's attenuation 0 is noted for each entry.
    const std::string archive = dir + "Effects.tpa";
    if (!check(packed(env, dir, "Effects", {{"bell", ""}, {"roar", ""}, {"drip", ""}}, 500),
               "verify go-to: fixture packed"))
        return;
    Opened o;
    if (!openArchive(env, archive, o, "verify go-to")) return;
    const Rows rows = listRows(o.app, o.list, 1);
    selectListRows(o.app, o.list, {rowOf(rows, "bell")});
    PostMessageW(o.app.window, WM_COMMAND, PW_ARC_VERIFY, 0);
    HWND dialog = waitForNewDialog(o.app);
    if (!check(dialog != nullptr, "verify go-to: the list opens")) {
        closeArchive(o, "verify go-to");
        return;
    }
    HWND list = GetDlgItem(dialog, PW_VERIFY_LIST);
    const Rows found = listRows(o.app, list, 3);
    int line = -1;
    for (size_t r = 0; r < found.size() && line < 0; ++r)
        if (found[r][2].find("(roar): attenuation 0") != std::string::npos)
            line = static_cast<int>(r);
    if (!check(line >= 0, "verify go-to: roar's note listed")) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        waitClosed(dialog);
        closeArchive(o, "verify go-to");
        return;
    }
    selectListRows(o.app, list, {line});
    POINT at = listRowCentre(o.app, list, line);
    MapWindowPoints(GetParent(list), list, &at, 1);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    waitClosed(dialog);
    settle(o.app);
    check(!IsWindow(dialog), "verify go-to: a double-click closes the list");
    const int selected = selectedRow(o.list);
    checkEq(selected >= 0 ? listItemText(o.app, o.list, selected, pw::kColName) : "<none>", "roar",
            "verify go-to: the entry's row selected");
    closeArchive(o, "verify go-to");
}

}  // namespace drv
