#include "archive_names.h"

#include <filesystem>
#include <vector>

#include "file_io.h"
#include "platform.h"
#include "sample_names.h"

namespace pwcli {

namespace {
bool readText(const std::string& path, std::string& text, pw::Status& status) {
    status = pw::readSmallFile(path, pw::kMaxListingBytes, text);
    if (!status.ok()) text.clear();
    return status.ok();
}

bool existsAt(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(pw::fsPath(path), ec);
}
}  // namespace

bool loadIdentifierNames(const std::string& archive, const std::string& namesFile, pw::Archive& a,
                         const Console& console) {
    std::string text;
    pw::Status read;
    if (!namesFile.empty()) {
        if (!readText(namesFile, text, read)) {
            console.error(read.why);
            return false;
        }
    } else {
        const std::string listing = pw::companionListingPath(archive);
        if (existsAt(listing) && !readText(listing, text, read))
            console.warning(read.why + "; entries are shown by id");
    }
    pw::nameIdentifiers(a, text);
    return true;
}

bool reportBrokenArchive(const std::string& archive, const pw::ArchiveRead& read,
                         const Console& console) {
    bool broken = false;
    for (const pw::Problem& p : read.problems)
        if (p.breaksIndex) {
            console.error(archive + ": " + p.code + ": " + p.message);
            broken = true;
        }
    if (broken)
        console.error(archive + ": not a usable archive (packwright verify lists every problem)");
    return broken;
}

bool openArchive(const std::string& archive, pw::FileSource& src, pw::Archive& out,
                 const Console& console) {
    if (pw::Status s = src.open(archive); !s.ok()) {
        console.error(s.why);
        return false;
    }
    pw::ArchiveRead read = pw::readArchive(src);
    if (reportBrokenArchive(archive, read, console)) return false;
    // Readable all the same (a sound past the end of the file): said once here.
    for (const pw::Problem& p : read.problems)
        console.warning(archive + ": " + p.code + ": " + p.message);
    out = std::move(read.archive);
    return true;
}

bool openNamedArchive(const std::string& archive, const std::string& namesFile,
                      const Console& console, NamedArchive& out) {
    return openArchive(archive, out.src, out.archive, console) &&
           loadIdentifierNames(archive, namesFile, out.archive, console);
}

std::unordered_map<uint32_t, std::string> loadMaterialNames(const std::string& archive) {
    std::unordered_map<uint32_t, std::string> names;
    std::string text;
    pw::Status read;
    // The list's spelling first: the engine's names only fill what it lacks.
    if (const std::string path = pw::companionMaterialsPath(archive);
        existsAt(path) && readText(path, text, read))
        pw::forEachSampleName(
            text, [&names](std::string_view n) { names.try_emplace(pw::computeSampleId(n), n); });
    for (std::string_view n : pw::kEngineMaterials) names.try_emplace(pw::computeSampleId(n), n);
    return names;
}

std::string materialLabel(const std::unordered_map<uint32_t, std::string>& names, uint32_t hash) {
    auto it = names.find(hash);
    return it != names.end() ? it->second : pw::sampleIdName(hash);
}

}  // namespace pwcli
