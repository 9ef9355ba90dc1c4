// The archive window, driven as a modder would: started with an archive,
// read back row by row, then changed. After each step the archive is read by
// the command line's `list --json`, so what the window shows and what the
// file holds are checked against each other.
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
#include "paths.h"
#include "sample_names.h"
#include "tpa_build.h"

namespace drv {

namespace {
using Json = nlohmann::json;

// A command that opens no box, run to its end.
void sendCommand(const App& app, WORD id) {
    // Sending rather than posting makes this call wait until the window has handled the command.
    // The 60-second limit keeps a hung window from stopping the run, and settle follows for
    // whatever the handler left queued.
    SendMessageTimeoutW(app.window, WM_COMMAND, id, 0, SMTO_NORMAL, 60000, nullptr);
    settle(app);
}

// For what the program posts to itself: a message sent now would be handled
// before it.
void settlePosted(const App& app) {
    // Three rounds of a 100 ms pause and a settle let a message the program posts while handling
    // another one have its turn before the test reads the window.
    for (int round = 0; round < 3; ++round) {
        Sleep(100);
        settle(app);
    }
}
using Rows = std::vector<std::vector<std::string>>;

// The archive as the command line lists it; null when it would not.
Json cliList(const Env& env, const std::string& archive) {
    // runProgram fills in the exit code; only a zero exit whose output holds a '{' is parsed.
    long code = 0;
    std::string out = runProgram(
        "\"" + env.exeDir + "packwright-cli.exe\" list --json \"" + archive + "\"", code);
    // Parsing starts at the first brace, so text printed before the JSON is skipped. With
    // exceptions off, bad JSON parses to a discarded value, which callers see as not an object,
    // the same as the null above.
    const size_t start = out.find('{');
    if (code != 0 || start == std::string::npos) return nullptr;
    return Json::parse(out.substr(start), nullptr, false);
}

// "name sampleIdHex" of each entry, sorted.
std::vector<std::string> cliNames(const Json& doc) {
    std::vector<std::string> out;
    // Returning a marker instead of an empty list means a failed listing never matches a window
    // with no rows.
    if (!doc.is_object()) return {"<no list>"};
    for (const Json& e : doc["entries"])
        out.push_back((e["name"].is_string() ? e["name"].get<std::string>() : "<none>") + " " +
                      pw::sampleIdHex(e["sampleId"].get<uint32_t>()));
    // Sorted, as rowNames is, so the comparison does not depend on the window's current sort
    // order.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> rowNames(const Rows& rows) {
    std::vector<std::string> out;
    // Each row needs the name and id columns, so callers read rows with kColumnCount columns.
    for (const auto& r : rows) out.push_back(r[pw::kColName] + " " + r[pw::kColId]);
    std::sort(out.begin(), out.end());
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    // Joining into one string lets a mismatch show both lists whole in the check's message.
    for (const std::string& x : v) s += x + "; ";
    return s;
}

// Gives the first row whose name column matches exactly, or -1 when no row has that name.
int rowOf(const Rows& rows, const std::string& name) {
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r][pw::kColName] == name) return static_cast<int>(r);
    return -1;
}

