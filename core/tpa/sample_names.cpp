/*
 * Converts between sample ids and sample names, and derives the listing lines and companion paths
 * that go with an archive. Ids print as eight upper-case hex digits. A name of "0x" plus eight hex
 * digits stands for its own id, and any other name is hashed by computeSampleId. IdClaims
 * remembers who first took each id, so a second claim fails with sharedIdFailure's message.
 * matchSampleNames hands listing names to archive entries by id through a sorted table, while
 * unsafeNameReason and nameForMessage vet names before they become file names or appear in
 * messages.
 */
#include "sample_names.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "paths.h"
#include "platform.h"
#include "printable.h"
#include "text.h"

namespace pw {

std::string sampleIdHex(SampleId id) {
    // Nine bytes hold eight digits and the terminator; "%08X" zero-pads, so id 0x1F prints as
    // "0000001F".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(id));
    return buf;
}

Status sharedIdFailure(std::string_view a, std::string_view b, SampleId id) {
    return Status::failure(std::string(a) + " and " + std::string(b) + " share sample id " +
                               sampleIdHex(id) + "; the game keeps only one",
                           "shared-id");
}

Status IdClaims::claim(SampleId id, std::string_view who, std::string asHolder) {
    // try_emplace adds an empty holder only for a new id; on a repeat it leaves the first holder
    // in place, so claim(7, "a.cau") then claim(7, "b.cau") fails with "b.cau and a.cau share
    // sample id 00000007".
    auto [it, added] = holders_.try_emplace(id);
    if (!added) return sharedIdFailure(who, it->second, id);
    it->second = asHolder.empty() ? std::string(who) : std::move(asHolder);
    return Status::success();
}

bool looksLikeListing(std::string_view text) {
    // Only the three-byte UTF-8 byte-order mark is skipped; any other leading bytes make the
    // prefix compare fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text.substr(0, kListingPrefix.size()) == kListingPrefix;
}

std::string sampleIdName(SampleId id) { return "0x" + sampleIdHex(id); }

namespace {
std::optional<SampleId> parseHex8(std::string_view digits) {
    // Exactly eight digits with no prefix: "1F" and "0x0000001F" both give nullopt, while
    // "0000001f" gives 0x1F.
    if (digits.size() != 8) return std::nullopt;
    SampleId id = 0;
    for (char c : digits) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (v < 0) return std::nullopt;
        id = (id << 4) | static_cast<SampleId>(v);
    }
    return id;
}
}  // namespace

std::optional<SampleId> idOfIdName(std::string_view name) {
    // The length test of 10 demands "0x" plus exactly eight digits, so "0x1F" is not an id name
    // and is hashed like any other name.
    if (name.size() != 10 || name[0] != '0' || (name[1] != 'x' && name[1] != 'X'))
        return std::nullopt;
    return parseHex8(name.substr(2));
}

SampleId sampleIdOfName(std::string_view name) {
    // value_or takes its argument by value, so computeSampleId runs even for an id name; its
    // result is used only when idOfIdName finds none.
    return idOfIdName(name).value_or(computeSampleId(name));
}

SampleId sampleIdOfArgument(std::string_view arg) {
    // Bare hex is tried first, so an argument of eight hex digits is always an id and never hashed
    // as a name.
    if (std::optional<SampleId> id = parseHex8(arg)) return *id;
    return sampleIdOfName(arg);
}

std::string sampleNameOfArgument(std::string_view arg) {
    // Follows the same rule as sampleIdOfArgument so the stored name yields the same id:
    // "0000001f" becomes "0x0000001F", which idOfIdName reads back as 0x1F.
    if (std::optional<SampleId> id = parseHex8(arg)) return sampleIdName(*id);
    return std::string(arg);
}

namespace {
// `path`, or `windowPath` (the window program names x.dat's listing
// x_SampleIDs.txt) when only that one is there.
std::string companionPath(const std::string& path, const std::string& windowPath) {
    // An error from exists counts as absent. windowPath is chosen only when path is missing and
    // windowPath is present; when neither exists, path is returned.
    std::error_code ec;
    if (path != windowPath && !std::filesystem::exists(fsPath(path), ec) &&
        std::filesystem::exists(fsPath(windowPath), ec))
        return windowPath;
    return path;
}
}  // namespace

