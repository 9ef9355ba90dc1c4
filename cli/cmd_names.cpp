#include "cmd_names.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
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

// Sources are scanned in parts of about this size, at most kMaxParts of them,
// on two processors at once where there are two.
constexpr uint64_t kPartBytes = uint64_t{4} << 20;
constexpr size_t kMaxParts = 16;
// How far past a cut's place a run may go on before the cut moves to the end
// of its file.
constexpr size_t kSplitSearch = 64 << 10;
// Sources are read in pieces small enough to stay in the processor's cache
// while the scanner goes through them.
constexpr size_t kScanBufferBytes = 256 << 10;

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

// The files as pieces in `count` parts of about equal bytes, each cut just
// after a byte that ends a run, so that no run is split; where a run goes on
// too far past a cut, the cut moves to the end of its file.
std::vector<std::vector<Piece>> splitIntoParts(const std::vector<SourceFile>& files, uint64_t total,
                                               size_t count) {
    // Where each part ends, in bytes from the start of the first file.
    std::vector<uint64_t> cuts;
    std::vector<uint8_t> look(kSplitSearch);
    size_t k = 0;
    uint64_t before = 0;  // the bytes of the files before file k
    for (size_t part = 1; part < count; ++part) {
        const uint64_t want = std::max(total / count * part, cuts.empty() ? 0 : cuts.back());
        while (k < files.size() && before + files[k].size <= want) before += files[k++].size;
        if (k == files.size()) break;
        uint64_t cut = files[k].size;
        pw::InFile in;
        const uint64_t at = want - before;
        if (in.open(files[k].path).ok() && in.seek(at).ok()) {
            const size_t n = in.read(look.data(), look.size());
            for (size_t i = 0; i < n; ++i)
                if (!pw::isPrintableNameByte(look[i])) {
                    cut = at + i + 1;
                    break;
                }
        }
        if (cuts.empty() || before + cut > cuts.back()) cuts.push_back(before + cut);
    }
    std::vector<std::vector<Piece>> parts(1);
    uint64_t start = 0;  // of the file, in all
    size_t c = 0;
    for (const SourceFile& f : files) {
        uint64_t from = 0;
        for (; c < cuts.size() && cuts[c] < start + f.size; ++c) {
            parts.back().push_back({&f, from, cuts[c] - start});
            from = cuts[c] - start;
            parts.emplace_back();
        }
        parts.back().push_back({&f, from, kToEnd});
        start += f.size;
        if (c < cuts.size() && cuts[c] == start) {
            ++c;
            parts.emplace_back();
        }
    }
    if (parts.back().empty()) parts.pop_back();
    return parts;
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
        // Large sources are cut in parts. This thread scans parts from the
        // first on, into `scanner`; another scans them from the last back,
        // each into a scanner of its own, until the two meet. The later
        // parts' finds are then appended in order, as one scan would count
        // them, so a processor that runs slower than the other costs less.
        const size_t count =
            processors() < 2 ? 1 : std::clamp<size_t>(total / kPartBytes, 1, kMaxParts);
        const auto parts = splitIntoParts(files, total, count);
        // Parts [front, back) are not yet taken: front in the high half, back
        // in the low. One atomic word, as this build's library may have no
        // mutex.
        std::atomic<uint64_t> untaken{parts.size()};
        auto claim = [&](bool fromFront) -> std::optional<size_t> {
            uint64_t now = untaken.load();
            for (;;) {
                const uint64_t front = now >> 32, back = now & 0xFFFFFFFFu;
                if (front == back) return std::nullopt;
                const uint64_t next =
                    fromFront ? (front + 1) << 32 | back : front << 32 | (back - 1);
                if (untaken.compare_exchange_weak(now, next))
                    return static_cast<size_t>(fromFront ? front : back - 1);
            }
        };
        std::vector<std::unique_ptr<pw::NameScanner>> later(parts.size());
        std::vector<std::vector<std::string>> laterErrors(parts.size());
        std::atomic<bool> laterRead{true};
        auto scanFromBack = [&] {
            std::vector<uint8_t> buffer(kScanBufferBytes);
            auto counted = [&](uint64_t n) { done += n; };
            while (auto i = claim(false)) {
                later[*i] = std::make_unique<pw::NameScanner>(ids, opt.minRun);
                for (const Piece& p : parts[*i])
                    if (!scanPiece(p, *later[*i], buffer, laterErrors[*i], counted))
                        laterRead = false;
            }
        };
        auto scanFromFront = [&] {
            std::vector<uint8_t> buffer(kScanBufferBytes);
            std::vector<std::string> errors;
            while (auto i = claim(true))
                for (const Piece& p : parts[*i]) {
                    if (!scanPiece(p, scanner, buffer, errors, advanced)) allRead = false;
                    for (const std::string& e : errors) console.error(e);
                    errors.clear();
                }
        };
        if (parts.size() < 2)
            scanFromFront();
        else
            runBoth(scanFromFront, scanFromBack);
        if (!laterRead) allRead = false;
        std::vector<uint8_t> buffer(kScanBufferBytes);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!later[i]) continue;
            for (const std::string& e : laterErrors[i]) console.error(e);
            if (later[i]->keptEverything()) {
                scanner.append(*later[i]);
                continue;
            }
            // Some id has more names than are kept, and the parts before
            // may know one this part did not count: it goes again, in order.
            std::vector<std::string> ignored;  // said the first time
            for (const Piece& p : parts[i]) scanPiece(p, scanner, buffer, ignored, advanced);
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