std::string numberText(double v) {
    char buf[32];
    // %g gives the short form the window shows, such as 0.5, -6 or 1, rather than 0.500000.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

struct Window {
    App app;  // window: the archive window
    // Handles of the list view and the status bar inside the archive window, looked up once it is
    // open.
    HWND list = nullptr, status = nullptr;
};

// Long work runs on a thread of the program's: its progress bar shows
// until the list has been read back from the file.
void waitWritten(const Window& w) {
    // A failed wait is recorded and the caller carries on, so later checks may fail too.
    if (!waitIdle(w.app)) check(false, "the job did not end");
}

// The list and the file agree: the same names and ids, and each row's
// columns as the command line reads the entry.
void checkAgainstCli(const Env& env, const Window& w, const std::string& archive,
                     const std::string& step) {
    // Reading before the job ends would compare the window with a file still being written.
    waitWritten(w);
    const Rows rows = listRows(w.app, w.list, pw::kColumnCount);
    const Json doc = cliList(env, archive);
    // Names and ids are compared first; the field checks below run only for rows whose id the
    // listing has.
    checkEq(joined(rowNames(rows)), joined(cliNames(doc)), step + ": rows and list --json");
    if (!doc.is_object()) return;
    std::map<std::string, const Json*> byId;
    // Entries are keyed by the same hex text that the window's id column shows.
    for (const Json& e : doc["entries"]) byId[pw::sampleIdHex(e["sampleId"].get<uint32_t>())] = &e;
    for (const auto& r : rows) {
        auto it = byId.find(r[pw::kColId]);
        // A row whose id is missing from the listing was already reported by the name comparison
        // above.
        if (it == byId.end()) continue;
        const Json& e = *it->second;
        const std::string what = step + ": " + r[pw::kColName];
        checkEq(r[pw::kColCodec], e["codec"].get<std::string>(), what + " codec");
        checkEq(r[pw::kColRate], std::to_string(e["sampleRate"].get<int>()), what + " rate");
        checkEq(r[pw::kColChannels], std::to_string(e["channels"].get<int>()), what + " channels");
        checkEq(r[pw::kColBits], std::to_string(e["bitsPerSample"].get<int>()), what + " bits");
        checkEq(r[pw::kColSize], std::to_string(e["size"].get<long long>()), what + " size");
        checkEq(r[pw::kColAttenuation], numberText(e["attenuation"].get<double>()),
                what + " attenuation");
        checkEq(r[pw::kColVolume], numberText(e["masterVolume"].get<double>()),
                what + " master volume");
    }
    // Status part 0 sums up the archive: counts from the listing and the file's size on disk,
    // grouped as the window prints it. The file name is fixed, so this fits only sounds.tpa.
    checkEq(statusPart(w.app, w.status, 0),
            "sounds.tpa: " + std::to_string(doc["identifiers"].get<int>()) + " identifiers, " +
                std::to_string(doc["sounds"].get<int>()) + " sounds, 0 collision records; " +
                grouped(readFile(archive).size()) + " bytes",
            step + ": status bar");
}

// door, roar and wind, wind with two caption lines, packed as the window's
// SELECT_DIR packs them, with its listing.
bool makeArchive(const Env& env, const std::string& dir) {
    // The archive made here lists four rows, door, roar, wind and the placeholder missing, which
    // is what the sort and play checks expect.
    freshDir(dir);
    const std::string wavs = dir + "wav\\";
    makeDir(wavs);
    const struct {
        const char* name;
        uint32_t bytes;
        const char* caption;
    } sounds[] = {{"door", 4000, ""},
                  {"roar", 8820, ""},
                  {"wind", 2000, "Who goes there?\r\nOnly the wind."}};
    for (const auto& s : sounds) {
        const std::string wav = wavs + s.name + ".wav";
        // s.bytes is the PCM data size, so door's 4000 bytes later show as a 4036-byte sound.
        writeFile(wav, pcmWav(s.bytes, static_cast<uint8_t>(s.bytes)));
        // A conversion that writes nothing fails the fixture, and archiveCases then stops.
        if (!pw::convertWavToCau(wav, dir + s.name + ".cau", s.caption).written()) return false;
    }
    // Any outcome but Built counts as a failure.
    return pw::buildTpaArchive(dir, "sounds.tpa", "sounds", env.exeDir + "missing.cau").outcome ==
           pw::BuildOutcome::Built;
}

void sortCases(const Window& w) {
    // Reads only the name column of every row, in the window's current order.
    auto names = [&w] {
        std::string s;
        for (const auto& r : listRows(w.app, w.list, 1)) s += r[0] + " ";
        return s;
    };
    clickListColumn(w.app, w.list, pw::kColName);
    checkEq(names(), "door missing roar wind ", "sorted by name");
    clickListColumn(w.app, w.list, pw::kColName);
    checkEq(names(), "wind roar missing door ", "name clicked again: reversed");
    // Sizes: wind 2087 (with its caption) < door 4036 < roar 8856 < missing 88236, numerically.
    clickListColumn(w.app, w.list, pw::kColSize);
    checkEq(names(), "wind door roar missing ", "sorted by size, as numbers");
    // Back to the name column before the later steps.
    clickListColumn(w.app, w.list, pw::kColName);
}
}  // namespace

// 24-bit PCM, which the game does not play: made game-ready on the way in.
Bytes wav24(uint32_t frames) {
    Bytes b;
    // Writes v little-endian in n bytes, as RIFF fields are stored.
    auto put = [&b](uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto tag = [&b](const char* t) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(t[k]));
    };
    tag("RIFF");
    // The RIFF size is 4 for WAVE, 24 for the fmt chunk, 8 for the data header, then the samples
    // and a pad byte when their count is odd. For example, 1000 frames give 3036.
    put(4 + 24 + 8 + frames * 3 + (frames & 1), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // PCM tag, one channel, 22050 Hz, a byte rate of 66150, three-byte frames and 24 bits.
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(22050 * 3, 4);
    put(3, 2);
    put(24, 2);
    tag("data");
    put(frames * 3, 4);
    // Each sample is the low 24 bits of a product of its index, stored in three bytes.
    for (uint32_t i = 0; i < frames; ++i) put((i * 40503u) & 0xFFFFFF, 3);
    // Three bytes times an odd count is odd, and RIFF chunks keep even lengths, so one pad byte
    // follows.
    if (frames & 1) b.push_back(0);
    return b;
}

// Reads every column and gives the named row's size, or a text naming the absent row so a failed
// check says which row it was.
std::string sizeOf(const Window& w, const std::string& name) {
    const Rows rows = listRows(w.app, w.list, pw::kColumnCount);
    const int r = rowOf(rows, name);
    return r < 0 ? "<no " + name + ">" : rows[r][pw::kColSize];
}

