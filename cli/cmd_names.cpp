#include "cmd_names.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)
#include <thread>
#endif

#include "archive_names.h"
#include "file_io.h"
#include "name_scan.h"
#include "platform.h"
#include "sample_names.h"

namespace pwcli {

namespace fs = std::filesystem;

namespace {
struct SourceFile {
    std::string path;
    uint64_t size;
};

bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(pw::fsPath(a), pw::fsPath(b), ec);
}

// The files to scan: each SOURCE file, and the regular files under each SOURCE
// folder in name order. The archive is skipped: sound data holds no names.
// False when a SOURCE (or part of a folder) cannot be read.
bool collectSources(const NamesOptions& opt, const Console& console,
                    std::vector<SourceFile>& files) {
    bool ok = true;
    for (const std::string& source : opt.sources) {
        std::error_code ec;
        const fs::file_status st = fs::status(pw::fsPath(source), ec);
        if (!fs::exists(st)) {
            console.error(source + ": no such file or folder");
            ok = false;
            continue;
        }
        if (!fs::is_directory(st)) {
            // Whatever it is, InFile says why when it is not a regular file.
            files.push_back(
                {source, fs::is_regular_file(st) ? fs::file_size(pw::fsPath(source), ec) : 0});
            continue;
        }
        std::vector<SourceFile> found;
        fs::recursive_directory_iterator it(pw::fsPath(source), ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc)) continue;
            const std::string path = pw::fsPathText(it->path());
            if (samePath(path, opt.archive)) continue;
            found.push_back({path, it->file_size(fileEc)});
        }
        if (ec) {
            console.error(source + ": cannot be read to the end (" + ec.message() + ")");
            ok = false;
        }
        std::sort(found.begin(), found.end(),
                  [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
        files.insert(files.end(), found.begin(), found.end());
    }
    return ok;
}

// Bytes [begin, end) of one source; end kToEnd reads to the end of the file
// as it is now.
constexpr uint64_t kToEnd = UINT64_MAX;
struct Piece {
    const SourceFile* file;
    uint64_t begin, end;
};

// Scans a piece and ends it as a source ends: a piece ends at the end of its
// file or just after a byte that ends a run. Problems go to `errors`.
bool scanPiece(const Piece& piece, pw::NameScanner& scanner, std::vector<uint8_t>& buffer,
               std::vector<std::string>& errors, const std::function<void(uint64_t)>& advanced) {
    pw::InFile in;
    pw::Status s = in.open(piece.file->path);
    if (s.ok() && piece.begin > 0) s = in.seek(piece.begin);
    if (!s.ok()) {
        errors.push_back(s.error);
        return false;
    }
    for (uint64_t left = piece.end - piece.begin; left > 0;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        const size_t n = in.read(buffer.data(), want);
        scanner.feed(buffer.data(), n);
        advanced(n);
        if (n < want) break;
        if (piece.end != kToEnd) left -= n;
    }
    scanner.endSource();
    if (in.failed()) {
        errors.push_back(piece.file->path +
                         ": read failed part way; its remaining bytes were not scanned");
        return false;
    }
    return true;
}

// Sources this large in all are scanned in two parts at once, one on each of
// two processors.
constexpr uint64_t kTwoPartsFrom = uint64_t{16} << 20;
// How far past the middle a run may go on before the file is not split.
constexpr size_t kSplitSearch = 64 << 10;

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
// This build's library has no threads: one processor, and one part at a time.
unsigned processors() { return 1; }
void runBoth(const std::function<void()>& here, const std::function<void()>& beside) {
    here();
    beside();
}
#else
unsigned processors() { return std::thread::hardware_concurrency(); }
// Runs `beside` on another thread while `here` runs on this one; what either
// throws comes out here once both have ended.
void runBoth(const std::function<void()>& here, const std::function<void()>& beside) {
    std::exception_ptr failed;
    auto guarded = [&] {
        try {
            beside();
        } catch (...) {
            failed = std::current_exception();
        }
    };
    std::optional<std::thread> thread;
    try {
        thread.emplace(guarded);
    } catch (const std::system_error&) {
    }
    try {
        here();
    } catch (...) {
        if (thread) thread->join();
        throw;
    }
    if (thread)
        thread->join();
    else
        guarded();
    if (failed) std::rethrow_exception(failed);
}
#endif

// The files as pieces, cut in two parts near the middle of all their bytes
// just after a byte that ends a run, so no run is split; the second part is
// empty when there is no such place or no second processor.
std::pair<std::vector<Piece>, std::vector<Piece>> splitInTwo(const std::vector<SourceFile>& files,
                                                             uint64_t total) {
    std::vector<Piece> first, second;
    for (const SourceFile& f : files) first.push_back({&f, 0, kToEnd});
    if (total < kTwoPartsFrom || processors() < 2) return {first, second};
    uint64_t before = 0;
    size_t k = 0;
    while (k < files.size() && before + files[k].size <= total / 2) before += files[k++].size;
    if (k == files.size()) return {first, second};
    // The middle lies in file k: cut just after its first byte from there on
    // that is not part of a run, or else after the whole file.
    uint64_t cut = files[k].size;
    pw::InFile in;
    std::vector<uint8_t> look(kSplitSearch);
    const uint64_t middle = total / 2 - before;
    if (in.open(files[k].path).ok() && in.seek(middle).ok()) {
        const size_t n = in.read(look.data(), look.size());
        for (size_t i = 0; i < n; ++i)
            if (!pw::isPrintableNameByte(look[i])) {
                cut = middle + i + 1;
                break;
            }
    }
    if (cut < files[k].size) {
        first[k].end = cut;
        second.push_back({&files[k], cut, kToEnd});
    }
    second.insert(second.end(), first.begin() + static_cast<ptrdiff_t>(k) + 1, first.end());
    first.resize(k + 1);
    return {first, second};
}
}  // namespace

