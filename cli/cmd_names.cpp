#include "cmd_names.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "archive_names.h"
#include "file_io.h"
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

bool scanFile(const SourceFile& file, pw::NameScanner& scanner, std::vector<uint8_t>& buffer,
              const Console& console, const std::function<void(uint64_t)>& advanced) {
    pw::InFile in;
    if (pw::Status s = in.open(file.path); !s.ok()) {
        console.error(s.error);
        return false;
    }
    for (;;) {
        const size_t n = in.read(buffer.data(), buffer.size());
        scanner.feed(buffer.data(), n);
        advanced(n);
        if (n < buffer.size()) break;
    }
    scanner.endSource();
    if (in.failed()) {
        console.error(file.path + ": read failed part way; its remaining bytes were not scanned");
        return false;
    }
    return true;
}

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
    uint64_t total = 0, done = 0;
    for (const SourceFile& f : files) total += f.size;
    {
        constexpr unsigned kMiB = 20;
        Progress progress(console, "scanning, MiB");
        const auto totalMiB = static_cast<size_t>((total + (uint64_t{1} << kMiB) - 1) >> kMiB);
        auto advanced = [&](uint64_t n) {
            done += n;
            progress(static_cast<size_t>(std::min(done, total) >> kMiB), totalMiB);
        };
        std::vector<uint8_t> buffer(pw::kCopyBufferSize);
        for (const SourceFile& f : files)
            if (!scanFile(f, scanner, buffer, console, advanced)) allRead = false;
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