// Add and replace, from the menu and by dropping files on the list.
void addCases(const Env& env, const Window& w, const std::string& archive, const std::string& dir) {
    const std::string wavs = dir + "wav\\";
    // deep.wav is 24-bit and has to be made game-ready on the way in, and notes.txt is no sound at
    // all. bell.cau is made from drip.wav, so bell and drip carry the same sound.
    writeFile(wavs + "deep.wav", wav24(1000));
    writeFile(wavs + "drip.wav", pcmWav(600, 9));
    writeFile(dir + "notes.txt", textBytes("not a sound"));
    pw::convertWavToCau(wavs + "drip.wav", dir + "bell.cau", "");

    // roar was removed earlier in archiveCases, so this adds it back from its WAV; the add dialog
    // lists the chosen files before OK.
    runCommand(w.app, PW_ARC_ADD,
               {chooseFile(wavs + "roar.wav"),
                addDialog("Add roar.wav to sounds.tpa", "roar.wav; ", IDOK)},
               "add roar.wav from the menu");
    checkAgainstCli(env, w, archive, "added roar");
    checkEq(statusPart(w.app, w.status, 1), "Added roar", "added: status message");

    // A 24-bit WAV in place of door: 1,000 frames become 2,000 bytes of 16-bit.
    Rows rows = listRows(w.app, w.list, 1);
    const std::string doorId = pw::sampleIdHex(pw::computeSampleId("door"));
    // Replace acts on the selected row, so door is selected first.
    selectListRows(w.app, w.list, {rowOf(rows, "door")});
    runCommand(w.app, PW_ARC_REPLACE,
               {chooseFile(wavs + "deep.wav"),
                addDialog("Replace door in sounds.tpa", "deep.wav; ", IDOK)},
               "replace door with a 24-bit WAV");
    checkAgainstCli(env, w, archive, "replaced door");
    // 2036 is the 2000 bytes of 16-bit data plus 36, the same 36 that turned door's packed 4000
    // bytes into 4036.
    checkEq(sizeOf(w, "door"), "2036", "replaced door: the game-ready sound's size");
    // Only the start is checked, since the message may go on after the name.
    check(statusPart(w.app, w.status, 1).rfind("Replaced door", 0) == 0,
          "replaced: status message: " + statusPart(w.app, w.status, 1));

    // Two files let go below the rows are added, after one question.
    const Bytes beforeDrop = readFile(archive);
    rows = listRows(w.app, w.list, 1);
    // 200 pixels below the last row's centre is empty list space, so a drop there adds sounds
    // instead of replacing a row.
    POINT below = listRowCentre(w.app, w.list, static_cast<int>(rows.size()) - 1);
    below.y += 200;
    dropFiles(w.app, w.app.window, {dir + "bell.cau", wavs + "drip.wav"}, below);
    // No command is given; the drop itself is what opens the dialog.
    runCommand(w.app, 0,
               {addDialog("Add 2 sounds to sounds.tpa", "bell.cau; drip.wav; ", IDCANCEL)},
               "drop two files, cancelled");
    // Cancelling must leave every byte of the archive as it was.
    check(readFile(archive) == beforeDrop, "drop cancelled: archive unchanged");
    dropFiles(w.app, w.app.window, {dir + "bell.cau", wavs + "drip.wav"}, below);
    runCommand(w.app, 0, {addDialog("Add 2 sounds to sounds.tpa", "bell.cau; drip.wav; ", IDOK)},
               "drop two files below the rows");
    checkAgainstCli(env, w, archive, "dropped bell and drip");
    checkEq(statusPart(w.app, w.status, 1), "Added bell, Added drip", "dropped: status message");

    // One file on a row takes that row's place.
    rows = listRows(w.app, w.list, 1);
    // Dropped on the centre of wind's row, the one file replaces wind.
    dropFiles(w.app, w.app.window, {wavs + "drip.wav"},
              listRowCentre(w.app, w.list, rowOf(rows, "wind")));
    runCommand(w.app, 0, {addDialog("Replace wind in sounds.tpa", "drip.wav; ", IDOK)},
               "drop one file on wind");
    checkAgainstCli(env, w, archive, "dropped on wind");
    // Both rows now hold drip's 600 bytes plus 36. The replace copies the sound into wind and
    // keeps drip's own row.
    checkEq(sizeOf(w, "wind"), "636", "dropped on wind: drip's sound");
    checkEq(sizeOf(w, "drip"), "636", "dropped on wind: drip itself still there");

    // The text file's dialog is accepted, then a failure box naming the file must follow, and
    // nothing may be written.
    const Bytes beforeText = readFile(archive);
    dropFiles(w.app, w.app.window, {dir + "notes.txt"}, below);
    runCommand(w.app, 0,
               {addDialog("Add notes.txt to sounds.tpa", "notes.txt; ", IDOK),
                failureBox(dir + "notes.txt: only CAU files")},
               "drop a text file");
    check(readFile(archive) == beforeText, "text file refused: archive unchanged");

    // The refused text file wrote nothing, so the last change is the drop on wind. One undo brings
    // back wind's own sound, whose size is read from wind.cau.
    sendCommand(w.app, PW_ARC_UNDO);
    check(readFile(archive) != beforeText, "undo after the drops: the drop on wind taken back");
    checkEq(sizeOf(w, "wind"), std::to_string(readFile(dir + "wind.cau").size()),
            "undo: wind's own sound again");
}

// Polls every 50 ms, up to 600 tries (about 30 seconds), until at least count dialogs are open.
// The 200 ms pause lets the dialog fill its controls before the caller reads them. Returns nullptr
// when none came.
HWND waitForDialogOf(const App& app, size_t count) {
    for (int tries = 0; tries < 600; ++tries) {
        std::vector<HWND> d = openDialogs(app);
        if (d.size() >= count) {
            Sleep(200);
            return d.front();
        }
        Sleep(50);
    }
    return nullptr;
}

void waitClosed(HWND window) {
    // Waits up to the same 30 seconds for the window to be destroyed and returns either way;
    // callers check what follows.
    for (int tries = 0; tries < 600 && IsWindow(window); ++tries) Sleep(50);
}

