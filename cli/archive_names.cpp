#include "archive_names.h"

#include <filesystem>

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
}  // namespace

bool loadEntryNames(const std::string& archive, const std::string& namesFile,
                    const pw::TpaIndex& index, const Console& console,
                    std::vector<std::optional<std::string>>& names) {
    std::string text;
    pw::Status read;
    if (!namesFile.empty()) {
        if (!readText(namesFile, text, read)) {
            console.error(read.error);
            return false;
        }
    } else {
        const std::string listing = pw::companionListingPath(archive);
        std::error_code ec;
        if (std::filesystem::exists(pw::fsPath(listing), ec) && !readText(listing, text, read))
            console.warning(read.error + "; entries are shown by id");
    }
    // Entry 0 is always the placeholder; the listing has no line for it.
    std::vector<pw::SampleId> ids;
    ids.reserve(index.entries.size());
    for (size_t i = 1; i < index.entries.size(); ++i) ids.push_back(index.entries[i].sampleId);
    std::vector<std::optional<std::string>> listed = pw::matchSampleNames(text, ids);
    names.assign(index.entries.size(), std::nullopt);
    if (!names.empty()) names[0] = "missing";
    for (size_t i = 0; i < listed.size(); ++i) names[i + 1] = std::move(listed[i]);
    return true;
}

bool reportBrokenIndex(const std::string& archive, const pw::TpaIndex& index,
                       const Console& console) {
    if (index.usable()) return false;
    for (const pw::Problem& p : index.problems)
        if (p.breaksIndex) console.error(archive + ": " + p.code + ": " + p.message);
    console.error(archive + ": not a usable archive (packwright verify lists every problem)");
    return true;
}

bool openNamedArchive(const std::string& archive, const std::string& namesFile,
                      const Console& console, NamedArchive& out) {
    if (pw::Status s = out.src.open(archive); !s.ok()) {
        console.error(s.error);
        return false;
    }
    out.index = pw::readTpaIndex(out.src);
    if (reportBrokenIndex(archive, out.index, console)) return false;
    return loadEntryNames(archive, namesFile, out.index, console, out.names);
}

}  // namespace pwcli
