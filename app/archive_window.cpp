/*
 * Runs the archive windows: one top-level window per open archive, each owning a View that is
 * created with the window and deleted on WM_NCDESTROY. Reading, writing, extracting, verifying and
 * name scans run on a worker through the view's JobStrip, whose finish callbacks run on the window
 * thread and update the list; refuseWhileBusy lets only one such job run at a time. Each edit
 * changes a copy of the Archive model and hands it to commit. commit keeps the current file as a
 * pending copy, writes on the worker, and in finishEdit turns that copy into the undo copy and
 * reads the file back, so the list shows what was written. The list is a virtual list view fed
 * from View::rows through View::order, and selecting a single row decodes its sound for the wave
 * strip and for playback.
 */
#include "archive_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "add_dialog.h"
#include "archive_rows.h"
#include "archive_writer.h"
#include "build_info.h"
#include "caption_dialog.h"
#include "caption_text.h"
#include "convert.h"
#include "dialogs.h"
#include "file_io.h"
#include "floats_dialog.h"
#include "job_strip.h"
#include "manifest.h"
#include "names_dialog.h"
#include "paths.h"
#include "placeholder.h"
#include "platform.h"
#include "resource_ids.h"
#include "sample_names.h"
#include "sound_decode.h"
#include "sound_player.h"
#include "tpa_build.h"
#include "tpa_verify.h"
#include "verify_dialog.h"
#include "wav_writer.h"
#include "wave_strip.h"
#include "wide_text.h"