// The dialog of attenuation and master volume: a value the game's loader
// refuses is said and kept from the file; good ones are written.
void floatsCases(const Env& env, const Window& w, const std::string& archive) {
    Rows rows = listRows(w.app, w.list, 1);
    // rows, read with one column, and all, read with every column, come from the same unchanged
    // list, so a row index from one fits the other.
    selectListRows(w.app, w.list, {rowOf(rows, "door"), rowOf(rows, "roar")});
    const Rows all = listRows(w.app, w.list, pw::kColumnCount);
    const Rows start = {all[rowOf(rows, "door")], all[rowOf(rows, "roar")]};
    const Bytes before = readFile(archive);
    // Posted, not sent: the command runs the modal dialog, so a sent message would not return
    // until the dialog closed.
    PostMessageW(w.app.window, WM_COMMAND, PW_ARC_SET_FLOATS, 0);
    HWND dialog = waitForDialogOf(w.app, 1);
    if (!check(dialog != nullptr, "set: the dialog opens")) return;
    // A packed sound starts at attenuation 0, an added one at 1: a value the
    // two do not share shows as an empty box, which would keep each one's own.
    checkEq(windowText(GetDlgItem(dialog, PW_FLOATS_ATTENUATION)) + "|" +
                windowText(GetDlgItem(dialog, PW_FLOATS_VOLUME)),
            (start[0][pw::kColAttenuation] == start[1][pw::kColAttenuation]
                 ? start[0][pw::kColAttenuation]
                 : "") +
                "|" + start[0][pw::kColVolume],
            "set: the values the sounds share shown");
    check(windowText(GetDlgItem(dialog, PW_FLOATS_HELP)).find("Effects.tpa") != std::string::npos,
          "set: the dialog says where the game reads them");
    // A master volume of 3 is above 0 and must be refused; 0.5 attenuation passes later with -6.
    SetDlgItemTextA(dialog, PW_FLOATS_ATTENUATION, "0.5");
    SetDlgItemTextA(dialog, PW_FLOATS_VOLUME, "3");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    Sleep(300);
    HWND box = nullptr;
    // Whatever dialog is open besides the floats dialog is taken as the refusal box.
    for (HWND d : openDialogs(w.app))
        if (d != dialog) box = d;
    if (check(box != nullptr, "set: a volume above 0 is refused in a box")) {
        check(windowText(GetDlgItem(box, 0xFFFF)).find("volume 3") != std::string::npos,
              "set: the box names the value: " + windowText(GetDlgItem(box, 0xFFFF)));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        waitClosed(box);
    }
    check(IsWindow(dialog), "set: the dialog stays open for a better value");
    // The refusal must leave the archive byte for byte as it was before the dialog opened.
    check(readFile(archive) == before, "set refused: archive unchanged");
    // -6 is accepted, so OK now closes the dialog and writes both sounds.
    SetDlgItemTextA(dialog, PW_FLOATS_VOLUME, "-6");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    waitClosed(dialog);
    settle(w.app);
    checkAgainstCli(env, w, archive, "set door and roar");
    rows = listRows(w.app, w.list, pw::kColumnCount);
    for (const char* name : {"door", "roar"}) {
        const int r = rowOf(rows, name);
        if (!check(r >= 0, std::string("set: ") + name + " listed")) continue;
        checkEq(rows[r][pw::kColAttenuation] + " " + rows[r][pw::kColVolume], "0.5 -6",
                std::string("set: ") + name + "'s values");
    }
    // bell was added in addCases with attenuation 1 and was not selected, so it must keep its own
    // value.
    checkEq(rows[rowOf(rows, "bell")][pw::kColAttenuation], "1", "set: bell keeps its own");
    check(statusPart(w.app, w.status, 1)
                  .rfind("Set attenuation 0.5 dB/m, master volume -6 dB for ", 0) == 0,
          "set: status message: " + statusPart(w.app, w.status, 1));
}

