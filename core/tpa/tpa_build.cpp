#include "tpa_build.h"

#include <algorithm>
#include <filesystem>

#include "byte_source.h"
#include "cau_reader.h"
#include "file_io.h"
#include "paths.h"
#include "placeholder.h"
#include "platform.h"
#include "printable.h"
#include "sample_id.h"
#include "sample_names.h"
#include "text.h"
#include "tpa_format.h"

namespace pw {

namespace {
constexpr size_t kMinCauFiles = 3;
constexpr uint64_t kMaxArchiveLength = 0xFFFFFFFFu;

BuildResult failed(std::string why) {
    BuildResult r;
    r.outcome = BuildOutcome::Failed;
    r.reason = std::move(why);
    return r;
}

// A CAU file seen through the head its copy read and the size queried before:
// the header checks cost no I/O, and only a caption block opens the file again.
class CopiedHeadSource : public ByteSource {
public:
    CopiedHeadSource(const std::string& path, uint64_t size, const CauHeaderBytes& head)
        : path_(path), size_(size), head_(head) {}
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void* dst, size_t n) override {
        if (!rangeInside(offset, n, size_)) return false;
        if (offset + n <= head_.size()) {
            std::copy_n(head_.data() + offset, n, static_cast<uint8_t*>(dst));
            return true;
        }
        if (!opened_) {
            opened_ = true;
            failed_ = !rest_.open(path_).ok();
        }
        return !failed_ && rest_.readAt(offset, dst, n);
    }
    bool failed() const override { return failed_ || rest_.failed(); }

private:
    const std::string& path_;
    uint64_t size_;
    const CauHeaderBytes& head_;
    bool opened_ = false, failed_ = false;
    FileSource rest_;
};

std::string notUsableCau(const std::string& path, const CauRead& r) {
    return path + ": not a usable CAU file: " + r.reason;
}

// Entry 0 carries the first 36 bytes of the placeholder file; when that file is
// missing or short, the built-in image's own header (the game refuses an entry
// whose header lacks the magic).
CauHeaderBytes placeholderHeader(const std::string& placeholderPath) {
    CauHeaderBytes h;
    InFile f;
    if (f.open(placeholderPath).ok() && f.readExact(h.data(), h.size()).ok()) return h;
    std::copy_n(placeholderImage().begin(), h.size(), h.begin());
    return h;
}

bool foldedEqual(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiUpper(x) == asciiUpper(y);
           });
}

// Why a CAU file could not be sized; only on this failure path is it
// looked at twice.
std::string sizeFailure(const std::string& path, const std::error_code& ec) {
    std::error_code again;
    auto st = std::filesystem::status(fsPath(path), again);
    if (!again && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
        return path + ": not a regular file";
    return path + ": " + ec.message();
}
}  // namespace

std::vector<std::string> listCauFiles(const std::string& cauDir, Status& status) {
    return listMatching(cauDir, ".cau", status);
}

void sortNamesFoldedUpper(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<uint8_t>(asciiUpper(x)) < static_cast<uint8_t>(asciiUpper(y));
            });
    });
}

BuildResult buildTpaArchive(const std::string& cauDir, const std::string& tpaFileName,
                            const std::string& tpaBaseName, const std::string& placeholderPath,
                            const ProgressFn& progress) {
    Status listed;
    std::vector<std::string> names = listCauFiles(cauDir, listed);
    if (!listed.ok()) return failed(listed.error);
    return buildTpaArchiveFrom(cauDir, names, tpaFileName, tpaBaseName, placeholderPath, progress);
}

BuildResult buildTpaArchiveFrom(const std::string& cauDir, const std::vector<std::string>& names,
                                const std::string& tpaFileName, const std::string& tpaBaseName,
                                const std::string& placeholderPath, const ProgressFn& progress) {
    const PackTarget target{cauDir + tpaFileName, listingPathFor(cauDir, tpaBaseName), false};
    return buildTpaArchiveTo(cauDir, names, target, placeholderPath, progress);
}