namespace {
std::string countColumn(uint64_t count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10llu  ", static_cast<unsigned long long>(count));
    return buf;
}
}  // namespace

int runNames(const NamesOptions& opt, const Console& console) {
    pw::FileSource src;
    if (pw::Status s = src.open(opt.archive); !s.ok()) {
        console.error(s.error);
        return kExitFailed;
    }
    const pw::TpaIndex index = pw::readTpaIndex(src);
    if (reportBrokenIndex(opt.archive, index, console)) return kExitFailed;

    // Refuse before the scan, which may take long, rather than after it.
    const std::string listing = opt.out.empty() ? pw::companionListingPath(opt.archive) : opt.out;
    std::error_code ec;
    const bool listingExists = fs::exists(pw::fsPath(listing), ec);
    if (listingExists && !opt.force) {
        console.error(listing + ": exists, kept (--force replaces it, -o writes elsewhere)");
        return kExitFailed;
    }
    std::vector<SourceFile> files;
    bool allRead = collectSources(opt, console, files);
    if (listingExists && samePath(listing, opt.archive)) {
        console.error(listing + ": is the archive; give the listing another name");
        return kExitFailed;
    }
    for (const SourceFile& f : files)
        if (listingExists && samePath(listing, f.path)) {
            console.error(listing + ": is one of the sources; give the listing another name");
            return kExitFailed;
        }

    // Entry 0 is the placeholder, always "missing"; listings have no line for it.
    std::vector<pw::SampleId> ids;
    for (size_t i = 1; i < index.entries.size(); ++i) ids.push_back(index.entries[i].sampleId);
    pw::NameScanner scanner(ids, opt.minRun);
    uint64_t total = 0;
    for (const SourceFile& f : files) total += f.size;
    {
        constexpr unsigned kMiB = 20;
        Progress progress(console, "scanning, MiB");
        const auto totalMiB = static_cast<size_t>((total + (uint64_t{1} << kMiB) - 1) >> kMiB);
        std::atomic<uint64_t> done{0};
        auto advanced = [&](uint64_t n) {
            const uint64_t now = done += n;
            progress(static_cast<size_t>(std::min(now, total) >> kMiB), totalMiB);
        };
        const auto parts = splitInTwo(files, total);
        const std::vector<Piece>& first = parts.first;
        const std::vector<Piece>& second = parts.second;
        // The second part runs beside the first with its own scanner; its
        // finds come after the first part's, as they would in one scan.
        pw::NameScanner later(ids, opt.minRun);
        std::vector<std::string> laterErrors;
        bool laterRead = true;
        auto scanSecond = [&] {
            std::vector<uint8_t> buffer(pw::kCopyBufferSize);
            auto counted = [&](uint64_t n) { done += n; };
            for (const Piece& p : second)
                if (!scanPiece(p, later, buffer, laterErrors, counted)) laterRead = false;
        };
        auto scanFirst = [&] {
            std::vector<uint8_t> buffer(pw::kCopyBufferSize);
            std::vector<std::string> errors;
            for (const Piece& p : first) {
                if (!scanPiece(p, scanner, buffer, errors, advanced)) allRead = false;
                for (const std::string& e : errors) console.error(e);
                errors.clear();
            }
        };
        if (second.empty())
            scanFirst();
        else
            runBoth(scanFirst, scanSecond);
        for (const std::string& e : laterErrors) console.error(e);
        if (!laterRead) allRead = false;
        if (later.keptEverything()) {
            scanner.append(later);
        } else {
            // Some id has more names than are kept, and the first part may
            // know one the second did not count: the second goes again, in order.
            std::vector<uint8_t> buffer(pw::kCopyBufferSize);
            std::vector<std::string> ignored;  // said the first time
            for (const Piece& p : second) scanPiece(p, scanner, buffer, ignored, advanced);
        }
    }

    std::string text;
    size_t named = 0, unnamed = 0, ambiguous = 0;
    std::vector<std::string> details;
    for (size_t i = 1; i < index.entries.size(); ++i) {
        const pw::SampleId id = index.entries[i].sampleId;
        const std::vector<pw::NameCandidate> c = scanner.candidates(id);
        const pw::NameChoice choice = pw::chooseName(c);
        if (choice.kind == pw::NameChoice::Chosen) {
            text += pw::listingLine(choice.name);
            ++named;
        } else {
            ++unnamed;
        }
        const uint64_t dropped = scanner.droppedCandidates(id);
        if (c.size() < 2) continue;
        ++ambiguous;
        details.push_back(
            "  entry " + std::to_string(i) + "  " + pw::sampleIdHex(id) + "  " +
            (choice.kind == pw::NameChoice::Tie ? "tie, left unnamed" : "chose " + choice.name));
        for (const pw::NameCandidate& n : c) details.push_back(countColumn(n.count) + n.name);
        if (dropped) details.push_back(countColumn(dropped) + "more occurrences of names not kept");
    }
    console.result(opt.archive + ": " + std::to_string(named) + " entries named, " +
                   std::to_string(unnamed) + " unnamed, " + std::to_string(ambiguous) +
                   " with more than one candidate (" + std::to_string(files.size()) + " files, " +
                   std::to_string(total) + " bytes scanned)");
    for (const std::string& line : details) console.result(line);

    if (named == 0) {
        console.error(opt.archive + ": no entry's name was found in the sources; " + listing +
                      " not written");
        return kExitFailed;
    }
    pw::AtomicOutFile out;
    pw::Status s = out.open(listing);
    if (s.ok()) s = out.write(text.data(), text.size());
    if (s.ok()) s = out.commit();
    if (!s.ok()) {
        console.error(s.error);
        return kExitFailed;
    }
    console.result(listing);
    return allRead ? kExitOk : kExitFailed;
}

}  // namespace pwcli