// Extract writes what the command line's extract writes, file for file.
void extractCases(const Env& env, const Window& w, const std::string& archive,
                  const std::string& dir) {
    // The window and the command line write into separate folders so their files can be compared
    // byte for byte.
    const std::string mine = env.work + "extract-window\\";
    const std::string cli = env.work + "extract-cli\\";
    freshDir(mine);
    freshDir(cli + "wav\\");
    long code = 0;
    // All entries go as cau files into the cau folder, then door alone goes as a WAV into the wav
    // folder. Only the first run's exit code is checked.
    runProgram("\"" + env.exeDir + "packwright-cli.exe\" extract \"" + archive + "\" -o \"" + cli +
                   "cau\"",
               code);
    checkEq(code, 0, "extract: the command line's run");
    runProgram("\"" + env.exeDir + "packwright-cli.exe\" extract \"" + archive +
                   "\" door --wav -o \"" + cli + "wav\"",
               code);

    Rows rows = listRows(w.app, w.list, 1);
    selectListRows(w.app, w.list, {rowOf(rows, "door")});
    // With door selected, extract asks for one file. Its name differs from the command line's
    // door.wav, so the bytes are compared, not the names.
    runCommand(w.app, PW_ARC_EXTRACT, {chooseFile(mine + "door-sound.wav")},
               "extract door as a WAV");
    const Bytes wav = readFile(mine + "door-sound.wav");
    check(!wav.empty() && wav == readFile(cli + "wav\\door.wav"),
          "extract door: the WAV the command line writes");

    // With nothing selected, extract takes everything; of the chosen path only its folder, all\,
    // is used.
    selectListRows(w.app, w.list, {});
    makeDir(mine + "all\\");
    runCommand(w.app, PW_ARC_EXTRACT, {chooseFile(mine + "all\\x")}, "extract everything");
    // The expected names are the command line's cau files and manifest.txt, plus missing.cau: the
    // placeholder the window writes and the command line does not.
    std::vector<std::string> expected = namesIn(cli + "cau\\");
    std::erase_if(expected, [](const std::string& n) {
        return !pw::endsWithNoCase(n, ".cau") && n != "manifest.txt";
    });
    expected.push_back("missing.cau");
    std::sort(expected.begin(), expected.end());
    checkEq(joined(namesIn(mine + "all\\")), joined(expected),
            "extract everything: each sound once, the placeholder too");
    check(!readFile(cli + "cau\\manifest.txt").empty() &&
              readFile(mine + "all\\manifest.txt") == readFile(cli + "cau\\manifest.txt"),
          "extract everything: the manifest the command line writes");
    // Each cau the command line wrote must match the window's copy byte for byte.
    for (const std::string& n : namesIn(cli + "cau\\"))
        if (pw::endsWithNoCase(n, ".cau"))
            check(readFile(mine + "all\\" + n) == readFile(cli + "cau\\" + n),
                  "extract everything: " + n + " as the command line writes it");
    // Each sound and the manifest.
    const std::string said = statusPart(w.app, w.status, 1);
    // The count in the message is expected.size() less one, for manifest.txt.
    check(said.rfind("Extracted " + std::to_string(expected.size() - 1), 0) == 0 &&
              said.find("with manifest.txt") != std::string::npos,
          "extract: status message: " + said);
    (void)dir;
}

// Options in the add dialog of a drop: a stereo WAV stored as mono IMA
// ADPCM, captioned with typographic characters folded to ASCII, with its own
// floats. Ctrl+Ins, the key of the old "with options" entry, opens the same
// dialog after the files are chosen.
void addWithOptionsCases(const Env& env, const Window& w, const std::string& archive,
                         const std::string& dir) {
    writeFile(dir + "wav\\growl.wav", shapedWav(1, 2, 16, 4000));
    // The file chooser comes first, then the same add dialog a drop opens; cancelling it leaves
    // the archive as it was for the drop below.
    runCommand(w.app, PW_ARC_ADD_WITH_OPTIONS,
               {chooseFile(dir + "wav\\growl.wav"),
                addDialog("Add growl.wav to sounds.tpa", "growl.wav; ", IDCANCEL)},
               "Ctrl+Ins: the add dialog, cancelled");
    // Run on the dialog before OK: IMA ADPCM, mono, a two-line caption with an ellipsis and curly
    // quotes, and both floats.
    auto options = [](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, PW_ADD_ADPCM), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(GetDlgItem(dialog, PW_ADD_MONO), BM_SETCHECK, BST_CHECKED, 0);
        SetDlgItemTextW(dialog, PW_ADD_CAPTION, L"Grr\u2026\r\n\u201CBack!\u201D");
        SetDlgItemTextA(dialog, PW_ADD_ATTENUATION, "0.5");
        SetDlgItemTextA(dialog, PW_ADD_VOLUME, "-3");
    };
    Rows before = listRows(w.app, w.list, 1);
    POINT below = listRowCentre(w.app, w.list, static_cast<int>(before.size()) - 1);
    below.y += 200;
    dropFiles(w.app, w.app.window, {dir + "wav\\growl.wav"}, below);
    // Dropped below the rows as in addCases, so growl is added rather than replacing a row.
    runCommand(w.app, 0, {addDialog("Add growl.wav to sounds.tpa", "growl.wav; ", IDOK, options)},
               "drop growl.wav with options");
    checkAgainstCli(env, w, archive, "added growl with options");
    const Json doc = cliList(env, archive);
    const Json* growl = nullptr;
    if (doc.is_object())
        for (const Json& e : doc["entries"])
            if (e["name"] == "growl") growl = &e;
    if (!check(growl != nullptr, "add with options: growl listed")) return;
    // The listing must show the options set in the dialog: ima-adpcm, one channel, 0.5 and -3.
    checkEq((*growl)["codec"].get<std::string>() + " " +
                std::to_string((*growl)["channels"].get<int>()) + " " +
                numberText((*growl)["attenuation"].get<double>()) + " " +
                numberText((*growl)["masterVolume"].get<double>()),
            "ima-adpcm 1 0.5 -3", "add with options: codec, channels and floats");
    const Rows rows = listRows(w.app, w.list, pw::kColumnCount);
    // The caption column shows only the first line, with the ellipsis folded to three dots.
    if (int r = rowOf(rows, "growl"); r >= 0)
        checkEq(rows[r][pw::kColCaption], "Grr...", "add with options: the caption folded");
}