BuildResult buildTpaArchiveTo(const std::string& cauDir, const std::vector<std::string>& names,
                              const PackTarget& target, const std::string& placeholderPath,
                              const ProgressFn& progress) {
    const size_t n = names.size();
    if (n < kMinCauFiles) {
        BuildResult r;
        r.outcome = BuildOutcome::Cancelled;
        r.reason = "found " + std::to_string(n) + " CAU file" + (n == 1 ? "" : "s") + " in " +
                   (cauDir.empty() ? std::string(".") : cauDir) +
                   "; an archive needs at least three";
        return r;
    }

    // A control byte would reach the listing (a line break adds a line) and
    // every terminal that shows the name.
    for (const std::string& name : names)
        if (holdsControl(name))
            return failed(cauDir + printable(name) +
                          ": the name holds a control character; rename the file");

    // Writing over an input would put the archive where a sound was, and the
    // next pack would take the archive for a sound.
    for (const std::string& name : names)
        if (foldedEqual(cauDir + name, target.archivePath))
            return failed(target.archivePath + " is one of the CAU files being packed (" + cauDir +
                          name + "); choose another archive name");

    // Sizes first, so an archive past what the u32 fields can describe fails
    // before anything is written.
    const uint64_t indexLength = tpaIndexLength(n);
    // This is each file's one size query: the copy below takes these sizes.
    uint64_t total = indexLength + kPlaceholderSize;
    std::vector<uint64_t> sizes(n);
    for (size_t i = 0; i < n; ++i) {
        std::error_code ec;
        sizes[i] = std::filesystem::file_size(fsPath(cauDir + names[i]), ec);  // regular files only
        if (ec) return failed(sizeFailure(cauDir + names[i], ec));
        total += sizes[i];
    }
    if (total > kMaxArchiveLength)
        return failed("the archive would be " + std::to_string(total) +
                      " bytes, more than the 4,294,967,295 its format can describe");

    std::vector<TpaEntry> entries(n + 1);
    entries[0].sampleId = kPlaceholderId;
    entries[0].fileOffset = static_cast<uint32_t>(indexLength);
    entries[0].fileSize = kPlaceholderSize;
    entries[0].cauHeader = placeholderHeader(placeholderPath);

    // The listing's temporary file is made first, in the listing's folder, so
    // that what could stop it (its name, a folder in its place) stops the
    // build before anything large is written.
    AtomicOutFile list;
    if (Status s = list.open(target.listingPath); !s.ok()) return failed(s.error);
    AtomicOutFile archive;
    if (Status s = archive.open(target.archivePath); !s.ok()) return failed(s.error);
    std::vector<uint8_t> buffer(kCopyBufferSize, 0);
    // The index goes in last; reserve its place, then the placeholder sound.
    if (Status s = archive.write(buffer.data(), static_cast<size_t>(indexLength)); !s.ok())
        return failed(s.error);
    if (Status s = archive.write(placeholderImage().data(), kPlaceholderSize); !s.ok())
        return failed(s.error);

    std::string listing;
    std::vector<std::string> refused;
    uint64_t offset = indexLength + kPlaceholderSize;
    for (size_t i = 0; i < n; ++i) {
        const std::string sampleName = names[i].substr(0, names[i].size() - 4);
        listing += listingLine(sampleName);
        TpaEntry& e = entries[i + 1];
        e.sampleId = target.idNames ? sampleIdOfName(sampleName) : computeSampleId(sampleName);
        e.fileOffset = static_cast<uint32_t>(offset);
        e.fileSize = static_cast<uint32_t>(sizes[i]);
        const std::string path = cauDir + names[i];
        if (!refused.empty()) {  // no more copying; only naming what else is refused
            FileSource src;
            if (Status s = src.open(path); !s.ok())
                refused.push_back(s.error);
            else if (CauRead c = readCau(src); !c.ok())
                refused.push_back(notUsableCau(path, c));
            continue;
        }
        // Shorter than 36 bytes: the rest of the entry's copy stays zero.
        if (Status s = appendWholeFile(path, sizes[i], e.cauHeader.data(), kCauHeaderSize, archive,
                                       buffer);
            !s.ok())
            return failed(s.error);
        if (target.checkCau) {
            CopiedHeadSource src(path, sizes[i], e.cauHeader);
            if (CauRead c = readCau(src); !c.ok()) refused.push_back(notUsableCau(path, c));
        }
        offset += sizes[i];
        if (progress) progress(i + 1, n);
    }

    if (!refused.empty()) {  // the temporary files go with `archive` and `list`
        BuildResult r = failed(std::to_string(refused.size()) + " of the files are not CAU sounds");
        r.refused = std::move(refused);
        return r;
    }

    TpaHeader header;
    header.entryCount = static_cast<uint32_t>(n + 1);
    header.entryCount2 = header.entryCount;
    header.archiveLength = static_cast<uint32_t>(offset);
    std::vector<uint8_t> index;
    index.reserve(static_cast<size_t>(indexLength));
    auto h = encodeTpaHeader(header);
    index.insert(index.end(), h.begin(), h.end());
    for (const TpaEntry& e : entries) {
        auto b = encodeTpaEntry(e);
        index.insert(index.end(), b.begin(), b.end());
    }
    if (Status s = archive.seek(0); !s.ok()) return failed(s.error);
    if (Status s = archive.write(index.data(), index.size()); !s.ok()) return failed(s.error);

    if (Status s = list.write(listing.data(), listing.size()); !s.ok()) return failed(s.error);
    if (PairCommit c = commitArchiveAndListing(archive, &list); !c.status.ok()) {
        BuildResult r = failed(c.status.error);
        r.archiveReplaced = c.archiveReplaced;
        r.packed = n;
        r.archiveLength = offset;
        return r;
    }

    BuildResult r;
    r.outcome = BuildOutcome::Built;
    r.packed = n;
    r.archiveLength = offset;
    return r;
}

}  // namespace pw