namespace pw {

namespace {
// The empty wide literal placed before the macro's literal makes the concatenated string wide.
constexpr wchar_t kClassName[] = L"" PW_ARCHIVE_CLASS;
constexpr wchar_t kBoxCaption[] = L"Packwright";
constexpr wchar_t kErrorCaption[] = L"Packwright - Error";
// Posted to itself: a rename typed into the list is applied once the list
// has finished its own editing.
constexpr UINT kApplyRename = WM_APP + 1;
// Moves the cursor of a sound playing.
constexpr UINT_PTR kPlayTimer = 1;
// The value soundIdentifier holds while no sound is decoded.
constexpr size_t kNoSound = SIZE_MAX;

// The menu bar and its keys, as data: one row a command.
const wchar_t* const kMenus[] = {L"&Archive", L"&Edit", L"&Help"};
// Any index past kMenus's three entries. buildMenuBar matches menu indexes only, so a command
// carrying it gets a key but no menu item.
constexpr size_t kNoMenu = 99;  // a second key for a command
// One table drives both the menu bar and the accelerator table, so each command's label and key
// stay together.
struct ArchiveCommand {
    size_t menu;  // into kMenus, or kNoMenu
    WORD id;
    const wchar_t* item;
    BYTE keyFlags;  // 0: no key
    WORD key;
};
// Within each menu, items appear in the order of this table.
constexpr ArchiveCommand kCommands[] = {
    {0, PW_ARC_OPEN, L"&Open archive\u2026\tCtrl+O", FVIRTKEY | FCONTROL, 'O'},
    {0, PW_ARC_NEW, L"&New archive\u2026", 0, 0},
    {0, PW_ARC_PLAY, L"&Play or stop\tSpace", FVIRTKEY, VK_SPACE},
    {kNoMenu, PW_ARC_PLAY_FROM_START, nullptr, FVIRTKEY, VK_RETURN},
    {0, PW_ARC_EXTRACT, L"E&xtract\u2026\tCtrl+E", FVIRTKEY | FCONTROL, 'E'},
    {0, PW_ARC_VERIFY, L"&Verify\u2026", 0, 0},
    {0, PW_ARC_RECOVER_NAMES, L"Recover na&mes from level files\u2026", 0, 0},
    {0, PW_ARC_RELOAD, L"&Reload\tF5", FVIRTKEY, VK_F5},
    {0, PW_ARC_CLOSE, L"&Close", 0, 0},
    {kNoMenu, PW_ARC_CANCEL, nullptr, FVIRTKEY, VK_ESCAPE},
    {1, PW_ARC_UNDO, L"&Undo\tCtrl+Z", FVIRTKEY | FCONTROL, 'Z'},
    {1, PW_ARC_ADD, L"A&dd sounds\u2026\tIns", FVIRTKEY, VK_INSERT},
    // The key of the add dialog's former second entry: the one dialog now.
    {kNoMenu, PW_ARC_ADD_WITH_OPTIONS, nullptr, FVIRTKEY | FCONTROL, VK_INSERT},
    {1, PW_ARC_REPLACE, L"Re&place sound\u2026\tCtrl+R", FVIRTKEY | FCONTROL, 'R'},
    {1, PW_ARC_REMOVE, L"&Remove\tDel", FVIRTKEY, VK_DELETE},
    {1, PW_ARC_RENAME, L"Re&name\tF2", FVIRTKEY, VK_F2},
    {1, PW_ARC_SET_FLOATS, L"&Attenuation and master volume\u2026", 0, 0},
    {1, PW_ARC_CAPTIONS, L"Edit &captions\u2026\tCtrl+T", FVIRTKEY | FCONTROL, 'T'},
    {1, PW_ARC_SELECT_ALL, L"Select &all\tCtrl+A", FVIRTKEY | FCONTROL, 'A'},
    {2, PW_ARC_ABOUT, L"&About Packwright", 0, 0},
};

// The previous archive (and listing), kept under these names beside it.
constexpr wchar_t kUndoSuffix[] = L".undo~";
// Made before each write. It becomes the .undo~ copy only once the write has replaced the file, so
// an edit that fails leaves the last undo copy as it was.
constexpr wchar_t kPendingSuffix[] = L".undo-new~";

// Created by openArchiveWindow, reached through GWLP_USERDATA and deleted on WM_NCDESTROY. Job
// callbacks hold a raw View pointer to it.
struct View {
    HWND window = nullptr, list = nullptr, status = nullptr;
    HWND wave = nullptr, spoken = nullptr;
    std::string path;
    std::string placeholderPath;
    Archive archive;
    std::optional<std::string> listing;  // the listing beside it, when there is one
    bool writable = false;
    std::vector<ArchiveRow> rows;
    std::vector<size_t> order;  // list position -> row
    // -1 means unsorted. The column is kept across reloads, so applyLoaded sorts fresh rows the
    // same way.
    int sortColumn = -1;
    bool descending = false;
    // Set only after a write has replaced the file and the undo copies were promoted;
    // undoHasListing records whether the listing was given one too.
    bool canUndo = false;
    bool undoHasListing = false;
    std::wstring lastChange;  // what Undo takes back
    // Filled when label editing ends and read by applyRename once kApplyRename arrives.
    size_t renaming = 0;      // the identifier of a rename being applied
    std::wstring renamedTo;
    // The selected sound, decoded for the strip and for playing.
    size_t soundIdentifier = kNoSound;
    // Empty when the selected sound could not be decoded; soundWhy then holds the reason.
    std::optional<DecodedSound> sound;
    std::wstring soundWhy;  // why it cannot be played
    StripContent strip;
    SoundPlayer player;
    // Whether the play timer runs, so stopPlaying kills the timer only when one was set.
    bool ticking = false;
    // Last, so that it goes first: it waits for the work it runs.
    JobStrip jobs;
};

// Every live archive window: added on WM_CREATE, removed on WM_DESTROY. translateArchiveKeys uses
// it to decide which messages get this window's keys.
std::vector<HWND>& openWindows() {
    static std::vector<HWND> windows;
    return windows;
}

View* viewOf(HWND window) {
    return reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Converts a size given at 96 dpi to the screen's dpi: at 144 dpi, 960 becomes 1440. Without a
// device context it assumes 96, which leaves the value unchanged.
int scaled(HWND window, int pixels) {
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(window, dc);
    return MulDiv(pixels, dpi, 96);
}

void errorBox(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Part 1 of the status bar carries messages; part 0 carries the archive summary that showArchive
// sets.
void setMessage(View& v, const std::wstring& text) {
    SendMessageW(v.status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

// Each note becomes "; note", so the result can be appended straight after a done message.
std::wstring notesText(const EditNotes& notes) {
    std::wstring out;
    for (const std::string& line : notes.lines) out += L"; " + wideOfUtf8(line);
    return out;
}

// Any attributes count, so a directory of that name also counts as existing.
bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An archive read with its listing and its rows, on the worker.
struct Loaded {
    std::string why;  // why it cannot be shown; empty once read
    Archive archive;
    std::optional<std::string> listing;  // the listing beside it, when there is one
    bool writable = false;
    std::vector<ArchiveRow> rows;
};

// Runs on the worker. It opens the file, reads the index, names the identifiers from the companion
// listing and builds the rows. A failure sets why and leaves the rest empty; a cancel during the
// row build leaves rows empty with why still empty.
Loaded readArchiveFile(const std::string& path, const JobControl& control) {
    Loaded out;
    FileSource src;
    if (Status s = src.open(path); !s.ok()) {
        out.why = s.why;
        return out;
    }
    ArchiveRead read = readArchive(src);
    // The reason given is the first problem that breaks the index, when there is one.
    if (!read.usable()) {
        out.why = path + " is not an archive the game can read";
        for (const Problem& p : read.problems)
            if (p.breaksIndex) {
                out.why += ": " + p.message;
                break;
            }
        return out;
    }
    // A sound past the end of the file can be looked at, not written back.
    out.writable = std::none_of(read.problems.begin(), read.problems.end(),
                                [](const Problem& p) { return !p.note; });
    const std::string listing = companionListingPath(path);
    std::string text;
    // The listing path is remembered whenever that file exists, even when reading it fails and
    // names then come from ids alone.
    if (fileExists(wideOfPath(listing))) {
        out.listing = listing;
        text = readSmallFile(listing, kMaxListingBytes).value;  // empty when unreadable
    }
    nameIdentifiers(read.archive, text);
    out.archive = std::move(read.archive);
    out.rows = archiveRows(out.archive, src, control.progress, control.cancel);
    return out;
}

void applyLoaded(View& v, Loaded&& l) {
    v.archive = std::move(l.archive);
    v.listing = std::move(l.listing);
    v.writable = l.writable;
    v.rows = std::move(l.rows);
    // order is reset to identity and sorted again by the view's current column, so a reload keeps
    // the chosen sort.
    v.order.resize(v.rows.size());
    for (size_t i = 0; i < v.order.size(); ++i) v.order[i] = i;
    sortRows(v.order, v.rows, v.sortColumn, v.descending);
}

void forgetSound(View& v);

void showArchive(View& v) {
    // Identifiers may differ after a read, so the decoded sound and the selection are dropped
    // first.
    forgetSound(v);
    ListView_SetItemState(v.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Only a count is set: the virtual list asks for each cell's text through LVN_GETDISPINFOW.
    ListView_SetItemCountEx(v.list, static_cast<int>(v.rows.size()), 0);
    InvalidateRect(v.list, nullptr, TRUE);
    const std::wstring summary = archiveSummary(v.path, v.archive);
    SendMessageW(v.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(summary.c_str()));
    const std::wstring title = wideOfPath(fileNameOf(v.path)) + L" - Packwright";
    SetWindowTextW(v.window, title.c_str());
}

void clearArchive(View& v) {
    // Used when a read fails, so the window never shows rows of a model it no longer holds.
    v.archive = Archive{};
    v.rows.clear();
    v.order.clear();
    v.writable = false;
    showArchive(v);
}

// Shows what was read, or empties the list and says why in a box.
bool showLoaded(View& v, Loaded&& l) {
    // A non-empty why means nothing usable was read.
    if (!l.why.empty()) {
        clearArchive(v);
        errorBox(v.window, wideOfUtf8(l.why));
        return false;
    }
    applyLoaded(v, std::move(l));
    showArchive(v);
    return true;
}

enum class ReadOutcome { Read, Failed, Cancelled };
using AfterRead = std::function<void(View& v, ReadOutcome outcome, const std::string& why)>;

// Reads the file (again) on the worker, then shows it and runs `then`. A
// cancelled read leaves the window as it was; a failed one is `then`'s to tell.
void startRead(View& v, bool cancellable, AfterRead then) {
    // Shared by both lambdas: the worker fills it and the finish callback, on the window thread,
    // consumes it.
    auto loaded = std::make_shared<Loaded>();
    // The finish callback runs later on the window thread, so it reaches the view through this
    // pointer.
    View* view = &v;
    const std::string path = v.path;
    const bool started = v.jobs.start(
        L"Reading " + wideOfPath(fileNameOf(path)) + L"\u2026",
        [loaded, path](const JobControl& c) { *loaded = readArchiveFile(path, c); },
        [view, loaded, then, cancellable](bool cancelled) {
            View& v = *view;
            // Only a read started as cancellable reports Cancelled; otherwise a cancel goes on to
            // show whatever was loaded.
            if (cancelled && cancellable) {
                then(v, ReadOutcome::Cancelled, {});
                return;
            }
            // A failed read empties the list before then runs, so no stale rows remain.
            if (!loaded->why.empty()) {
                clearArchive(v);
                then(v, ReadOutcome::Failed, loaded->why);
                return;
            }
            applyLoaded(v, std::move(*loaded));
            showArchive(v);
            then(v, ReadOutcome::Read, {});
        },
        cancellable);
    // When the strip cannot start the job, then is never called.
    if (!started)
        errorBox(v.window, L"No thread could be had to read " + wideOfPath(v.path) + L".");
}

// Reads the file again after a change, and says `done` once shown.
void reload(View& v, const std::wstring& done, bool cancellable) {
    setMessage(v, L"Reading\u2026");
    // Each outcome sets its own status message. A failure also explains itself in a box; startRead
    // has already cleared the list.
    startRead(v, cancellable, [done](View& v, ReadOutcome outcome, const std::string& why) {
        if (outcome == ReadOutcome::Read) setMessage(v, done);
        if (outcome == ReadOutcome::Cancelled)
            setMessage(v, L"Reading cancelled; the list is as it was.");
        if (outcome == ReadOutcome::Failed) {
            setMessage(v, L"");
            errorBox(v.window, wideOfUtf8(why));
        }
    });
}

// The identifiers of the selected rows, in list order.
std::vector<size_t> selectedIdentifiers(const View& v) {
    std::vector<size_t> out;
    // Walks the selected list positions and maps each through order to its row; a position past
    // order is skipped.
    for (int at = ListView_GetNextItem(v.list, -1, LVNI_SELECTED); at >= 0;
         at = ListView_GetNextItem(v.list, at, LVNI_SELECTED))
        if (static_cast<size_t>(at) < v.order.size())
            out.push_back(v.rows[v.order[static_cast<size_t>(at)]].identifier);
    return out;
}

std::wstring nameOf(const View& v, size_t identifier) {
    return wideOfUtf8(v.archive.nameOf(identifier));
}

// Run as the window goes: the undo copies beside the archive and the listing are deleted, so Undo
// ends with the window.
void dropUndo(View& v) {
    const std::wstring archive = wideOfPath(v.path);
    DeleteFileW((archive + kUndoSuffix).c_str());
    if (v.listing) DeleteFileW((wideOfPath(*v.listing) + kUndoSuffix).c_str());
    v.canUndo = false;
}

// A second name for the file as it is now: a hard link costs nothing, and
// the writer's rename over the archive leaves this one the old bytes.
bool keepPrevious(const std::wstring& path) {
    // A leftover pending file is removed first, as CreateHardLinkW fails on a name that exists.
    const std::wstring pending = path + kPendingSuffix;
    DeleteFileW(pending.c_str());
    // Where no hard link can be made a full copy is tried. false means neither worked, so no copy
    // exists.
    return CreateHardLinkW(pending.c_str(), path.c_str(), nullptr) ||
           CopyFileW(path.c_str(), pending.c_str(), FALSE);
}

void promotePending(const std::wstring& path) {
    // MOVEFILE_REPLACE_EXISTING overwrites the earlier undo copy, so only one edit can be undone.
    MoveFileExW((path + kPendingSuffix).c_str(), (path + kUndoSuffix).c_str(),
                MOVEFILE_REPLACE_EXISTING);
}

// Files made for one edit, deleted when it is over.
struct Scratch {
    // The temporary files of one edit. The destructor deletes them when the job's last shared_ptr
    // goes, whether the edit was written, refused or cancelled; copying is deleted so that no path
    // is deleted twice.
    std::vector<std::string> paths;
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        for (const std::string& p : paths) DeleteFileW(wideOfPath(p).c_str());
    }
};

struct EditJob;
// Work an edit does on the worker before it is written, such as making
// WAV files game-ready: the text of the box that says why the edit cannot be
// made, or "" to write it.
using PrepareEdit = std::function<std::wstring(EditJob& job, const JobControl& control)>;

// An edit being written on the worker; it owns what the writer reads.
struct EditJob {
    // The model's copy that the edit changes; prepare may change it further on the worker.
    Archive edited;
    ArchiveTarget target;
    std::wstring done;
    EditNotes notes;
    Scratch scratch;
    bool hasListing = false;
    PrepareEdit prepare;
    // prepare's reason for refusing. wrote is set only once writing begins, so finishEdit can tell
    // a refusal or a cancel during prepare from a failed write.
    std::wstring refused;
    bool wrote = false;
    WriteResult result;
    Loaded loaded;  // the file read back once written
};

void runEdit(EditJob& job, const JobControl& c) {
    // prepare runs first; a refusal or a cancel then returns with wrote still false.
    if (job.prepare) {
        job.refused = job.prepare(job, c);
        if (!job.refused.empty() || c.cancelled()) return;
    }
    job.wrote = true;
    job.result = writeArchive(job.edited, job.target, c.progress, {}, c.cancel);
    // Once the new file is in place the read back is not cancelled: the list
    // must show what the file now holds.
    if (job.result.status.ok() || job.result.archiveReplaced)
        job.loaded = readArchiveFile(job.target.path, JobControl{});
}

void finishEdit(View& v, EditJob& job);

// The edit's last step, as the command line's: the model written over the
// archive (and the listing), the previous file kept for Undo, the list read
// back from the new file once written (finishEdit).
bool commit(View& v, Archive edited, const std::wstring& done, const EditNotes& notes,
            PrepareEdit prepare = {}) {
    // false means the edit never started. true only means the job started; its outcome arrives in
    // finishEdit.
    const std::wstring archive = wideOfPath(v.path);
    const std::optional<std::wstring> listing =
        v.listing ? std::optional(wideOfPath(*v.listing)) : std::nullopt;
    // Removes the pending copies made before a failure, so none is left for a later keepPrevious
    // to find.
    auto dropPending = [&] {
        DeleteFileW((archive + kPendingSuffix).c_str());
        if (listing) DeleteFileW((*listing + kPendingSuffix).c_str());
    };
    // Both copies must exist before writing. If the listing's cannot be made, the archive's
    // pending copy is deleted as well.
    if (!keepPrevious(archive) || (listing && !keepPrevious(*listing))) {
        dropPending();
        errorBox(v.window, wideOfPath(v.path) +
                               L" is unchanged: no copy of it could be kept for Undo beside it.");
        return false;
    }
    auto job = std::make_shared<EditJob>();
    job->edited = std::move(edited);
    job->target.path = v.path;
    job->target.listingPath = v.listing;
    job->target.sourcePath = v.path;
    job->done = done;
    job->notes = notes;
    job->hasListing = listing.has_value();
    job->prepare = std::move(prepare);
    setMessage(v, L"Writing\u2026");
    View* view = &v;
    // The job owns its model copy and scratch files; the finish callback gets the view by pointer.
    if (!v.jobs.start(
            L"Writing " + wideOfPath(fileNameOf(v.path)) + L"\u2026",
            [job](const JobControl& c) { runEdit(*job, c); },
            [view, job](bool) { finishEdit(*view, *job); })) {
        dropPending();
        setMessage(v, L"");
        errorBox(v.window, wideOfPath(v.path) + L" is unchanged: no thread to write it on.");
        return false;
    }
    return true;
}

void finishEdit(View& v, EditJob& job) {
    // Runs on the window thread. The pending copies become undo copies only when the file was
    // actually replaced; otherwise they are deleted and the message names the cause: prepare's
    // refusal, a cancel, or the write's error.
    const std::wstring archive = wideOfPath(v.path);
    const std::optional<std::wstring> listing =
        job.hasListing ? std::optional(wideOfPath(*job.target.listingPath)) : std::nullopt;
    const WriteResult& r = job.result;
    if (!job.wrote || (!r.status.ok() && !r.archiveReplaced)) {
        DeleteFileW((archive + kPendingSuffix).c_str());
        if (listing) DeleteFileW((*listing + kPendingSuffix).c_str());
        setMessage(v, L"");
        if (!job.refused.empty())
            errorBox(v.window, job.refused);
        else if (!job.wrote || r.status.code == kCancelledCode)
            setMessage(v, L"Cancelled; " + archive + L" is unchanged.");
        else
            errorBox(v.window, archive + L" is unchanged: " + wideOfUtf8(r.status.why));
        return;
    }
    promotePending(archive);
    if (listing) promotePending(*listing);
    v.canUndo = true;
    v.undoHasListing = listing.has_value();
    v.lastChange = job.done;
    // A replaced file whose write still reported an error: the change is in place and can be
    // undone, but the error is shown.
    if (!r.status.ok()) errorBox(v.window, archive + L": " + wideOfUtf8(r.status.why));
    // The read back came from runEdit. If it failed, showLoaded clears the list and shows the
    // error instead of the done message.
    if (showLoaded(v, std::move(job.loaded))) setMessage(v, job.done + notesText(job.notes));
}

// Beside the strip: every caption line with its time while the sound is
// still, the line being spoken while it plays.
void showSpoken(View& v, int line) {
    std::wstring text;
    // A line index shows that line alone. -1 with a decoded sound not playing (cursor below zero)
    // lists every line with its times; -1 while playing leaves the box blank.
    if (line >= 0) {
        text =
            L"Line " + std::to_wstring(line + 1) + L": " + v.strip.texts[static_cast<size_t>(line)];
    } else if (v.sound && v.strip.cursor < 0) {
        auto tenths = [](double seconds) {
            // Rounds to tenths and then splits: 2.46 s becomes 25, shown as "2.5".
            const long t = std::lround(seconds * 10);
            return std::to_wstring(t / 10) + L"." + std::to_wstring(t % 10);
        };
        for (size_t i = 0; i < v.strip.lines.size(); ++i)
            text += std::to_wstring(i + 1) + L"  " + tenths(v.strip.lines[i].first) + L"-" +
                    tenths(v.strip.lines[i].second) + L" s  " + v.strip.texts[i] + L"\r\n";
        // A decoded sound with no caption lines says so instead of leaving the box blank.
        if (v.strip.lines.empty()) text = L"No caption.";
    }
    SetWindowTextW(v.spoken, text.c_str());
}

void redrawStrip(View& v) {
    if (v.wave) InvalidateRect(v.wave, nullptr, FALSE);
}

void stopPlaying(View& v) {
    v.player.stop();
    if (v.ticking) KillTimer(v.window, kPlayTimer);
    v.ticking = false;
    // A cursor of -1 is what makes showSpoken list every line again.
    v.strip.cursor = -1;
    redrawStrip(v);
    showSpoken(v, -1);
}

void forgetSound(View& v) {
    stopPlaying(v);
    // Back to kNoSound, so loadSound decodes afresh even for the same identifier.
    v.soundIdentifier = kNoSound;
    v.sound.reset();
    v.strip = StripContent{};
    v.strip.note = L"Select a sound to see it; Space plays it.";
    redrawStrip(v);
    showSpoken(v, -1);
}

// Decodes identifier `i`'s sound as the game plays it: by the index's copy
// of its header.
void loadSound(View& v, size_t i) {
    // Already decoded: selecting the same row again keeps the strip and the player as they are.
    if (v.soundIdentifier == i) return;
    forgetSound(v);
    v.soundIdentifier = i;
    const Identifier& id = v.archive.ids[i];
    const ArchiveSound& at = v.archive.sounds[id.sound];
    FileSource src;
    // This failure stands for sounds whose origin is not the archive file, which have no bytes in
    // it to decode.
    Result<DecodedSound> d = Result<DecodedSound>::failure("it is not in the file yet");
    if (at.origin == SoundOrigin::Archive) {
        if (Status s = src.open(v.path); !s.ok())
            d = Result<DecodedSound>::failure(s.why);
        else {
            SliceSource slice(src, at.offset, at.size);
            // Decoded with the identifier's header copy, through a slice limited to the sound's
            // bytes.
            d = decodeCauSound(id.header, slice);
        }
    }
    if (!d.ok()) {
        v.soundWhy = wideOfUtf8(d.status.why);
        v.strip.note = nameOf(v, i) + L" cannot be played: " + v.soundWhy;
    } else {
        // The strip is built before d.value is moved into v.sound, since the move would leave it
        // empty.
        v.strip = stripContent(d.value);
        v.sound = std::move(d.value);
    }
    redrawStrip(v);
    showSpoken(v, -1);
}

void onSelectionChanged(View& v) {
    // Only a single selection decodes a sound; none or several drop any decoded one.
    if (ListView_GetSelectedCount(v.list) != 1) {
        if (v.soundIdentifier != kNoSound) forgetSound(v);
        return;
    }
    const std::vector<size_t> chosen = selectedIdentifiers(v);
    if (!chosen.empty()) loadSound(v, chosen.front());
}

// Space plays the selected sound and stops it again; Enter and a
// double-click play it from the start.
void onPlay(View& v, bool toggle) {
    // Space while playing stops. Enter and a double-click pass toggle false, so they always start
    // again.
    if (toggle && v.ticking) {
        stopPlaying(v);
        setMessage(v, L"Stopped.");
        return;
    }
    const std::vector<size_t> chosen = selectedIdentifiers(v);
    if (chosen.empty()) {
        setMessage(v, L"Select a sound to play first.");
        return;
    }
    loadSound(v, chosen.front());
    // Stops a sound already playing, so playback starts from zero.
    stopPlaying(v);
    if (!v.sound) {
        setMessage(v, nameOf(v, chosen.front()) + L" cannot be played: " + v.soundWhy);
        return;
    }
    if (std::wstring why = v.player.play(*v.sound); !why.empty()) {
        setMessage(v, why);
        return;
    }
    // A 40 ms timer moves the cursor and the spoken line. If SetTimer fails, the sound plays but
    // the strip does not follow it.
    v.ticking = SetTimer(v.window, kPlayTimer, 40, nullptr) != 0;
    setMessage(v, L"Playing " + nameOf(v, chosen.front()) + L"; Space stops it.");
}

void onPlayTick(View& v) {
    // The tick that finds the player stopped ends playback and the timer.
    if (!v.player.playing()) {
        stopPlaying(v);
        setMessage(v, L"Played " + nameOf(v, v.soundIdentifier) + L".");
        return;
    }
    v.strip.cursor = v.player.seconds();
    redrawStrip(v);
    showSpoken(v, spokenLine(v.strip, v.strip.cursor));
}

// Returns true when it refused, so callers write if (refuseReadOnly(v)) return.
bool refuseReadOnly(View& v) {
    if (v.writable) return false;
    errorBox(v.window, wideOfPath(v.path) +
                           L" has problems that keep it from being written back (packwright-cli "
                           L"verify lists them); it can be looked at but not changed.");
    return true;
}

void onRemove(View& v) {
    const std::vector<size_t> chosen = selectedIdentifiers(v);
    if (chosen.empty()) {
        setMessage(v, L"Select the sounds to remove first.");
        return;
    }
    if (refuseReadOnly(v)) return;
    std::wstring names;
    // At most ten names are listed: with 14 chosen, ten are named and "and 4 more" follows.
    for (size_t k = 0; k < chosen.size() && k < 10; ++k) names += L"\n    " + nameOf(v, chosen[k]);
    if (chosen.size() > 10) names += L"\n    and " + std::to_wstring(chosen.size() - 10) + L" more";
    const std::wstring question =
        L"Remove " +
        (chosen.size() == 1 ? std::wstring(L"this sound")
                            : std::to_wstring(chosen.size()) + L" sounds") +
        L" from " + wideOfPath(fileNameOf(v.path)) + L"?\n" + names +
        L"\n\nA level that asks for a removed sound gets the placeholder. Undo (Ctrl+Z) puts the "
        L"archive back as it was.";
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter removes nothing.
    if (MessageBoxW(v.window, question.c_str(), kBoxCaption,
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Every removal goes into one copy of the model; the first failure abandons the copy and
    // nothing is written.
    Archive edited = v.archive;
    EditNotes notes;
    std::wstring done = L"Removed";
    for (size_t k = 0; k < chosen.size(); ++k) {
        const size_t i = chosen[k];
        if (Status s = removeId(edited, v.archive.ids[i].id, false, notes); !s.ok()) {
            errorBox(v.window,
                     wideOfUtf8(s.why) + L".\n\n" + wideOfPath(v.path) + L" is unchanged.");
            return;
        }
        done += (k ? L", " : L" ") + nameOf(v, i);
    }
    commit(v, edited, done, notes);
}

void onRename(View& v) {
    const int at = ListView_GetNextItem(v.list, -1, LVNI_FOCUSED);
    const int first = ListView_GetNextItem(v.list, -1, LVNI_SELECTED);
    // The focused row is used when it is also selected, otherwise the first selected row.
    const int row = at >= 0 && ListView_GetItemState(v.list, at, LVIS_SELECTED) ? at : first;
    if (row < 0) {
        setMessage(v, L"Select the sound to rename first.");
        return;
    }
    SetFocus(v.list);
    // The edit ends in LVN_ENDLABELEDITW, which posts kApplyRename.
    ListView_EditLabel(v.list, row);
}

void applyRename(View& v) {
    if (refuseReadOnly(v)) return;
    const size_t i = v.renaming;
    // renaming is checked against the current ids, which may have changed since the edit began.
    if (i >= v.archive.ids.size()) return;
    const std::string typed = utf8OfWide(v.renamedTo);
    const std::string to = sampleNameOfArgument(typed);
    // A name that comes out the same as the current one writes nothing.
    if (to == v.archive.nameOf(i)) return;
    Archive edited = v.archive;
    EditNotes notes;
    if (Status s = renameId(edited, v.archive.ids[i].id, to, notes); !s.ok()) {
        errorBox(v.window, wideOfUtf8(s.why) + L".\n\n" + wideOfPath(v.path) + L" is unchanged.");
        return;
    }
    commit(v, edited, L"Renamed " + nameOf(v, i) + L" to " + wideOfUtf8(to), notes);
}

void onUndo(View& v) {
    if (!v.canUndo) {
        setMessage(v, L"Nothing to undo.");
        return;
    }
    const std::wstring archive = wideOfPath(v.path);
    // Moves the undo copy back over the archive. A failed move leaves canUndo set and the undo
    // copy in place.
    if (!MoveFileExW((archive + kUndoSuffix).c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        errorBox(v.window, archive + L" could not be put back from " + archive + kUndoSuffix +
                               L"; that file still holds the archive as it was.");
        return;
    }
    if (v.undoHasListing && v.listing) {
        const std::wstring listing = wideOfPath(*v.listing);
        MoveFileExW((listing + kUndoSuffix).c_str(), listing.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // Undo goes one level only, so after it there is nothing more to take back.
    v.canUndo = false;
    // The file is back as it was: the list must follow it, so no cancel.
    reload(v, L"Undone: " + v.lastChange, false);
}

// Why a WAV was not made into a sound, as the command line says it.
std::wstring notConvertedText(const std::string& file, const ConvertResult& r) {
    const pw::Refusal& no = r.refusal;
    // The first reason available: a failed status, then the refusal with its remedy when it has
    // one, else a general line.
    std::string why = !r.status.ok() ? r.status.why
                      : no.refused() ? no.text() + (no.remedy.empty() ? "" : "; " + no.remedy)
                                     : "not a WAV file the game can play";
    return wideOfPath(file) + L": " + wideOfUtf8(why);
}

// Adds `files` (CAU files as they are, WAV files made game-ready by the
// command line's rules and `choice`), or with `replacing` puts the one file in
// place of that identifier's sound. All or nothing: the first file refused
// stops it.
void addFiles(View& v, const std::vector<std::string>& files, std::optional<size_t> replacing,
              const AddChoice& choice) {
    // The caption is prepared once on the window thread before any job starts, so a caption fault
    // stops the add before any copy is made or anything is written.
    if (files.empty() || refuseReadOnly(v)) return;
    // The caption folded as --ascii folds it; one it cannot fold is named.
    std::string caption;
    if (!choice.caption.empty()) {
        CaptionPrepared prepared = prepareCaption(choice.caption, true);
        if (prepared.fault) {
            const CaptionFault& f = *prepared.fault;
            errorBox(v.window, L"Caption line " + std::to_wstring(f.line) + L", character " +
                                   std::to_wstring(f.column) + L": " + wideOfUtf8(f.why) +
                                   L".\n\n" + wideOfPath(v.path) + L" is unchanged.");
            return;
        }
        caption = std::move(prepared.text);
    }
    // Every file's extension is checked first, so one wrong file refuses the whole add.
    for (const std::string& file : files) {
        const std::string fileName = fileNameOf(file);
        if (!endsWithNoCase(fileName, ".wav") && !endsWithNoCase(fileName, ".cau")) {
            errorBox(v.window, wideOfPath(file) +
                                   L": only CAU files (NAME.cau) and WAV files (NAME.wav) are "
                                   L"sounds.\n\n" +
                                   wideOfPath(v.path) + L" is unchanged.");
            return;
        }
    }
    // The replaced identifier's name, taken now while v.archive is current; the worker uses it as
    // the new sound's name.
    const std::optional<std::string> replacedName =
        replacing ? std::optional(v.archive.nameOf(*replacing)) : std::nullopt;
    // Converting WAV files takes time: it is the job's first part, on the worker.
    PrepareEdit convert = [files, replacedName, choice, caption, path = v.path](
                              EditJob& job, const JobControl& c) -> std::wstring {
        const std::wstring unchanged = L"\n\n" + wideOfPath(path) + L" is unchanged.";
        // done is rebuilt from the files actually added, since commit was given an empty one.
        job.done.clear();
        for (size_t k = 0; k < files.size(); ++k) {
            // A cancel returns no reason; runEdit then sees the cancel and writes nothing.
            if (c.cancelled()) return {};
            if (c.progress) c.progress(k, files.size());
            const std::string& file = files[k];
            const std::string fileName = fileNameOf(file);
            const bool wav = endsWithNoCase(fileName, ".wav");
            // The file name less its four-character extension: "Roar.wav" gives "Roar". A replace
            // keeps the old name instead.
            const std::string name =
                replacedName ? *replacedName : fileName.substr(0, fileName.size() - 4);
            std::string source = file;
            if (wav) {
                // Each WAV is converted into a temporary file beside the archive, registered in
                // scratch so it is deleted with the job.
                source = temporaryPathBeside(path);
                job.scratch.paths.push_back(source);
                ConvertOptions options;
                options.unplayable = Unplayable::MakeReady;
                options.adpcm = choice.adpcm;
                options.mono = choice.mono;
                ConvertResult r = convertWavToCau(file, source, caption, options);
                // The first WAV that is not converted stops the job with its reason, and edited is
                // never written.
                if (!r.written()) return notConvertedText(file, r) + unchanged;
                // Changes the conversion made are reported as notes after the done message.
                if (!r.changes.empty()) job.notes.lines.push_back(fileName + ": " + r.changes);
            } else if (!caption.empty()) {
                job.notes.lines.push_back(fileName + ": a CAU file keeps its own caption");
            }
            AddRequest request;
            request.path = source;
            request.label = file;
            request.name = name;
            request.replace = replacedName.has_value();
            request.attenuation = choice.attenuation;
            request.volume = choice.volume;
            // Any addSound failure stops the whole job, so no partial add is written.
            if (Status s = addSound(job.edited, request, job.notes); !s.ok())
                return wideOfUtf8(s.why) + L"." + unchanged;
            job.done += (job.done.empty() ? L"" : L", ") +
                        std::wstring(replacedName ? L"Replaced " : L"Added ") + wideOfUtf8(name);
        }
        return {};
    };
    // Starts from the current model; all the work happens in convert on the worker.
    commit(v, v.archive, L"", EditNotes{}, std::move(convert));
}

// The add dialog for `files`, listing them with the options; its Add (or
// Replace) is the one confirmation.
void askAndAdd(View& v, const std::vector<std::string>& files, std::optional<size_t> replacing) {
    if (files.empty() || refuseReadOnly(v)) return;
    std::vector<std::wstring> names;
    for (const std::string& f : files) names.push_back(wideOfPath(fileNameOf(f)));
    const std::wstring archive = wideOfPath(fileNameOf(v.path));
    // For example "Add 3 sounds to sounds.tpa", or "Replace roar in sounds.tpa" when replacing.
    const std::wstring title =
        replacing
            ? L"Replace " + nameOf(v, *replacing) + L" in " + archive
            : L"Add " +
                  (files.size() == 1 ? names[0] : std::to_wstring(files.size()) + L" sounds") +
                  L" to " + archive;
    if (std::optional<AddChoice> choice =
            askAddOptions(v.window, title, names, replacing.has_value()))
        addFiles(v, files, replacing, *choice);
}

std::optional<size_t> singleSelection(View& v, const wchar_t* what) {
    const std::vector<size_t> chosen = selectedIdentifiers(v);
    // Exactly one selected row; otherwise a status message names the action.
    if (chosen.size() == 1) return chosen.front();
    setMessage(v, std::wstring(L"Select the one sound to ") + what + L" first.");
    return std::nullopt;
}

void onReplace(View& v) {
    if (std::optional<size_t> i = singleSelection(v, L"replace"))
        if (std::optional<std::string> file = openSoundFileDialog(v.window))
            askAndAdd(v, {*file}, *i);
}

// Files dropped from Explorer: one on a row replaces that sound, others are
// added under their own names. Either way the add dialog asks once.
void onDrop(View& v, HDROP drop) {
    std::vector<std::string> files;
    // An index of 0xFFFFFFFF asks for the number of files dropped.
    const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT k = 0; k < n; ++k) {
        // The first call gives the length without the terminator, so the buffer takes one more;
        // resize then trims it to the characters copied.
        std::wstring name(DragQueryFileW(drop, k, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, k, name.data(), static_cast<UINT>(name.size())));
        files.push_back(pathOfWide(name));
    }
    POINT at = {};
    DragQueryPoint(drop, &at);
    // The drop handle is freed once the names and point are read, before any dialog opens.
    DragFinish(drop);
    if (files.empty()) return;
    // The drop point comes in the window's client coordinates and is converted to the list's for
    // the hit test.
    MapWindowPoints(v.window, v.list, &at, 1);
    LVHITTESTINFO hit = {};
    hit.pt = at;
    const int row = ListView_HitTest(v.list, &hit);
    std::optional<size_t> replacing;
    // Only a single file dropped on a row replaces; several files, or one dropped where no row is,
    // are added.
    if (row >= 0 && static_cast<size_t>(row) < v.order.size() && files.size() == 1)
        replacing = v.rows[v.order[static_cast<size_t>(row)]].identifier;
    askAndAdd(v, files, replacing);
}

// The selection, or with none selected every sound once (by its first
// identifier), as CAU or WAV files: one sound at the path chosen, several
// into its folder under their names. A name no file can take, or one taken
// already, is written under the id's name; files there are kept.

// The manifest of a whole archive extracted, by which pack makes it again;
// a manifest there already is kept. What became of it, for the status line.
std::wstring writeExtractManifest(const Archive& archive, const std::string& archivePath,
                                  const std::string& dir,
                                  const std::vector<std::string>& fileOfSound) {
    // An existing manifest is never overwritten. The new one is written through open, write and
    // commit, and any failure becomes text for the status line rather than a box.
    const std::string target = dir + std::string(kManifestFileName);
    if (fileExists(wideOfPath(target)))
        return L"; " + wideOfPath(std::string(kManifestFileName)) + L" kept, as one was there";
    const std::string text = writeManifest(archive, fileOfSound, loadMaterialNames(archivePath));
    AtomicOutFile out;
    Status s = out.open(target);
    if (s.ok()) s = out.write(text.data(), text.size());
    if (s.ok()) s = out.commit();
    if (!s.ok()) return L"; the manifest was not written: " + wideOfUtf8(s.why);
    return L" with " + wideOfPath(std::string(kManifestFileName));
}

// An extract on the worker: what it was given and what became of it.
struct ExtractJob {
    Archive archive;
    std::string path;
    std::vector<size_t> chosen;
    ExtractTarget where;
    bool whole = false;
    // written counts files made; kept counts targets left alone because a file of that name was
    // there.
    size_t written = 0, kept = 0;
    std::vector<std::string> files;  // written, removed again on cancel
    std::wstring failures, manifest;
    std::string dir;
};

void runExtract(ExtractJob& job, const JobControl& c) {
    // Runs on the worker. A sound that fails adds a line to failures and the loop goes on.
    const Archive& a = job.archive;
    FileSource src;
    if (Status s = src.open(job.path); !s.ok()) {
        job.failures = wideOfUtf8(s.why) + L"\n";
        return;
    }
    // Several sounds go into the chosen path's folder; a single sound goes to the path itself.
    job.dir = dirOf(job.where.path);
    const std::string extension = job.where.wav ? ".wav" : ".cau";
    std::vector<std::string> used;
    std::vector<uint8_t> buffer;
    // The CAU file each sound is (or, as a WAV, converts back to), for the manifest.
    std::vector<std::string> fileOfSound(a.sounds.size());
    for (size_t k = 0; k < job.chosen.size(); ++k) {
        if (c.cancelled()) break;
        if (c.progress) c.progress(k, job.chosen.size());
        const size_t i = job.chosen[k];
        std::string target = job.where.path;
        const std::string base = fileNameOf(target);
        // For a single sound the manifest entry is the chosen file's name with ".cau" in place of
        // its four-character extension.
        fileOfSound[a.ids[i].sound] = base.substr(0, base.size() - 4) + ".cau";
        if (job.chosen.size() > 1) {
            std::string name = a.nameOf(i);
            // A name is replaced by the id's name plus the identifier's index when it is unsafe
            // for a file, when a whole extract's manifest cannot hold it, or when its folded form
            // is already used; a second "Roar" therefore falls back.
            if (!unsafeNameReason(name).empty() || (job.whole && !manifestHolds(name)) ||
                std::find(used.begin(), used.end(), foldedName(name)) != used.end())
                name = sampleIdName(a.ids[i].id) + "_" + std::to_string(i);
            used.push_back(foldedName(name));
            target = job.dir + name + extension;
            fileOfSound[a.ids[i].sound] = name + ".cau";
            // An existing file is kept and counted, not overwritten.
            if (fileExists(wideOfPath(target))) {
                ++job.kept;
                continue;
            }
        }
        // The archive itself is never overwritten by an extracted sound.
        if (sameFile(target, job.path)) {
            job.failures += wideOfPath(target) + L": is the archive itself; not written\n";
            continue;
        }
        const ArchiveSound& sound = a.sounds[a.ids[i].sound];
        if (Status s =
                writeArchivedSound(src, sound.offset, sound.size, job.where.wav, target, buffer);
            !s.ok()) {
            job.failures += wideOfPath(target) + L": " + wideOfUtf8(s.why) + L"\n";
            continue;
        }
        job.files.push_back(target);
        ++job.written;
    }
    // A cancel deletes every file this job wrote, leaving the folder as it was before.
    if (c.cancelled()) {
        // Each file was written whole under a temporary name: none is partial,
        // and those done go again.
        for (const std::string& f : job.files) DeleteFileW(wideOfPath(f).c_str());
        return;
    }
    if (job.whole)
        for (size_t i : job.chosen)
            if (isBuiltinPlaceholder(src, a, i)) fileOfSound[a.ids[i].sound].clear();
    if (job.whole) job.manifest = writeExtractManifest(a, job.path, job.dir, fileOfSound);
}

// The selection, or with none selected every sound once (by its first
// identifier), as CAU or WAV files: one sound at the path chosen, several
// into its folder under their names. A name no file can take, or one taken
// already, is written under the id's name; files there are kept.
void onExtract(View& v) {
    std::vector<size_t> chosen = selectedIdentifiers(v);
    // The whole archive goes with its manifest.
    const bool whole = chosen.empty();
    if (chosen.empty()) {
        std::vector<bool> seen(v.archive.sounds.size(), false);
        for (size_t i = 0; i < v.archive.ids.size(); ++i)
            if (!seen[v.archive.ids[i].sound]) {
                seen[v.archive.ids[i].sound] = true;
                chosen.push_back(i);
            }
    }
    if (chosen.empty()) return;
    const std::wstring title = chosen.size() == 1 ? L"Extract " + nameOf(v, chosen[0])
                                                  : L"Extract " + std::to_wstring(chosen.size()) +
                                                        L" sounds into the folder of this name";
    std::optional<ExtractTarget> where =
        extractDialog(v.window, title, nameOf(v, chosen[0]) + L".cau");
    if (!where) return;
    auto job = std::make_shared<ExtractJob>();
    // The job works on its own copy of the model and path.
    job->archive = v.archive;
    job->path = v.path;
    job->chosen = std::move(chosen);
    job->where = *where;
    job->whole = whole;
    View* view = &v;
    setMessage(v, L"Extracting\u2026");
    v.jobs.start(
        L"Extracting from " + wideOfPath(fileNameOf(v.path)) + L"\u2026",
        [job](const JobControl& c) { runExtract(*job, c); },
        [view, job](bool cancelled) {
            View& v = *view;
            if (cancelled) {
                setMessage(v, L"Extract cancelled; the " + std::to_wstring(job->files.size()) +
                                  L" files it had written were removed.");
                return;
            }
            setMessage(v, L"Extracted " + std::to_wstring(job->written) + L" into " +
                              wideOfPath(job->dir) +
                              (job->kept ? L"; " + std::to_wstring(job->kept) +
                                               L" kept, as files of their names "
                                               L"were there"
                                         : L"") +
                              job->manifest);
            if (!job->failures.empty()) errorBox(v.window, L"Not extracted:\n\n" + job->failures);
        });
}

// Selects identifier `i`'s row alone and shows it.
void selectIdentifier(View& v, size_t i) {
    // A linear search through order, since a sorted list puts the row anywhere.
    for (size_t at = 0; at < v.order.size(); ++at) {
        if (v.rows[v.order[at]].identifier != i) continue;
        const int row = static_cast<int>(at);
        ListView_SetItemState(v.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(v.list, row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(v.list, row, FALSE);
        SetFocus(v.list);
        return;
    }
    setMessage(v, L"Entry " + std::to_wstring(i) + L" is not in the list.");
}

// The archive checked as the command line's verify checks it, on the worker.
void onVerify(View& v) {
    // Shared by the worker and the finish callback; verify is given the listing's text too, or an
    // empty one when there is no listing.
    struct Found {
        std::string why;
        Problems problems;
    };
    auto found = std::make_shared<Found>();
    const std::string path = v.path;
    const std::optional<std::string> listing = v.listing;
    View* view = &v;
    setMessage(v, L"Verifying\u2026");
    v.jobs.start(
        L"Verifying " + wideOfPath(fileNameOf(path)) + L"\u2026",
        [found, path, listing](const JobControl&) {
            FileSource src;
            if (Status s = src.open(path); !s.ok()) {
                found->why = s.why;
                return;
            }
            const std::string text =
                listing ? readSmallFile(*listing, kMaxListingBytes).value : std::string();
            found->problems = verifyArchive(src, fileNameOf(path), text);
        },
        [view, found](bool cancelled) {
            View& v = *view;
            if (cancelled) {
                setMessage(v, L"Verify cancelled.");
                return;
            }
            if (!found->why.empty()) {
                setMessage(v, L"");
                errorBox(v.window, wideOfUtf8(found->why));
                return;
            }
            size_t problems = 0;
            // Problems are those not marked as notes; the rest are counted as notes.
            for (const Problem& p : found->problems) problems += p.note ? 0 : 1;
            setMessage(v, L"Verified: " + std::to_wstring(problems) + L" problems, " +
                              std::to_wstring(found->problems.size() - problems) + L" notes.");
            // Picking an entry in the verify list selects that identifier's row.
            if (std::optional<size_t> go =
                    showVerifyList(v.window, wideOfPath(fileNameOf(v.path)), found->problems))
                selectIdentifier(v, *go);
        });
}

// One value for all of `chosen`, or none when they differ.
std::optional<FloatBits> commonValue(const View& v, const std::vector<size_t>& chosen,
                                     FloatBits Identifier::*field) {
    // Compared as stored FloatBits, not as floats; the first identifier's value is the reference.
    for (size_t i : chosen)
        if (v.archive.ids[i].*field != v.archive.ids[chosen.front()].*field) return std::nullopt;
    return v.archive.ids[chosen.front()].*field;
}

void onSetFloats(View& v) {
    const std::vector<size_t> chosen = selectedIdentifiers(v);
    if (chosen.empty()) {
        setMessage(v, L"Select the sounds to set first.");
        return;
    }
    if (refuseReadOnly(v)) return;
    const std::wstring what = chosen.size() == 1 ? nameOf(v, chosen.front())
                                                 : std::to_wstring(chosen.size()) + L" sounds";
    // Fills the dialog with the shared value; a field whose values differ starts empty.
    FloatsChoice start{commonValue(v, chosen, &Identifier::attenuation),
                       commonValue(v, chosen, &Identifier::volume)};
    std::optional<FloatsChoice> choice = askFloats(v.window, what, start);
    // Nothing to do when both fields were left empty.
    if (!choice || (!choice->attenuation && !choice->volume)) return;
    Archive edited = v.archive;
    EditNotes notes;
    std::wstring names;
    for (size_t i : chosen) {
        if (Status s =
                setFloats(edited, v.archive.ids[i].id, choice->attenuation, choice->volume, notes);
            !s.ok()) {
            errorBox(v.window,
                     wideOfUtf8(s.why) + L".\n\n" + wideOfPath(v.path) + L" is unchanged.");
            return;
        }
        names += (names.empty() ? L"" : L", ") + nameOf(v, i);
    }
    std::wstring done = L"Set";
    if (choice->attenuation) done += L" attenuation " + floatText(*choice->attenuation) + L" dB/m";
    if (choice->volume)
        done += std::wstring(choice->attenuation ? L"," : L"") + L" master volume " +
                floatText(*choice->volume) + L" dB";
    done += L" for " + names;
    // Outside the effects archive a note says the values are kept but unused.
    if (!isEffectsArchive(fileNameOf(v.path)))
        notes.lines.push_back(
            "the game reads them only from Effects.tpa; here they are kept "
            "but unused");
    commit(v, edited, done, notes);
}

// New caption lines for the one sound selected, as captions --apply gives them.
void onEditCaptions(View& v) {
    std::optional<size_t> i = singleSelection(v, L"caption");
    if (!i || refuseReadOnly(v)) return;
    // editCaptions returns either an edited model to write or only a message to show.
    CaptionChange change = editCaptions(v.window, v.path, v.archive, *i);
    if (change.edited)
        commit(v, *change.edited, change.said, change.notes);
    else if (!change.said.empty())
        setMessage(v, change.said);
}

// The scan runs on the worker and can be cancelled; the lists are written
// once it is done, and the list is read again to show the names.
void onRecoverNames(View& v) {
    // The dialog returns the shared recovery state, or null when it was cancelled.
    std::shared_ptr<NameRecovery> r = askNameRecovery(v.window, v.path, v.archive);
    if (!r) return;
    View* view = &v;
    setMessage(v, L"Scanning for names\u2026");
    const bool started = v.jobs.start(
        L"Scanning " + wideOfPath(r->folder) + L" for names\u2026",
        [r](const JobControl& c) { scanForNames(*r, c); },
        [view, r](bool cancelled) {
            View& v = *view;
            // A cancel can come from the job strip or from the scan's own flag; either way nothing
            // is written.
            if (cancelled || r->found.cancelled) {
                setMessage(v, L"Recovering names cancelled; nothing was written.");
                return;
            }
            std::wstring said;
            // The listing has new names: the list must show them, so no cancel.
            if (finishNameRecovery(v.window, *r, said))
                reload(v, said, false);
            else
                setMessage(v, said);
        });
    if (!started) errorBox(v.window, L"No thread could be had to scan for names.");
}

// One change at a time: the next waits until the last one is written.
bool refuseWhileBusy(View& v) {
    // Only one job at a time; the message says how to cancel the running one.
    if (!v.jobs.busy()) return false;
    setMessage(v, L"Still at the last job; try again once it is done, or Esc cancels it.");
    return true;
}

void onCommand(View& v, WORD id) {
    // The first switch holds back every command that starts a job or changes the file while a job
    // runs. Open, New, Play, Cancel, About and Select all still go through.
    switch (id) {
        case PW_ARC_RELOAD:
        case PW_ARC_CLOSE:
        case PW_ARC_UNDO:
        case PW_ARC_REMOVE:
        case PW_ARC_RENAME:
        case PW_ARC_SET_FLOATS:
        case PW_ARC_ADD:
        case PW_ARC_ADD_WITH_OPTIONS:
        case PW_ARC_REPLACE:
        case PW_ARC_EXTRACT:
        case PW_ARC_VERIFY:
        case PW_ARC_CAPTIONS:
        case PW_ARC_RECOVER_NAMES:
            if (refuseWhileBusy(v)) return;
            break;
    }
    switch (id) {
        case PW_ARC_OPEN:
            // The archive opens in another window; this one stays.
            if (std::optional<std::string> path = openArchiveDialog(v.window))
                openArchiveWindow(*path, v.placeholderPath);
            break;
        case PW_ARC_NEW:
            if (std::optional<std::string> path = newArchiveDialog(v.window))
                createArchiveWindow(v.window, *path, v.placeholderPath);
            break;
        case PW_ARC_EXTRACT:
            onExtract(v);
            break;
        case PW_ARC_VERIFY:
            onVerify(v);
            break;
        case PW_ARC_PLAY:
        case PW_ARC_PLAY_FROM_START:
            onPlay(v, id == PW_ARC_PLAY);
            break;
        case PW_ARC_RELOAD:
            reload(v, L"Read again from the file.", true);
            break;
        case PW_ARC_CANCEL:
            v.jobs.cancel();
            break;
        case PW_ARC_CLOSE:
            DestroyWindow(v.window);
            break;
        case PW_ARC_UNDO:
            onUndo(v);
            break;
        case PW_ARC_REMOVE:
            onRemove(v);
            break;
        case PW_ARC_RENAME:
            onRename(v);
            break;
        case PW_ARC_ADD:
        case PW_ARC_ADD_WITH_OPTIONS:
            askAndAdd(v, openSoundFilesDialog(v.window), std::nullopt);
            break;
        case PW_ARC_REPLACE:
            onReplace(v);
            break;
        case PW_ARC_SET_FLOATS:
            onSetFloats(v);
            break;
        case PW_ARC_CAPTIONS:
            onEditCaptions(v);
            break;
        case PW_ARC_RECOVER_NAMES:
            onRecoverNames(v);
            break;
        case PW_ARC_ABOUT:
            MessageBoxW(v.window,
                        L"Packwright " PW_VERSION_TEXT
                        L"\n\nCAU sound files and TPA archives for Trespasser.\n\nThe "
                        L"command line, packwright-cli, does everything this window does and "
                        L"more; packwright-cli --help lists its commands.",
                        L"About Packwright", MB_OK | MB_ICONINFORMATION);
            break;
        case PW_ARC_SELECT_ALL:
            // An index of -1 selects every item of the list.
            ListView_SetItemState(v.list, -1, LVIS_SELECTED, LVIS_SELECTED);
            break;
    }
}

// Typing finds a name: the next row from `start` whose name begins so.
int findRow(const View& v, const NMLVFINDITEMW& find) {
    // Type-ahead in a virtual list: the list asks its owner. The search wraps from iStart and
    // compares name prefixes without case; with 5 rows and iStart 3 it checks positions 3, 4, 0,
    // 1, 2.
    if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
    const std::wstring typed = find.lvfi.psz;
    const size_t n = v.order.size();
    if (n == 0 || typed.empty()) return -1;
    const size_t start = find.iStart >= 0 ? static_cast<size_t>(find.iStart) % n : 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t at = (start + k) % n;
        const std::wstring& name = v.rows[v.order[at]].text[kColName];
        if (name.size() >= typed.size() &&
            _wcsnicmp(name.c_str(), typed.c_str(), typed.size()) == 0)
            return static_cast<int>(at);
    }
    return -1;
}

LRESULT onNotify(View& v, NMHDR* header) {
    // Only the list's notifications are handled here.
    if (header->hwndFrom != v.list) return 0;
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            // The virtual list asks for each cell's text; lstrcpynW copies it into the list's
            // buffer, cut to the buffer's size.
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
            if ((item.mask & LVIF_TEXT) && item.iItem >= 0 &&
                static_cast<size_t>(item.iItem) < v.order.size() && item.iSubItem >= 0 &&
                item.iSubItem < kColumnCount && item.cchTextMax > 0) {
                const std::wstring& text =
                    v.rows[v.order[static_cast<size_t>(item.iItem)]].text[item.iSubItem];
                lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
            }
            return 0;
        }
        case LVN_COLUMNCLICK: {
            const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
            // A second click on the same column flips the direction; a new column starts
            // ascending.
            v.descending = column == v.sortColumn ? !v.descending : false;
            v.sortColumn = column;
            sortRows(v.order, v.rows, v.sortColumn, v.descending);
            // The selection is cleared because list positions now point to different rows.
            ListView_SetItemState(v.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            InvalidateRect(v.list, nullptr, TRUE);
            return 0;
        }
        case LVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
            // Only a change of the selected state reloads the sound; focus changes alone do not.
            if ((change->uChanged & LVIF_STATE) &&
                ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
                onSelectionChanged(v);
            return 0;
        }
        case NM_DBLCLK:
            onPlay(v, false);
            return 0;
        case LVN_ODFINDITEMW:
            // Returns the matching list position, or -1.
            return findRow(v, *reinterpret_cast<NMLVFINDITEMW*>(header));
        case LVN_BEGINLABELEDITW: {
            const int at = reinterpret_cast<NMLVDISPINFOW*>(header)->item.iItem;
            // TRUE refuses the edit: a read-only view, a running job or a row outside the list.
            if (!v.writable || v.jobs.busy() || at < 0 || static_cast<size_t>(at) >= v.order.size())
                return TRUE;
            const size_t i = v.rows[v.order[static_cast<size_t>(at)]].identifier;
            // The placeholder identifier cannot be renamed.
            if (v.archive.ids[i].id == kPlaceholderId) {
                setMessage(v, L"The placeholder \"missing\" keeps its name.");
                return TRUE;
            }
            return FALSE;
        }
        case LVN_ENDLABELEDITW: {
            const LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
            if (!item.pszText || item.iItem < 0 ||
                static_cast<size_t>(item.iItem) >= v.order.size())
                return FALSE;
            v.renaming = v.rows[v.order[static_cast<size_t>(item.iItem)]].identifier;
            v.renamedTo = item.pszText;
            // Posted, so the notification returns before the archive is written.
            PostMessageW(v.window, kApplyRename, 0, 0);
            return FALSE;  // the list shows what the file holds once written
        }
    }
    return 0;
}

void buildMenuBar(HWND window) {
    // Items appear in kCommands order; entries with kNoMenu or no item text stay off the menu bar.
    HMENU bar = CreateMenu();
    if (!bar) return;
    for (size_t m = 0; m < std::size(kMenus); ++m) {
        HMENU menu = CreatePopupMenu();
        if (!menu) continue;
        for (const ArchiveCommand& c : kCommands)
            if (c.menu == m && c.item) AppendMenuW(menu, MF_STRING, c.id, c.item);
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), kMenus[m]);
    }
    SetMenu(window, bar);
}

HACCEL accelerators() {
    // Built once for the process and shared by every archive window.
    static HACCEL table = [] {
        std::vector<ACCEL> keys;
        for (const ArchiveCommand& c : kCommands)
            if (c.keyFlags) keys.push_back({c.keyFlags, c.key, c.id});
        return CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    }();
    return table;
}

void createControls(View& v) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // LVS_OWNERDATA makes the list virtual: it holds only a count and asks for each cell's text.
    v.list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                 LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                             0, 0, 0, 0, v.window, reinterpret_cast<HMENU>(PW_ARCHIVE_LIST),
                             instance, nullptr);
    ListView_SetExtendedListViewStyle(
        v.list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
    for (int c = 0; c < kColumnCount; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = kColumns[c].numeric ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = scaled(v.window, kColumns[c].width);
        column.pszText = const_cast<wchar_t*>(kColumns[c].title);
        column.iSubItem = c;
        SendMessageW(v.list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&column));
    }
    // The wave strip is given a pointer into the View, so it reads v.strip whenever it paints.
    v.wave = createWaveStrip(v.window, PW_ARCHIVE_WAVE, &v.strip);
    v.spoken = CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"",
                               WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, v.window,
                               reinterpret_cast<HMENU>(PW_ARCHIVE_SPOKEN), instance, nullptr);
    SendMessageW(v.spoken, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    v.strip.note = L"Select a sound to see it; Space plays it.";
    v.jobs.create(v.window, PW_ARC_CANCEL, PW_ARCHIVE_JOB_LABEL, PW_ARCHIVE_PROGRESS);
    v.status =
        CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0,
                        0, v.window, reinterpret_cast<HMENU>(PW_ARCHIVE_STATUS), instance, nullptr);
}

void layOut(View& v) {
    RECT client;
    GetClientRect(v.window, &client);
    // The status bar sizes itself first; its height is then read back to lay out the rest.
    SendMessageW(v.status, WM_SIZE, 0, 0);
    RECT bar;
    GetWindowRect(v.status, &bar);
    const int barHeight = bar.bottom - bar.top;
    const int width = client.right - client.left;
    // The message part starts at 55% of the width: at 900 pixels, part 0 ends at 495.
    int parts[2] = {width * 11 / 20, -1};
    SendMessageW(v.status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    const int stripHeight = scaled(v.window, 96);
    const int jobHeight = v.jobs.height();
    // The list takes the height the strip, job area and status bar leave, never below zero.
    const int listHeight =
        std::max(0, static_cast<int>(client.bottom) - barHeight - stripHeight - jobHeight);
    MoveWindow(v.list, 0, 0, width, listHeight, TRUE);
    // The strip's width splits two thirds wave and one third caption text: at 900 pixels, 600 and
    // 300.
    MoveWindow(v.wave, 0, listHeight, width * 2 / 3, stripHeight, TRUE);
    MoveWindow(v.spoken, width * 2 / 3, listHeight, width - width * 2 / 3, stripHeight, TRUE);
    v.jobs.layOut(0, listHeight + stripHeight, width);
}

LRESULT CALLBACK archiveProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_NCCREATE stores the View, hence the checks on v below.
    View* v = viewOf(window);
    switch (message) {
        case WM_NCCREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            // The View arrives as CreateWindowExW's last argument.
            v = static_cast<View*>(create->lpCreateParams);
            v->window = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
            break;
        }
        case WM_CREATE:
            buildMenuBar(window);
            createControls(*v);
            openWindows().push_back(window);
            return 0;
        case WM_SIZE:
            if (v) layOut(*v);
            return 0;
        case WM_SETFOCUS:
            if (v) SetFocus(v->list);
            return 0;
        case WM_NOTIFY:
            if (v) return onNotify(*v, reinterpret_cast<NMHDR*>(lParam));
            break;
        case WM_COMMAND:
            if (v) onCommand(*v, LOWORD(wParam));
            return 0;
        case WM_DROPFILES:
            // A drop during a job is refused and its handle freed.
            if (v && refuseWhileBusy(*v))
                DragFinish(reinterpret_cast<HDROP>(wParam));
            else if (v)
                onDrop(*v, reinterpret_cast<HDROP>(wParam));
            return 0;
        case kJobProgress:
        case kJobDone:
            // What is done may close the window: nothing of it is used after.
            if (v) v->jobs.handle(message, wParam, lParam);
            return 0;
        case WM_CLOSE:
            // Closing is held back while a job runs; otherwise DefWindowProcW destroys the window.
            if (v && refuseWhileBusy(*v)) return 0;
            break;
        case WM_TIMER:
            if (v && wParam == kPlayTimer) onPlayTick(*v);
            return 0;
        case kApplyRename:
            if (v && !refuseWhileBusy(*v)) applyRename(*v);
            return 0;
        case WM_DESTROY:
            // Playback stops and the undo copies are deleted before the window goes.
            if (v) stopPlaying(*v);
            if (v) dropUndo(*v);
            // A write still running (the program ending) is cancelled by the
            // strip as the view goes; its copy for Undo goes now.
            if (v && v->jobs.busy()) {
                DeleteFileW((wideOfPath(v->path) + kPendingSuffix).c_str());
                if (v->listing) DeleteFileW((wideOfPath(*v->listing) + kPendingSuffix).c_str());
            }
            std::erase(openWindows(), window);
            return 0;
        case WM_NCDESTROY:
            // The pointer is cleared before the delete, so a later message finds no View at all.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete v;
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool registerClass() {
    // Registered once per process; the list view and bar common controls are initialized first.
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = archiveProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(PW_APP_ICON));
        wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(PW_APP_ICON),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}
}  // namespace

void openArchiveWindow(const std::string& path, const std::string& placeholderPath) {
    // The unique_ptr covers the early return; after release the window holds the view.
    auto v = std::make_unique<View>();
    v->path = path;
    v->placeholderPath = placeholderPath;
    if (!registerClass()) {
        errorBox(nullptr, L"The archive window could not be made.");
        return;
    }
    View* view = v.release();
    const std::wstring title = wideOfPath(fileNameOf(path)) + L" - Packwright";
    // 960 by 540 at 96 dpi, scaled to the screen.
    HWND window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, scaled(nullptr, 960), scaled(nullptr, 540),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), view);
    if (!window) {
        delete view;
        errorBox(nullptr, L"The archive window could not be made.");
        return;
    }
    DragAcceptFiles(window, TRUE);
    ShowWindow(window, SW_SHOW);
    SetFocus(view->list);
    setMessage(*view, L"Reading\u2026");
    // The window paints while the file is read; a read cancelled or failed
    // takes it away again, and nothing was opened.
    startRead(*view, true, [](View& v, ReadOutcome outcome, const std::string& why) {
        if (outcome == ReadOutcome::Read) {
            setMessage(v, L"");
            return;
        }
        DestroyWindow(v.window);  // the view goes with it
        if (outcome == ReadOutcome::Failed)
            errorBox(nullptr, wideOfUtf8(why) + L"\n\nNothing was opened.");
    });
}

void createArchiveWindow(HWND owner, const std::string& path, const std::string& placeholderPath) {
    // Builds a new model from the folder of the chosen path and writes it with its companion
    // listing; a failure in either step shows one error and opens nothing.
    const Result<Archive> made = packedArchive(dirOf(path), {}, placeholderPath, false);
    WriteResult r;
    if (made.ok()) {
        ArchiveTarget target;
        target.path = path;
        target.listingPath = companionListingPath(path);
        r = writeArchive(made.value, target);
    }
    const Status& failed = made.ok() ? r.status : made.status;
    if (!failed.ok()) {
        errorBox(owner, wideOfPath(path) + L" was not written: " + wideOfUtf8(failed.why));
        return;
    }
    openArchiveWindow(path, placeholderPath);
}

bool translateArchiveKeys(MSG& message) {
    // Only messages for a window in openWindows get accelerators.
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (!root || std::find(openWindows().begin(), openWindows().end(), root) == openWindows().end())
        return false;
    // Keys typed into a name being edited are the edit box's.
    wchar_t focusClass[16] = {};
    // A 16-character buffer holds "Edit"; a longer class name comes back cut short and compares
    // unequal.
    if (HWND focus = GetFocus()) GetClassNameW(focus, focusClass, 16);
    if (_wcsicmp(focusClass, L"Edit") == 0) return false;
    return TranslateAcceleratorW(root, accelerators(), &message) != 0;
}

void closeArchiveWindows() {
    // Iterates over a copy, since each window's WM_DESTROY removes it from openWindows.
    const std::vector<HWND> windows = openWindows();
    for (HWND w : windows) DestroyWindow(w);
}

}  // namespace pw