// Verify lists what the command line's verify finds, and goes to an entry.
void verifyCases(const Env& env, const Window& w, const std::string& archive) {
    long code = 0;
    // The command line's verify output is the reference each line of the window's list is looked
    // up in; its exit code is not checked.
    const std::string cli =
        runProgram("\"" + env.exeDir + "packwright-cli.exe\" verify \"" + archive + "\"", code);
    PostMessageW(w.app.window, WM_COMMAND, PW_ARC_VERIFY, 0);
    HWND dialog = waitForDialogOf(w.app, 1);
    if (!check(dialog != nullptr, "verify: the list opens")) return;
    HWND list = GetDlgItem(dialog, PW_VERIFY_LIST);
    // Three columns are read; columns 1 and 2, joined by ": ", must appear in the command line's
    // output.
    const Rows found = listRows(w.app, list, 3);
    const std::string summary = windowText(GetDlgItem(dialog, PW_VERIFY_SUMMARY));
    if (found.empty())
        check(summary.rfind("No problems", 0) == 0, "verify: nothing found, and said: " + summary);
    for (const auto& line : found)
        check(cli.find(line[1] + ": " + line[2]) != std::string::npos,
              "verify: the line the command line gives: " + line[1] + ": " + line[2] + "\n" + cli);
    int named = -1;
    // Looks for the first finding whose text starts with "entry ", which can be followed to a row.
    // When none does, the dialog is cancelled and there is nothing more to check.
    for (size_t r = 0; r < found.size() && named < 0; ++r)
        if (found[r][2].rfind("entry ", 0) == 0) named = static_cast<int>(r);
    if (named < 0) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        waitClosed(dialog);
        settle(w.app);
        return;
    }
    selectListRows(w.app, list, {named});
    // OK with a finding selected goes to its entry and closes the dialog.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    waitClosed(dialog);
    settle(w.app);
    // substr(6) drops "entry ", and the row then selected in the archive list must have its name
    // in parentheses in what remains.
    const std::string entry = found[static_cast<size_t>(named)][2].substr(6);
    DWORD_PTR at = 0;
    // Starting from -1 with LVNI_SELECTED, the list gives its first selected row through the
    // result argument.
    SendMessageTimeoutW(w.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED,
                        SMTO_NORMAL, 10000, &at);
    const std::string name = listItemText(w.app, w.list, static_cast<int>(at), pw::kColName);
    check(entry.find("(" + name + ")") != std::string::npos,
          "verify: Go to entry selects the entry of \"" + entry + "\": row " + name);
}

