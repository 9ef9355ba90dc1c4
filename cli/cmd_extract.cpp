#include "cmd_extract.h"

#include <cstdio>
#include <filesystem>
#include <set>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "archive_names.h"
#include "file_io.h"
#include "paths.h"
#include "placeholder.h"
#include "platform.h"
#include "printable.h"
#include "sample_names.h"
#include "text.h"
#include "wav_writer.h"

namespace pwcli {

namespace {
// Names that one folder cannot hold side by side on a disk that ignores case.
std::string foldedKey(std::string s) {
    for (char& c : s) c = pw::asciiLower(c);
    return s;
}

// What one entry becomes: `head`, then `length` bytes of the archive from
// `from`, then a zero pad byte when `pad` is set.
struct Output {
    std::vector<uint8_t> head;
    uint64_t from = 0, length = 0;
    bool pad = false;
};

pw::Status outputFor(pw::FileSource& src, const pw::TpaEntry& e, bool wav, Output& out) {
    out = Output{};
    if (!wav) {
        out.from = e.fileOffset;
        out.length = e.fileSize;
        return pw::Status::success();
    }
    pw::SliceSource cau(src, e.fileOffset, e.fileSize);
    pw::WavPlan plan;
    if (pw::Status s = pw::planCauToWav(cau, plan); !s.ok()) return s;
    out.head = std::move(plan.header.bytes);
    out.from = e.fileOffset + plan.dataOffset;
    out.length = plan.dataSize;
    out.pad = plan.pad;
    return pw::Status::success();
}

pw::Status writeToFile(pw::FileSource& src, const Output& o, const std::string& target,
                       std::vector<uint8_t>& buffer) {
    pw::AtomicOutFile out;
    if (pw::Status s = out.open(target); !s.ok()) return s;
    if (pw::Status s = out.write(o.head.data(), o.head.size()); !s.ok()) return s;
    if (pw::Status s = src.file().seek(o.from); !s.ok()) return s;
    if (pw::Status s = pw::copyBytes(src.file(), out, o.length, buffer); !s.ok()) return s;
    const uint8_t zero = 0;
    if (o.pad)
        if (pw::Status s = out.write(&zero, 1); !s.ok()) return s;
    return out.commit();
}

pw::Status writeToStdout(pw::FileSource& src, const Output& o) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    auto put = [](const void* p, size_t n) { return n == 0 || std::fwrite(p, 1, n, stdout) == n; };
    const pw::Status broken = pw::Status::failure("cannot write to standard output");
    if (!put(o.head.data(), o.head.size())) return broken;
    if (pw::Status s = src.file().seek(o.from); !s.ok()) return s;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(o.length, 1 << 16)));
    for (uint64_t done = 0; done < o.length;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(o.length - done, buffer.size()));
        if (pw::Status s = src.file().readExact(buffer.data(), want); !s.ok()) return s;
        if (!put(buffer.data(), want)) return broken;
        done += want;
    }
    const uint8_t zero = 0;
    if (o.pad && !put(&zero, 1)) return broken;
    return std::fflush(stdout) == 0 ? pw::Status::success() : broken;
}

// The entries asked for, in archive order: every entry named or given by id,
// or else all but the placeholder (unless --placeholder). False after a
// message for one that no entry answers to.
bool selectEntries(const ExtractOptions& opt, const NamedArchive& archive, const Console& console,
                   std::vector<size_t>& chosen) {
    const auto& entries = archive.index.entries;
    std::vector<bool> take(entries.size(), opt.entries.empty());
    if (opt.entries.empty() && !opt.placeholder) take[0] = false;
    bool allFound = true;
    for (const std::string& arg : opt.entries) {
        const pw::SampleId id = pw::sampleIdOfArgument(arg);
        bool found = false;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].sampleId == id) take[i] = found = true;
        if (!found) {
            console.error(opt.archive + ": no entry is named " + arg + " (sample id " +
                          pw::sampleIdHex(id) + ")");
            allFound = false;
        }
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (take[i]) chosen.push_back(i);
    return allFound;
}
}  // namespace

