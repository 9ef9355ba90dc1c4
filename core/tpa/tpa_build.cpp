/*
 * Builds the model of a folder pack and writes it through writeArchive. buildTpaArchive lists the
 * folder, buildTpaArchiveFrom fixes the window program's archive and listing paths, and
 * buildTpaArchiveTo enforces the file minimum and builds the model with packedArchive.
 * writePackedArchive then vets names and the target before writing. The model holds the
 * placeholder first, with a header copy from placeholderPath or the built-in image, then one
 * identifier and one File sound per name, each sized once. With checkCau, CopiedHeadSource serves
 * header reads from the copy already read and opens the file only for reads beyond it.
 */
#include "tpa_build.h"

#include <algorithm>
#include <filesystem>

#include "archive_writer.h"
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
BuildResult failed(std::string why) {
    BuildResult r;
    r.outcome = BuildOutcome::Failed;
    r.why = std::move(why);
    return r;
}

// A CAU file seen through the head its copy read and the size queried before:
// the header checks cost no I/O, and only a caption block opens the file again.
class CopiedHeadSource : public ByteSource {
public:
    // Keeps references to the path and the head, so both must outlive the source; the check lambda
    // builds and uses it within one call.
    CopiedHeadSource(const std::string& path, uint64_t size, const CauHeaderBytes& head)
        : path_(path), size_(size), head_(head) {}
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void* dst, size_t n) override {
        // A read past the size queried earlier fails before any copying or file access.
        if (!rangeInside(offset, n, size_)) return false;
        // Only reads lying wholly inside the head are served from memory; one that straddles its
        // end goes to the file.
        if (offset + n <= head_.size()) {
            std::copy_n(head_.data() + offset, n, static_cast<uint8_t*>(dst));
            return true;
        }
        // The file is opened at most once; a failed open is remembered, so later reads fail
        // without retrying.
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
    return path + ": not a usable CAU file: " + r.why;
}

// Entry 0 carries the first 36 bytes of the placeholder file; when that file is
// missing or short, the built-in image's own header (the game refuses an entry
// whose header lacks the magic).
CauHeaderBytes placeholderHeader(const std::string& placeholderPath) {
    CauHeaderBytes h;
    InFile f;
    // A failed open or a short read leaves h partly filled, and the copy below overwrites all of
    // it with the image's header.
    if (f.open(placeholderPath).ok() && f.readExact(h.data(), h.size()).ok()) return h;
    std::copy_n(placeholderImage().begin(), h.size(), h.begin());
    return h;
}

// Why a CAU file could not be sized; only on this failure path is it
// looked at twice.
std::string sizeFailure(const std::string& path, const std::error_code& ec) {
    std::error_code again;
    // A second status query runs only to word the message: a folder named "x.cau" reports "not a
    // regular file" instead of the file_size error text.
    auto st = std::filesystem::status(fsPath(path), again);
    if (!again && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
        return path + ": not a regular file";
    return path + ": " + ec.message();
}
}  // namespace

Result<std::vector<std::string>> listCauFiles(const std::string& cauDir) {
    return listMatching(cauDir, ".cau");
}

void sortNamesFoldedUpper(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                // Bytes compare unsigned after folding, so "a.cau" sorts before "_x.cau" ('A' is
                // 0x41, '_' is 0x5F), although plain byte order puts 'a' (0x61) after '_', and
                // bytes above 0x7F sort after all ASCII.
                return static_cast<uint8_t>(asciiUpper(x)) < static_cast<uint8_t>(asciiUpper(y));
            });
    });
}

BuildResult buildTpaArchive(const std::string& cauDir, const std::string& tpaFileName,
                            const std::string& tpaBaseName, const std::string& placeholderPath,
                            const ProgressFn& progress) {
    const Result<std::vector<std::string>> listed = listCauFiles(cauDir);
    if (!listed.ok()) return failed(listed.status.why);
    return buildTpaArchiveFrom(cauDir, listed.value, tpaFileName, tpaBaseName, placeholderPath,
                               progress);
}

BuildResult buildTpaArchiveFrom(const std::string& cauDir, const std::vector<std::string>& names,
                                const std::string& tpaFileName, const std::string& tpaBaseName,
                                const std::string& placeholderPath, const ProgressFn& progress) {
    // The archive goes into cauDir itself; idNames, checkCau and minFiles keep PackTarget's
    // defaults.
    const PackTarget target{cauDir + tpaFileName, listingPathFor(cauDir, tpaBaseName), false};
    return buildTpaArchiveTo(cauDir, names, target, placeholderPath, progress);
}

