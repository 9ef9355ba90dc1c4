/*
 * Runs the recover-names job as three calls that share one NameRecovery record. askNameRecovery,
 * on the window's thread, picks the folder, asks before replacing lists that already exist, and
 * fills the record with the files to scan and their byte total. scanForNames, meant for the
 * worker, fills `found` and `errors` and reports progress against that total. finishNameRecovery,
 * back on the window's thread, writes the listing and materials files and reports the outcome. The
 * calls must run in that order, because each one reads what the one before it left in the record.
 */
#include "names_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "file_io.h"
#include "name_recovery.h"
#include "paths.h"
#include "platform.h"
#include "sample_names.h"
#include "wide_text.h"

namespace pw {

namespace {
constexpr wchar_t kErrorCaption[] = L"Packwright - Error";
// Lines of detail a box shows; the rest are counted.
constexpr size_t kDetailLines = 24;

// The folder of level files, by a file chosen in it: everything under that
// folder is scanned.
std::optional<std::string> levelFolderDialog(HWND owner) {
    // The zeroed buffer opens the dialog with no file name filled in, and its size matches
    // nMaxFile.
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // The filter holds pairs of NUL-terminated strings, with a double NUL at the end. Filter
    // indices start at 1, so index 1 selects "All files".
    ofn.lpstrFilter = L"All files (*.*)\0*.*\0Level files (*.scn)\0*.scn\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Recover names: choose a file in the folder of level files";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    // Only the chosen file's folder is kept. The conversion goes through the ANSI code page.
    return dirOf(pathOfWide(path));
}

// Any attribute result counts as existing, whether a file or a folder. A query that fails for any
// reason reads as absent.
bool exists(const std::string& path) {
    return GetFileAttributesW(wideOfPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

std::shared_ptr<NameRecovery> askNameRecovery(HWND owner, const std::string& archivePath,
                                              const Archive& a) {
    const std::optional<std::string> folder = levelFolderDialog(owner);
    // A cancelled dialog gives null, so the caller starts no job.
    if (!folder) return nullptr;
    auto r = std::make_shared<NameRecovery>();
    // The archive is copied so the scan works on its own copy while the window keeps the original.
    r->archive = a;
    r->archivePath = archivePath;
    r->folder = *folder;
    r->listing = companionListingPath(archivePath);
    r->materials = companionMaterialsPath(archivePath);
    // An existing materials file is only mentioned when keyMaterials finds something in this
    // archive.
    const bool hasMaterials = !keyMaterials(a).empty();
    // Asked before the scan, which may take long, rather than after it.
    std::wstring there;
    if (exists(r->listing)) there = wideOfPath(fileNameOf(r->listing));
    // With both files present, the question reads "listing and materials beside the archive…".
    // With only one present, only that name appears.
    if (hasMaterials && exists(r->materials))
        there += (there.empty() ? L"" : L" and ") + wideOfPath(fileNameOf(r->materials));
    if (!there.empty()) {
        const std::wstring question = there +
                                      L" beside the archive will be replaced by the names found "
                                      L"in " +
                                      wideOfPath(*folder) + L". Go on?";
        // MB_DEFBUTTON2 makes No the default, so pressing Enter does not replace the files. Any
        // answer but Yes abandons the job.
        if (MessageBoxW(owner, question.c_str(), L"Packwright",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return nullptr;
    }
    // Problems met while collecting the files go into r->errors, which the final report lists.
    r->files = collectNameSources({*folder}, archivePath, r->errors);
    // The lists beside the archive are what is being written, not a source.
    std::erase_if(r->files, [&](const NameSourceFile& f) {
        // This drops the target files from the sources, so an old listing sitting in the scanned
        // folder does not feed its own names back.
        return sameFile(f.path, r->listing) || sameFile(f.path, r->materials);
    });
    // The sum of file sizes becomes the denominator of the progress bar.
    for (const NameSourceFile& f : r->files) r->total += f.size;
    return r;
}

void scanForNames(NameRecovery& r, const JobControl& c) {
    uint64_t done = 0;
    r.found = recoverNames(
        r.archive, r.files, kDefaultMinRun,
        [&](uint64_t n) {
            done += n;
            // The count is clamped to the total, so the bar never passes its end even if more
            // bytes are reported than were counted up front.
            if (c.progress)
                c.progress(static_cast<size_t>(std::min(done, r.total)),
                           static_cast<size_t>(r.total));
        },
        r.errors, c.cancel);
}

bool finishNameRecovery(HWND owner, NameRecovery& r, std::wstring& said) {
    const RecoveredNames& found = r.found;
    const std::string& listing = r.listing;
    const std::string& materials = r.materials;
    const std::vector<std::string>& errors = r.errors;

    std::wstring text = wideOfPath(fileNameOf(r.archivePath)) + L": " + wideOfUtf8(found.summary());
    // At most 24 detail lines are shown. For example, 30 details show 24 lines and then "and 6
    // lines more".
    for (size_t k = 0; k < found.details.size() && k < kDetailLines; ++k)
        text += L"\n" + wideOfUtf8(found.details[k]);
    if (found.details.size() > kDetailLines)
        text += L"\n  and " + std::to_wstring(found.details.size() - kDetailLines) + L" lines more";
    // Errors are all appended, with no limit.
    for (const std::string& e : errors) text += L"\n" + wideOfUtf8(e);
    bool written = false;
    std::wstring failed;
    // When no entry was named, the listing is not written, so any existing listing stays as it
    // was.
    if (found.named == 0) {
        failed = L"No entry's name was found in " + wideOfPath(r.folder) + L"; " +
                 wideOfPath(fileNameOf(listing)) + L" was not written.";
    } else if (Status s = writeWholeFile(listing, found.listing); !s.ok()) {
        failed = wideOfUtf8(s.why);
    } else {
        written = true;
        text += L"\n\nWritten: " + wideOfPath(listing);
    }
    // The materials file is written on its own, whatever happened to the listing. A failure here
    // is added to `failed` on its own line.
    if (found.materialsNamed > 0) {
        if (Status s = writeWholeFile(materials, found.materials); !s.ok())
            failed += (failed.empty() ? L"" : L"\n") + wideOfUtf8(s.why);
        else
            text += L"\nWritten: " + wideOfPath(materials);
    }
    if (!failed.empty()) text += L"\n\n" + failed;
    // The caption and icon switch to the error form when either write failed or nothing was named.
    MessageBoxW(owner, text.c_str(), failed.empty() ? L"Packwright" : kErrorCaption,
                MB_OK | (failed.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    // The return value is true only when the listing was written, which tells the caller to read
    // the list again.
    said = written ? L"Recovered names: " + wideOfUtf8(found.summary()) + L"; written to " +
                         wideOfPath(fileNameOf(listing))
                   : L"No names recovered.";
    return written;
}

}  // namespace pw
