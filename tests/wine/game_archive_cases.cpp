// An archive in the game's own layout, as Effects.tpa is: no placeholder, the
// identifier table away from offset 24, sounds out of order with gaps, two
// ids on one sound with their own floats, and collision records. The window
// must show all of it and, when one thing is changed, keep the rest byte for
// byte.
#include <windows.h>
// Needs windows.h before it.
#include <commctrl.h>

#include <nlohmann/json.hpp>

#include "../game_archive_fixture.h"
#include "archive.h"
#include "archive_rows.h"
#include "byte_source.h"
#include "cases.h"
#include "check.h"
#include "fixtures.h"
#include "sample_names.h"

namespace drv {

namespace {
using Json = nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;

// In the archive's identifier order: checkKept labels ids[i] with kNames[i], and index 4, speech,
// is the one renamed.
const char* const kNames[] = {"roar", "hit", "roar_far", "scrape", "speech"};

// Skips any text the CLI prints before the first brace. A nonzero exit gives null, and malformed
// JSON, parsed without exceptions, gives a discarded value, so callers test is_object().
Json listJson(const Env& env, const std::string& archive) {
    long code = 0;
    const std::string out = runProgram(
        "\"" + env.exeDir + "packwright-cli.exe\" list --json \"" + archive + "\"", code);
    const size_t start = out.find('{');
    if (code != 0 || start == std::string::npos) return nullptr;
    return Json::parse(out.substr(start), nullptr, false);
}

// Returns the first row with that name, or null; the pointer is valid only while `rows` lives.
const std::vector<std::string>* rowNamed(const Rows& rows, const std::string& name) {
    for (const auto& r : rows)
        if (r[pw::kColName] == name) return &r;
    return nullptr;
}

// A file that does not open gives a default-constructed read, which callers test with usable().
pw::ArchiveRead readModel(const std::string& path) {
    pw::FileSource src;
    if (!src.open(path).ok()) return {};
    return pw::readArchive(src);
}

Bytes soundOf(const pw::Archive& a, size_t i, const Bytes& file) {
    // Goes through the identifier to its sound, so ids that share a sound give the same bytes.
    const pw::ArchiveSound& s = a.sounds[a.ids[i].sound];
    // A span that runs past the file's end gives empty bytes.
    if (s.offset + s.size > file.size()) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(s.offset),
                 file.begin() + static_cast<std::ptrdiff_t>(s.offset + s.size));
}

// The two archives play the same: each identifier's id (but `renamed`'s),
// floats, header copy and sound bytes, which ids share a sound, and every
// collision record.
void checkKept(const std::string& before, const std::string& after, size_t renamed,
               pw::SampleId newId) {
    const Bytes a = readFile(before), b = readFile(after);
    const pw::ArchiveRead ra = readModel(before), rb = readModel(after);
    if (!check(ra.usable() && rb.usable(), "game layout: both archives read")) return;
    const pw::Archive &x = ra.archive, &y = rb.archive;
    if (!checkEq(y.ids.size(), x.ids.size(), "game layout: identifiers kept")) return;
    for (size_t i = 0; i < x.ids.size(); ++i) {
        const std::string what = std::string("game layout: ") + kNames[i];
        // Only the renamed identifier's id is allowed to change.
        checkEq(y.ids[i].id, i == renamed ? newId : x.ids[i].id, what + ": id");
        check(y.ids[i].attenuation == x.ids[i].attenuation && y.ids[i].volume == x.ids[i].volume,
              what + ": attenuation and master volume bits kept");
        check(y.ids[i].header == x.ids[i].header, what + ": the index's header copy kept");
        check(soundOf(y, i, b) == soundOf(x, i, a), what + ": sound bytes kept");
        // Compares each pair's sharing rather than sound indices, so the writer may renumber
        // sounds, but splitting or merging a shared sound fails.
        for (size_t j = 0; j < i; ++j)
            check((y.ids[j].sound == y.ids[i].sound) == (x.ids[j].sound == x.ids[i].sound),
                  what + ": sharing with " + kNames[j] + " kept");
    }
    check(y.collisions == x.collisions, "game layout: collision records kept byte for byte");
}
}  // namespace

std::string writeGameArchive(const std::string& dir) {
    // Clears the folder first, so an earlier run's files are gone.
    freshDir(dir);
    const std::string archive = dir + "Effects.tpa";
    writeFile(archive, fx::gameArchive(fx::effectsLayout()).bytes);
    std::string listing;
    // The listing names the identifiers in kNames order.
    for (const char* name : kNames) listing += pw::listingLine(name);
    writeFile(dir + "Effects_SampleIDs.txt", textBytes(listing));
    return archive;
}