std::string companionListingPath(const std::string& archivePath) {
    const std::string dir = dirOf(archivePath), file = fileNameOf(archivePath);
    // The preferred listing comes first; the window program's name is the fallback that
    // companionPath picks only when it alone exists.
    return companionPath(listingPathFor(dir, listingBaseNameOf(file)),
                         listingPathFor(dir, tpaBaseNameOf(file)));
}

std::string companionMaterialsPath(const std::string& archivePath) {
    const std::string dir = dirOf(archivePath), file = fileNameOf(archivePath);
    const std::string suffix(kMaterialsSuffix);
    // The materials list follows the same preference as the listing, with kMaterialsSuffix in
    // place of the listing's ending.
    return companionPath(dir + listingBaseNameOf(file) + suffix,
                         dir + tpaBaseNameOf(file) + suffix);
}

std::string listingLine(std::string_view sampleName) {
    std::string line(kListingPrefix);
    line += sampleName;
    // CR LF ends each line; forEachSampleName strips both the CR and the prefix when reading it
    // back.
    line += "\r\n";
    return line;
}

std::vector<std::string> parseSampleNames(std::string_view text) {
    std::vector<std::string> names;
    forEachSampleName(text, [&names](std::string_view n) { names.emplace_back(n); });
    return names;
}

std::vector<std::optional<std::string>> matchSampleNames(std::string_view text,
                                                         const std::vector<SampleId>& ids) {
    // (id, entry) in id order, entries of one id in archive order; `taken`
    // counts the names each id's run has handed out so far.
    std::vector<std::pair<SampleId, uint32_t>> slots(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) slots[i] = {ids[i], static_cast<uint32_t>(i)};
    // Pairs sort by id, then by index, so each id's slots form one run in archive order. For
    // example, ids {5,3,5} give (3,1),(5,0),(5,2).
    std::sort(slots.begin(), slots.end());
    std::vector<uint32_t> taken(slots.size(), 0);
    std::vector<std::optional<std::string>> names(ids.size());
    forEachSampleName(text, [&](std::string_view name) {
        const SampleId id = sampleIdOfName(name);
        // Searching for (id, 0) lands on the first slot of the id's run, since no index is below
        // 0.
        auto run = std::lower_bound(slots.begin(), slots.end(), std::make_pair(id, uint32_t{0}));
        if (run == slots.end() || run->first != id) return;
        const size_t first = static_cast<size_t>(run - slots.begin());
        // taken is kept only at the run's first slot. In the {5,3,5} example, the first name of id
        // 5 goes to entry 0 and the second to entry 2. A third finds slot 3 past the end and is
        // dropped.
        const size_t next = first + taken[first];
        if (next >= slots.size() || slots[next].first != id) return;
        names[slots[next].second] = std::string(name);
        ++taken[first];
    });
    return names;
}

namespace {
// Windows opens a device, not a file, for these names with any extension.
bool isReservedDeviceName(std::string_view name) {
    // The base is the text before the first dot, with trailing spaces cut and letters upper-cased,
    // so "com1 .txt" is tested as "COM1".
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = asciiUpper(c);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}
}  // namespace

std::string unsafeNameReason(std::string_view name) {
    // Checks run in order and the first hit is reported, so a name holding both a separator and a
    // control character reports the separator. ".." is refused anywhere in the name, including
    // "a..b".
    if (name.empty()) return "the name is empty";
    if (name.find("..") != std::string_view::npos) return "the name holds \"..\"";
    for (char c : name) {
        if (isSeparator(c)) return "the name holds a path separator";
        if (c == ':') return "the name holds a colon (a drive letter or stream name)";
        if (std::string_view("<>\"|?*").find(c) != std::string_view::npos)
            return std::string("the name holds ") + c + ", which Windows does not allow";
    }
    if (holdsControl(name)) return "the name holds a control character";
    // back() is reached only with a non-empty name, since the empty case returned first.
    if (name.back() == '.' || name.back() == ' ')
        return "the name ends in a dot or space, which Windows drops";
    if (isReservedDeviceName(name)) return "the name is a Windows device name";
    return "";
}

std::string nameForMessage(std::string_view name) {
    if (name.size() <= kMaxNameInMessage) return std::string(name);
    size_t cut = kMaxNameInMessage;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut)) + "... (" + std::to_string(name.size()) + " bytes)";
}

}  // namespace pw