void archiveCases(const Env& env) {
    const std::string dir = env.work + "archive\\";
    const std::string archive = dir + "sounds.tpa";
    const std::string listing = dir + "sounds_SampleIDs.txt";
    if (!check(makeArchive(env, dir), "archive fixture made")) return;

    Window w;
    // The archive path is quoted so that a work folder with spaces still arrives as one argument.
    if (!check(startApp(env.exeDir + "packwright.exe", w.app, "\"" + archive + "\""),
               "packwright.exe ARCHIVE starts"))
        return;
    // The App starts out pointing at the main window. It is switched to the archive window so the
    // helpers talk to it, and switched back before closeApp.
    HWND mainWindow = w.app.window;
    w.app.window = waitForWindow(w.app, PW_ARCHIVE_CLASS);
    if (!check(w.app.window != nullptr, "packwright.exe ARCHIVE opens the archive window")) {
        w.app.window = mainWindow;
        closeApp(w.app);
        return;
    }
    settle(w.app);
    checkEq(windowText(w.app.window), "sounds.tpa - Packwright", "archive window title");
    // WS_THICKFRAME is the sizing border.
    check((GetWindowLongW(w.app.window, GWL_STYLE) & WS_THICKFRAME) != 0,
          "archive window resizable");
    w.list = GetDlgItem(w.app.window, PW_ARCHIVE_LIST);
    w.status = GetDlgItem(w.app.window, PW_ARCHIVE_STATUS);
    check(w.list && w.status, "list view and status bar present");
    check((GetWindowLongW(w.list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT, "list in report mode");
    // With LVS_SINGLESEL clear, several rows can be selected, which the remove and set steps rely
    // on.
    check(!(GetWindowLongW(w.list, GWL_STYLE) & LVS_SINGLESEL), "several rows can be selected");

    checkAgainstCli(env, w, archive, "opened");
    Rows rows = listRows(w.app, w.list, pw::kColumnCount);
    if (int r = rowOf(rows, "wind"); check(r >= 0, "wind listed")) {
        checkEq(rows[r][pw::kColCaption], "Who goes there?", "wind: first caption line");
        checkEq(rows[r][pw::kColDuration], "0.045", "wind: duration (2000 bytes at 44100 B/s)");
        checkEq(rows[r][pw::kColId], pw::sampleIdHex(pw::computeSampleId("wind")), "wind: id");
    }
    if (int r = rowOf(rows, "missing"); check(r >= 0, "placeholder listed"))
        checkEq(rows[r][pw::kColCaption], "", "placeholder: no caption");
    sortCases(w);
    {
        // Typing a name's first letters selects its row.
        selectListRows(w.app, w.list, {0});
        // From row 0, typing r then o should move the selection to the first name starting with
        // ro.
        for (char c : std::string("ro"))
            SendMessageTimeoutW(w.list, WM_CHAR, static_cast<WPARAM>(c), 1, SMTO_NORMAL, 10000,
                                nullptr);
        DWORD_PTR at = 0;
        SendMessageTimeoutW(w.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED,
                            SMTO_NORMAL, 10000, &at);
        checkEq(listItemText(w.app, w.list, static_cast<int>(at), pw::kColName), "roar",
                "typing \"ro\" finds roar");
    }
    {
        // The test runs have no sound device: playing says so, and the
        // strip and the caption panel still show the sound.
        rows = listRows(w.app, w.list, 1);
        selectListRows(w.app, w.list, {rowOf(rows, "wind")});
        settle(w.app);
        HWND spoken = GetDlgItem(w.app.window, PW_ARCHIVE_SPOKEN);
        check(GetDlgItem(w.app.window, PW_ARCHIVE_WAVE) && spoken, "waveform strip present");
        const std::string lines = windowText(spoken);
        check(lines.rfind("1  0.0-2.0 s  Who goes there?", 0) == 0,
              "wind selected: its caption lines with their times: " + lines);
        for (WORD play : {PW_ARC_PLAY, PW_ARC_PLAY_FROM_START}) {
            sendCommand(w.app, play);
            checkEq(statusPart(w.app, w.status, 1),
                    "No sound device: the sound cannot be played here.",
                    "play without a sound device: status message");
        }
        // Four rows: door, roar, wind and the placeholder.
        checkEq(listRowCount(w.list), 4, "play without a sound device: the list stays");
        checkEq(windowText(spoken), lines, "play without a sound device: the caption panel stays");
    }
    // Verify runs here, before any change, on the archive as packed.
    verifyCases(env, w, archive);
    {
        // For the README, beside the main window's picture.
        Env shot = env;
        // A copy of env carries the archive window as its app and leaves env itself alone.
        shot.app = w.app;
        saveScreenshot(shot, env.exeDir + "archive-window.bmp");
    }

    // Remove: No leaves the file alone, Yes takes roar out.
    const Bytes original = readFile(archive);
    rows = listRows(w.app, w.list, 1);
    selectListRows(w.app, w.list, {rowOf(rows, "roar")});
    runCommand(w.app, PW_ARC_REMOVE, {questionBox("Remove this sound from sounds.tpa?", IDNO)},
               "remove roar, answered No");
    check(readFile(archive) == original, "remove answered No: archive unchanged");
    // rows still fits, because answering No changed nothing.
    selectListRows(w.app, w.list, {rowOf(rows, "roar")});
    runCommand(w.app, PW_ARC_REMOVE, {questionBox("Remove this sound from sounds.tpa?", IDYES)},
               "remove roar, answered Yes");
    // Remove runs as a job, so the rows are counted only once the file has been written back.
    waitWritten(w);
    checkEq(listRowCount(w.list), 3, "removed: three rows");
    checkAgainstCli(env, w, archive, "removed roar");
    checkEq(statusPart(w.app, w.status, 1), "Removed roar", "removed: status message");
    {
        // The listing beside the archive is rewritten along with the archive.
        const Bytes text = readFile(listing);
        check(std::string(text.begin(), text.end()).find("roar") == std::string::npos,
              "removed: listing no longer names roar");
    }
    const Bytes afterRemove = readFile(archive);

    // The placeholder stays, whatever is selected with it.
    rows = listRows(w.app, w.list, 1);
    // door and the placeholder are selected together. The whole removal is refused, so door stays
    // too.
    selectListRows(w.app, w.list, {rowOf(rows, "door"), rowOf(rows, "missing")});
    runCommand(w.app, PW_ARC_REMOVE,
               {questionBox("Remove 2 sounds from sounds.tpa?", IDYES),
                failureBox("the placeholder (\"missing\") cannot be removed")},
               "remove the placeholder with door");
    check(readFile(archive) == afterRemove, "placeholder refused: archive unchanged, door too");

    // Rename in place, as F2 and Enter do.
    rows = listRows(w.app, w.list, 1);
    {
        const int r = rowOf(rows, "wind");
        selectListRows(w.app, w.list, {r});
        // The rename command opens the label editor on the selected row; LVM_GETEDITCONTROL
        // returns its handle, or 0 when none is open.
        sendCommand(w.app, PW_ARC_RENAME);
        DWORD_PTR edit = 0;
        SendMessageTimeoutW(w.list, LVM_GETEDITCONTROL, 0, 0, SMTO_NORMAL, 10000, &edit);
        if (check(edit != 0, "rename: the name opens for editing")) {
            // Setting the text and pressing Enter ends the edit as a user would. The rename then
            // arrives as a posted message, hence settlePosted rather than settle.
            SendMessageTimeoutA(reinterpret_cast<HWND>(edit), WM_SETTEXT, 0,
                                reinterpret_cast<LPARAM>("gust"), SMTO_NORMAL, 10000, nullptr);
            SendMessageTimeoutW(reinterpret_cast<HWND>(edit), WM_KEYDOWN, VK_RETURN, 0, SMTO_NORMAL,
                                10000, nullptr);
            settlePosted(w.app);
        }
    }
    checkAgainstCli(env, w, archive, "renamed wind to gust");
    checkEq(statusPart(w.app, w.status, 1), "Renamed wind to gust", "renamed: status message");
    check(rowOf(listRows(w.app, w.list, 1), "gust") >= 0, "renamed: gust listed");

    // Undo puts back the file as it was before the last change, once.
    sendCommand(w.app, PW_ARC_UNDO);
    // afterRemove is also the state just before the rename, since the refused placeholder removal
    // wrote nothing.
    check(readFile(archive) == afterRemove, "undo: the archive as it was before the rename");
    checkAgainstCli(env, w, archive, "undone");
    checkEq(statusPart(w.app, w.status, 1), "Undone: Renamed wind to gust", "undo: status message");
    // Only one step is kept, so a second undo finds nothing and leaves the file alone.
    sendCommand(w.app, PW_ARC_UNDO);
    checkEq(statusPart(w.app, w.status, 1), "Nothing to undo.", "second undo: nothing to undo");
    check(readFile(archive) == afterRemove, "second undo: archive unchanged");

    // The order matters. addCases brings roar back and adds bell, which floatsCases selects and
    // checks, and the later cases work on the archive the earlier ones leave.
    addCases(env, w, archive, dir);
    floatsCases(env, w, archive);
    extractCases(env, w, archive, dir);
    addWithOptionsCases(env, w, archive, dir);

    // The kept file goes with the window.
    sendCommand(w.app, PW_ARC_CLOSE);
    // Back to the main window, so that closeApp ends the whole program.
    w.app.window = mainWindow;
    // After the archive window closes, only the files this run made, the archive, its listing and
    // the wav folder may remain.
    checkEq(joined(namesIn(dir)),
            joined({"bell.cau", "door.cau", "notes.txt", "roar.cau", "sounds.tpa",
                    "sounds_SampleIDs.txt", "wav", "wind.cau"}),
            "archive window closed: nothing kept beside the archive");
    checkEq(closeApp(w.app), 0, "exit code after the archive window");
}

void archiveMenuCases(const Env& env) {
    const std::string dir = env.work + "archive-menu\\";
    freshDir(dir);
    const std::string fresh = dir + "fresh.tpa";
    // New archive asks for a file name, then opens a window on the new file.
    runCommand(env.app, PW_CMD_NEW_ARCHIVE, {chooseFile(fresh)}, "Archive > New archive");
    Window w;
    w.app = env.app;
    w.app.window = waitForWindow(env.app, PW_ARCHIVE_CLASS, 10);
    if (check(w.app.window != nullptr, "new archive: its window opens")) {
        check(waitIdle(w.app), "new archive: read");
        w.list = GetDlgItem(w.app.window, PW_ARCHIVE_LIST);
        w.status = GetDlgItem(w.app.window, PW_ARCHIVE_STATUS);
        // A new archive holds only the placeholder, under kPlaceholderId.
        checkEq(joined(rowNames(listRows(w.app, w.list, pw::kColumnCount))),
                "missing " + pw::sampleIdHex(pw::kPlaceholderId) + "; ",
                "new archive: the placeholder alone");
        const Json doc = cliList(env, fresh);
        // The command line must count exactly one identifier.
        check(doc.is_object() && doc["identifiers"] == 1, "new archive: list --json reads it");
        check(exists(dir + "fresh_SampleIDs.txt"), "new archive: its listing beside it");
        sendCommand(w.app, PW_ARC_CLOSE);
    }
    // After the close, no archive window may remain.
    check(waitForWindow(env.app, PW_ARCHIVE_CLASS, 1) == nullptr, "new archive: window closed");

    runCommand(env.app, PW_CMD_OPEN_ARCHIVE, {chooseFile(fresh)}, "Archive > Open archive");
    w.app.window = waitForWindow(env.app, PW_ARCHIVE_CLASS, 10);
    if (check(w.app.window != nullptr, "open archive: its window opens")) {
        checkEq(windowText(w.app.window), "fresh.tpa - Packwright", "open archive: title");
        sendCommand(w.app, PW_ARC_CLOSE);
    }
    // Cancelling the file chooser must open no window.
    runCommand(env.app, PW_CMD_OPEN_ARCHIVE, {cancelFile()}, "Archive > Open archive, cancelled");
    check(waitForWindow(env.app, PW_ARCHIVE_CLASS, 1) == nullptr,
          "open archive cancelled: no window");
}

void startArgumentCases(const Env& env) {
    const std::string dir = env.work + "arguments\\";
    freshDir(dir);
    // broken.tpa has an archive's extension but text inside; notes.txt is an ordinary file.
    writeFile(dir + "broken.tpa", textBytes("not an archive at all, just text"));
    writeFile(dir + "notes.txt", textBytes("a text file"));
    // A file that is not an archive and an option both get the same box, telling the user that
    // packwright.exe opens archives. A broken archive gets a failure box naming it.
    const struct {
        std::string args;
        Step box;
        const char* what;
    } cases[] = {
        {"\"" + dir + "notes.txt\"",
         {Step::MessageBox, "packwright.exe opens archives", "Packwright", true, true},
         "a text file given: use packwright-cli"},
        {"--help",
         {Step::MessageBox, "packwright.exe opens archives", "Packwright", true, true},
         "an option given: use packwright-cli"},
        {"\"" + dir + "broken.tpa\"", failureBox(dir + "broken.tpa"),
         "a broken archive given: why, and nothing opened"},
    };
    for (const auto& c : cases) {
        App app;
        // Each case starts its own process, and a failed start skips only that case.
        if (!check(startApp(env.exeDir + "packwright.exe", app, c.args),
                   std::string(c.what) + ": starts"))
            continue;
        // The box is up already: the command that opens it is the start itself.
        runCommand(app, 0, {c.box}, c.what);
        // Whatever the refusal, no archive window opens and the program still exits with 0.
        check(waitForWindow(app, PW_ARCHIVE_CLASS, 1) == nullptr,
              std::string(c.what) + ": no archive window");
        checkEq(closeApp(app), 0, std::string(c.what) + ": exit code");
    }
}

}  // namespace drv