int runExtract(const ExtractOptions& opt, const Console& console) {
    NamedArchive archive;
    if (!openNamedArchive(opt.archive, opt.names, console, archive)) return kExitFailed;
    pw::FileSource& src = archive.src;
    const pw::TpaIndex& index = archive.index;
    const auto& names = archive.names;

    std::vector<size_t> chosen;
    if (!selectEntries(opt, archive, console, chosen)) {
        console.error("extract: nothing was written");
        return kExitFailed;
    }
    if (opt.dir == "-") {
        if (chosen.size() != 1) {
            console.error("extract: -o - writes one entry to standard output; " +
                          std::to_string(chosen.size()) +
                          " are selected (name one entry, by name or id)");
            return kExitUsage;
        }
        Output o;
        pw::Status s = outputFor(src, index.entries[chosen[0]], opt.wav, o);
        if (s.ok()) s = writeToStdout(src, o);
        if (!s.ok()) {
            console.error("entry " + std::to_string(chosen[0]) + ": " + s.error);
            return kExitFailed;
        }
        return kExitOk;
    }

    std::error_code ec;
    std::filesystem::create_directories(pw::fsPath(opt.dir), ec);
    if (std::error_code isDir; !std::filesystem::is_directory(pw::fsPath(opt.dir), isDir)) {
        console.error(opt.dir + ": not a folder and cannot be made one" +
                      (ec ? " (" + ec.message() + ")" : std::string()));
        return kExitFailed;
    }
    const std::string dir = pw::withTrailingSeparator(opt.dir);
    const std::string extension = opt.wav ? ".wav" : ".cau";

    size_t written = 0, kept = 0, renamed = 0, failed = 0;
    std::set<std::string> used;
    std::vector<uint8_t> buffer;
    // A name no disk can hold, or one an earlier entry took, gives way to the
    // entry's id form: every entry asked for is written, on every platform alike.
    auto idName = [&used](const pw::TpaEntry& e, size_t i) {
        std::string name = pw::sampleIdName(e.sampleId);
        if (!used.insert(foldedKey(name)).second) {
            name += "_" + std::to_string(i);
            used.insert(foldedKey(name));
        }
        return name;
    };
    for (size_t i : chosen) {
        const pw::TpaEntry& e = index.entries[i];
        const std::string who = "entry " + std::to_string(i);
        // An id name packs back to the same id.
        std::string name = names[i].value_or(pw::sampleIdName(e.sampleId));
        if (std::string why = pw::unsafeNameReason(name); !why.empty()) {
            const std::string other = idName(e, i);
            console.warning(who + ": name \"" + pw::printable(pw::nameForMessage(name)) +
                            "\" cannot be a file name (" + why + "); written as " + other +
                            extension);
            name = other;
            ++renamed;
        } else if (!used.insert(foldedKey(name)).second) {
            const std::string other = idName(e, i);
            // Also when the names differ only in case: one file on such a disk.
            console.warning(who + ": " + pw::printable(pw::nameForMessage(name)) + extension +
                            " is taken by an earlier entry; written as " + other + extension);
            name = other;
            ++renamed;
        }
        const std::string target = dir + name + extension;
        if (pw::sameFile(target, opt.archive)) {
            console.error(target + ": is the archive itself; not written");
            ++failed;
            continue;
        }
        if (!opt.force && std::filesystem::exists(pw::fsPath(target), ec)) {
            console.error(target + ": exists, kept (--force replaces it)");
            ++kept;
            continue;
        }
        Output o;
        pw::Status s = outputFor(src, e, opt.wav, o);
        if (s.ok()) s = writeToFile(src, o, target, buffer);
        if (!s.ok()) {
            console.error(who + ": " + s.error);
            ++failed;
            continue;
        }
        ++written;
        console.result(target);
    }
    console.result(std::to_string(written) + " written, " + std::to_string(kept) + " kept, " +
                   std::to_string(renamed) + " renamed, " + std::to_string(failed) + " failed");
    return written == chosen.size() ? kExitOk : kExitFailed;
}

}  // namespace pwcli
