#include "names_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <atomic>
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
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"All files (*.*)\0*.*\0Level files (*.scn)\0*.scn\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Recover names: choose a file in the folder of level files";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return dirOf(pathOfWide(path));
}

Status writeText(const std::string& path, const std::string& text) {
    AtomicOutFile out;
    Status s = out.open(path);
    if (s.ok()) s = out.write(text.data(), text.size());
    if (s.ok()) s = out.commit();
    return s;
}

// A scan on a thread of its own, so that the windows keep painting.
struct ScanJob {
    const Archive* archive = nullptr;
    const std::vector<NameSourceFile>* files = nullptr;
    RecoveredNames found;
    std::vector<std::string> errors;
    std::atomic<uint64_t> done{0};
};

DWORD WINAPI runScan(void* param) {
    auto* job = static_cast<ScanJob*>(param);
    job->found = recoverNames(
        *job->archive, *job->files, kDefaultMinRun, [job](uint64_t n) { job->done += n; },
        job->errors);
    return 0;
}

// Scans while the owner takes no input, as under a dialog, and says how far
// it is; on this thread when no other can be had.
void scan(HWND owner, ScanJob& job, uint64_t total, const std::function<void(std::wstring)>& say) {
    HANDLE thread = CreateThread(nullptr, 0, runScan, &job, 0, nullptr);
    if (!thread) {
        runScan(&job);
        return;
    }
    EnableWindow(owner, FALSE);
    std::optional<WPARAM> quit;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = msg.wParam;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const uint64_t done = std::min<uint64_t>(job.done, total);
        if (say)
            say(L"Scanning for names\u2026 " + std::to_wstring(total ? done * 100 / total : 0) +
                L"%");
    }
    CloseHandle(thread);
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    // A quit asked meanwhile is the main loop's.
    if (quit) PostQuitMessage(static_cast<int>(*quit));
}

bool exists(const std::string& path) {
    return GetFileAttributesW(wideOfPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

bool recoverNamesDialog(HWND owner, const std::string& archivePath, const Archive& a,
                        std::wstring& said, const std::function<void(std::wstring)>& say) {
    const std::optional<std::string> folder = levelFolderDialog(owner);
    if (!folder) return false;
    const std::string listing = companionListingPath(archivePath);
    const std::string materials = companionMaterialsPath(archivePath);
    const bool hasMaterials = !keyMaterials(a).empty();
    // Asked before the scan, which may take long, rather than after it.
    std::wstring there;
    if (exists(listing)) there = wideOfPath(fileNameOf(listing));
    if (hasMaterials && exists(materials))
        there += (there.empty() ? L"" : L" and ") + wideOfPath(fileNameOf(materials));
    if (!there.empty()) {
        const std::wstring question = there +
                                      L" beside the archive will be replaced by the names found "
                                      L"in " +
                                      wideOfPath(*folder) + L". Go on?";
        if (MessageBoxW(owner, question.c_str(), L"Packwright",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    std::vector<std::string> errors;
    std::vector<NameSourceFile> files = collectNameSources({*folder}, archivePath, errors);
    // The lists beside the archive are what is being written, not a source.
    std::erase_if(files, [&](const NameSourceFile& f) {
        return sameFile(f.path, listing) || sameFile(f.path, materials);
    });
    ScanJob job;
    job.archive = &a;
    job.files = &files;
    uint64_t total = 0;
    for (const NameSourceFile& f : files) total += f.size;
    scan(owner, job, total, say);
    const RecoveredNames& found = job.found;
    errors.insert(errors.end(), job.errors.begin(), job.errors.end());

    std::wstring text = wideOfPath(fileNameOf(archivePath)) + L": " + wideOfUtf8(found.summary());
    for (size_t k = 0; k < found.details.size() && k < kDetailLines; ++k)
        text += L"\n" + wideOfUtf8(found.details[k]);
    if (found.details.size() > kDetailLines)
        text += L"\n  and " + std::to_wstring(found.details.size() - kDetailLines) + L" lines more";
    for (const std::string& e : errors) text += L"\n" + wideOfUtf8(e);
    bool written = false;
    std::wstring failed;
    if (found.named == 0) {
        failed = L"No entry's name was found in " + wideOfPath(*folder) + L"; " +
                 wideOfPath(fileNameOf(listing)) + L" was not written.";
    } else if (Status s = writeText(listing, found.listing); !s.ok()) {
        failed = wideOfUtf8(s.why);
    } else {
        written = true;
        text += L"\n\nWritten: " + wideOfPath(listing);
    }
    if (found.materialsNamed > 0) {
        if (Status s = writeText(materials, found.materials); !s.ok())
            failed += (failed.empty() ? L"" : L"\n") + wideOfUtf8(s.why);
        else
            text += L"\nWritten: " + wideOfPath(materials);
    }
    if (!failed.empty()) text += L"\n\n" + failed;
    MessageBoxW(owner, text.c_str(), failed.empty() ? L"Packwright" : kErrorCaption,
                MB_OK | (failed.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    said = written ? L"Recovered names: " + wideOfUtf8(found.summary()) + L"; written to " +
                         wideOfPath(fileNameOf(listing))
                   : L"No names recovered.";
    return written;
}

}  // namespace pw
