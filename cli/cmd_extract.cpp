#include "cmd_extract.h"

#include <filesystem>
#include <set>

#include "archive_names.h"
#include "file_io.h"
#include "paths.h"
#include "sample_names.h"
#include "text.h"

namespace pwcli {

namespace {
// Names that one folder cannot hold side by side on a disk that ignores case.
std::string foldedKey(std::string s) {
    for (char& c : s) c = pw::asciiLower(c);
    return s;
}

pw::Status writeEntry(pw::FileSource& src, const pw::TpaEntry& e, const std::string& target,
                      std::vector<uint8_t>& buffer) {
    pw::AtomicOutFile out;
    if (pw::Status s = out.open(target); !s.ok()) return s;
    if (pw::Status s = src.file().seek(e.fileOffset); !s.ok()) return s;
    if (pw::Status s = pw::copyBytes(src.file(), out, e.fileSize, buffer); !s.ok()) return s;
    return out.commit();
}
}  // namespace

int runExtract(const ExtractOptions& opt, const Console& console) {
    NamedArchive archive;
    if (!openNamedArchive(opt.archive, opt.names, console, archive)) return kExitFailed;
    pw::FileSource& src = archive.src;
    const pw::TpaIndex& index = archive.index;
    const auto& names = archive.names;

    std::error_code ec;
    std::filesystem::create_directories(opt.dir, ec);
    if (!std::filesystem::is_directory(opt.dir, ec)) {
        console.error(opt.dir + ": not a folder and cannot be made one");
        return kExitFailed;
    }
    const std::string dir = pw::withTrailingSeparator(opt.dir);

    size_t written = 0, kept = 0, refused = 0, failed = 0;
    std::set<std::string> used;
    std::vector<uint8_t> buffer;
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const pw::TpaEntry& e = index.entries[i];
        const std::string who = "entry " + std::to_string(i);
        std::string name = names[i].value_or(pw::sampleIdHex(e.sampleId));
        if (std::string why = pw::unsafeNameReason(name); !why.empty()) {
            console.error(who + ": name \"" + name + "\" refused, not written: " + why);
            ++refused;
            continue;
        }
        if (!used.insert(foldedKey(name)).second) {
            std::string other = pw::sampleIdHex(e.sampleId);
            if (!used.insert(foldedKey(other)).second) {
                other += "_" + std::to_string(i);
                used.insert(foldedKey(other));
            }
            console.warning(who + ": " + name + ".cau is taken by an earlier entry; written as " +
                            other + ".cau");
            name = other;
        }
        const std::string target = dir + name + ".cau";
        if (!opt.force && std::filesystem::exists(target, ec)) {
            console.error(target + ": exists, kept (--force replaces it)");
            ++kept;
            continue;
        }
        if (pw::Status s = writeEntry(src, e, target, buffer); !s.ok()) {
            console.error(who + ": " + s.error);
            ++failed;
            continue;
        }
        ++written;
        console.result(target);
    }
    console.result(std::to_string(written) + " written, " + std::to_string(kept) + " kept, " +
                   std::to_string(refused) + " refused, " + std::to_string(failed) + " failed");
    return written == index.entries.size() ? kExitOk : kExitFailed;
}

}  // namespace pwcli