Result<Archive> packedArchive(const std::string& cauDir, const std::vector<std::string>& names,
                              const std::string& placeholderPath, bool idNames) {
    Archive out;
    // The extra slot is for the placeholder, which always comes first.
    out.sounds.reserve(names.size() + 1);
    out.ids.reserve(names.size() + 1);
    ArchiveSound ph;
    ph.origin = SoundOrigin::Placeholder;
    ph.size = kPlaceholderSize;
    out.sounds.push_back(ph);
    // The window program's layout carries no floats.
    Identifier first;
    first.id = kPlaceholderId;
    first.attenuation = first.volume = kZeroBits;
    // The placeholder's sound is the built-in image of kPlaceholderSize bytes; only its header
    // copy can come from the file.
    first.header = placeholderHeader(placeholderPath);
    first.name = "missing";
    out.ids.push_back(std::move(first));
    for (const std::string& fileName : names) {
        const std::string path = cauDir + fileName;
        std::error_code ec;
        // This is each file's one size query: the copy takes this size.
        const uint64_t size = std::filesystem::file_size(fsPath(path), ec);  // regular files only
        // The first file that cannot be sized ends the build; no later file is looked at.
        if (ec) return Status::failure(sizeFailure(path, ec));
        if (size > kMaxArchiveLength)
            return Status::failure(path + ": " + num(size) +
                                   " bytes, more than an archive can hold");
        Identifier i;
        // Drops the last four characters, the extension that listCauFiles matched in any case, so
        // "Roar.CAU" gives "Roar".
        const std::string sampleName = fileName.substr(0, fileName.size() - 4);
        // With idNames, "0x0000001F.cau" keeps id 0x1F; without it, even such a name is hashed.
        i.id = idNames ? sampleIdOfName(sampleName) : computeSampleId(sampleName);
        // The index the sound is about to take: the placeholder holds 0, so the first file's
        // identifier points at sound 1.
        i.sound = out.sounds.size();
        i.attenuation = i.volume = kZeroBits;
        // The header copy is not set here and comes from the sound's own file when written.
        i.headerFromSound = true;
        i.name = sampleName;
        out.sounds.push_back(ArchiveSound::ofFile(path, size));
        out.ids.push_back(std::move(i));
    }
    return out;
}

namespace {
std::string countWord(size_t n) {
    static const char* const words[] = {"no", "one", "two", "three"};
    // Counts below four are spelled out, so the default minimum gives "three" and 5 gives "5".
    return n < 4 ? words[n] : std::to_string(n);
}
}  // namespace

BuildResult buildTpaArchiveTo(const std::string& cauDir, const std::vector<std::string>& names,
                              const PackTarget& target, const std::string& placeholderPath,
                              const ProgressFn& progress) {
    const size_t n = names.size();
    if (n < target.minFiles) {
        BuildResult r;
        r.outcome = BuildOutcome::Cancelled;
        // With one file and an empty cauDir, this reads "found 1 CAU file in .; an archive needs
        // at least three".
        r.why = "found " + std::to_string(n) + " CAU file" + (n == 1 ? "" : "s") + " in " +
                (cauDir.empty() ? std::string(".") : cauDir) + "; an archive needs at least " +
                countWord(target.minFiles);
        return r;
    }
    const Result<Archive> a = packedArchive(cauDir, names, placeholderPath, target.idNames);
    if (!a.ok()) return failed(a.status.why);
    return writePackedArchive(a.value, cauDir, names, target, progress);
}

BuildResult writePackedArchive(const Archive& a, const std::string& cauDir,
                               const std::vector<std::string>& names, const PackTarget& target,
                               const ProgressFn& progress) {
    // A control byte would reach the listing (a line break adds a line) and
    // every terminal that shows the name.
    for (const std::string& name : names)
        if (holdsControl(name))
            return failed(cauDir + printable(name) +
                          ": the name holds a control character; rename the file");

    // Writing over an input would put the archive where a sound was, and the
    // next pack would take the archive for a sound.
    for (const std::string& name : names)
        if (equalsNoCase(cauDir + name, target.archivePath))
            return failed(target.archivePath + " is one of the CAU files being packed (" + cauDir +
                          name + "); choose another archive name");

    SoundCheck check;
    // Without checkCau the check stays empty, and writeArchive vets no file contents.
    if (target.checkCau)
        check = [](const ArchiveSound& s, const CauHeaderBytes* head) -> std::string {
            // A head pointer means the writer has already read the header, so readCau's header
            // reads cost no I/O. Otherwise the file is opened fresh. An empty string means the
            // sound is usable.
            if (head) {
                CopiedHeadSource src(s.path, s.size, *head);
                if (CauRead c = readCau(src); !c.ok()) return notUsableCau(s.path, c);
                return {};
            }
            FileSource src;
            if (Status st = src.open(s.path); !st.ok()) return st.why;
            if (CauRead c = readCau(src); !c.ok()) return notUsableCau(s.path, c);
            return {};
        };
    const ArchiveTarget to{target.archivePath, target.listingPath, {}};
    WriteResult w = writeArchive(a, to, progress, check);
    if (!w.refused.empty()) {
        BuildResult r =
            failed(std::to_string(w.refused.size()) + " of the files are not CAU sounds");
        r.refused = std::move(w.refused);
        return r;
    }
    size_t packed = a.ids.size();
    // Identifiers less the placeholder's: a packedArchive model of five names has six identifiers
    // and reports 5 packed.
    if (a.placeholder() != Archive::npos) --packed;
    if (!w.status.ok()) {
        BuildResult r = failed(w.status.why);
        // archiveReplaced tells the caller whether the old archive is already gone even though the
        // build failed.
        r.archiveReplaced = w.archiveReplaced;
        r.packed = packed;
        return r;
    }
    BuildResult r;
    r.outcome = BuildOutcome::Built;
    r.packed = packed;
    r.archiveLength = w.archiveLength;
    return r;
}

}  // namespace pw