void gameArchiveCases(const Env& env) {
    const std::string dir = env.work + "game-layout\\";
    const std::string archive = writeGameArchive(dir);
    const std::string original = dir + "Effects-original.tpa";
    // A copy for the byte comparison after undo.
    writeFile(original, readFile(archive));
    // Read by the CLI before the window program opens the archive.
    const Json before = listJson(env, archive);

    App app;
    if (!check(startApp(env.exeDir + "packwright.exe", app, "\"" + archive + "\""),
               "game layout: packwright.exe Effects.tpa starts"))
        return;
    HWND mainWindow = app.window;
    // The archive argument opens a second window; the main window is kept for closing the program.
    app.window = waitForWindow(app, PW_ARCHIVE_CLASS);
    if (!check(app.window != nullptr && waitIdle(app), "game layout: its window opens")) {
        // closeApp must be given the main window back.
        app.window = mainWindow;
        closeApp(app);
        return;
    }
    HWND list = GetDlgItem(app.window, PW_ARCHIVE_LIST);
    HWND status = GetDlgItem(app.window, PW_ARCHIVE_STATUS);
    checkEq(statusPart(app, status, 0),
            "Effects.tpa: 5 identifiers, 4 sounds, 2 collision records; " +
                grouped(readFile(archive).size()) + " bytes",
            "game layout: the status bar's counts");
    const Rows rows = listRows(app, list, pw::kColumnCount);
    checkEq(static_cast<long long>(rows.size()), 5, "game layout: a row per identifier");
    // roar and roar_far share one sound, so each names the other; that makes five identifiers on
    // four sounds.
    const struct {
        const char* name;
        const char* shared;
        const char* attenuation;
        const char* volume;
        const char* channels;
    } expected[] = {
        {"roar", "roar_far", "0.5", "-6", "1"},
        {"roar_far", "roar", "0.25", "-12", "1"},
        {"hit", "", "1", "0", "1"},
        {"scrape", "", "1", "-1.5", "1"},
        {"speech", "", "1", "0", "2"},
    };
    for (const auto& e : expected) {
        const auto* r = rowNamed(rows, e.name);
        if (!check(r != nullptr, std::string("game layout: ") + e.name + " listed")) continue;
        const std::string what = std::string("game layout: ") + e.name;
        checkEq((*r)[pw::kColShared], e.shared, what + ": shared with");
        checkEq((*r)[pw::kColAttenuation], e.attenuation, what + ": attenuation");
        checkEq((*r)[pw::kColVolume], e.volume, what + ": master volume");
        checkEq((*r)[pw::kColChannels], e.channels, what + ": channels");
    }

    // One change: speech renamed in place, as F2 and Enter do.
    int row = -1;
    // Found by name rather than position; if speech is missing, row stays -1.
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r][pw::kColName] == "speech") row = static_cast<int>(r);
    selectListRows(app, list, {row});
    SendMessageTimeoutW(app.window, WM_COMMAND, PW_ARC_RENAME, 0, SMTO_NORMAL, 60000, nullptr);
    settle(app);
    DWORD_PTR edit = 0;
    // The list's label-edit control comes back in `edit`; 0 means no edit opened.
    SendMessageTimeoutW(list, LVM_GETEDITCONTROL, 0, 0, SMTO_NORMAL, 10000, &edit);
    if (check(edit != 0, "game layout: the name opens for editing")) {
        SendMessageTimeoutA(reinterpret_cast<HWND>(edit), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>("talk"), SMTO_NORMAL, 10000, nullptr);
        SendMessageTimeoutW(reinterpret_cast<HWND>(edit), WM_KEYDOWN, VK_RETURN, 0, SMTO_NORMAL,
                            10000, nullptr);
        // Enter posts the commit, and the write follows it; a few pauses and settles let both
        // finish.
        for (int round = 0; round < 3; ++round) {
            Sleep(100);
            settle(app);
        }
    }
    check(waitIdle(app), "game layout: the rename is written");
    checkEq(statusPart(app, status, 1), "Renamed speech to talk", "game layout: renamed");

    // The command line reads the same archive, the name aside.
    const Json after = listJson(env, archive);
    if (check(before.is_object() && after.is_object(), "game layout: list --json reads both")) {
        checkEq(after["collisions"].dump(), before["collisions"].dump(),
                "game layout: list --json collision records");
        for (const char* count : {"identifiers", "sounds", "collisionRecords"})
            checkEq(after[count].dump(), before[count].dump(),
                    std::string("game layout: list --json ") + count);
        // Walks only as far as the shorter list.
        for (size_t i = 0; i < before["entries"].size() && i < after["entries"].size(); ++i) {
            Json x = before["entries"][i], y = after["entries"][i];
            // The writer lays the sounds out afresh: offsets move.
            for (Json* e : {&x, &y}) e->erase("offset");
            // Entry 4 is speech: its name and both id fields change with the rename, and
            // everything else must match.
            if (i == 4) {
                checkEq(y["name"].dump(), "\"talk\"", "game layout: list --json the new name");
                for (Json* e : {&x, &y})
                    for (const char* k : {"name", "sampleId", "id"}) e->erase(k);
            }
            checkEq(y.dump(), x.dump(), std::string("game layout: list --json ") + kNames[i]);
        }
    }
    long code = 0;
    const std::string verified =
        runProgram("\"" + env.exeDir + "packwright-cli.exe\" verify \"" + archive + "\"", code);
    checkEq(code, 0, "game layout: verify after the rename: " + verified);
    // The new id must be the one computed from "talk".
    checkKept(original, archive, 4, pw::computeSampleId("talk"));

    // Back as it was, byte for byte.
    SendMessageTimeoutW(app.window, WM_COMMAND, PW_ARC_UNDO, 0, SMTO_NORMAL, 60000, nullptr);
    check(waitIdle(app), "game layout: undo read back");
    // Undo must restore the original file exactly, not just an equivalent archive.
    check(readFile(archive) == readFile(original), "game layout: undo gives the original bytes");

    // The archive window is closed first, then the program through its main window.
    SendMessageTimeoutW(app.window, WM_COMMAND, PW_ARC_CLOSE, 0, SMTO_NORMAL, 60000, nullptr);
    app.window = mainWindow;
    checkEq(closeApp(app), 0, "game layout: exit code");
}

}  // namespace drv
