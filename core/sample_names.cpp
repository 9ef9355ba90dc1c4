/*
 * Converts between sample names and ids, and reads and writes the listing that sits beside an
 * archive. An id is written as "0x" and eight upper-case hex digits, and such a text is read back
 * as that id instead of being hashed; any other text is hashed with computeSampleId. listingLine
 * writes a line with kListingPrefix and CRLF, and parseSampleNames reads lines back with or
 * without that prefix. SampleNameMatcher hands the parsed names out by id.
 */
#include "sample_names.h"

#include <cstdio>
#include <filesystem>

#include "paths.h"

namespace pw {

std::string sampleIdHex(SampleId id) {
    // Eight digits, zero-padded, plus the terminator: 0xABCD gives "0000ABCD".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(id));
    return buf;
}

std::string sampleIdName(SampleId id) { return "0x" + sampleIdHex(id); }

namespace {
// Only exactly eight hex digits in either case are accepted, so "ABCD" or "0000ABCDE" gives
// nullopt.
std::optional<SampleId> parseHex8(std::string_view digits) {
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
    if (name.size() != 10 || name[0] != '0' || (name[1] != 'x' && name[1] != 'X'))
        return std::nullopt;
    return parseHex8(name.substr(2));
}

SampleId sampleIdOfName(std::string_view name) {
    // "0x0000abcd" gives 0x0000ABCD unhashed, while "0x0000abcg" fails to parse and is hashed as a
    // name.
    return idOfIdName(name).value_or(computeSampleId(name));
}

SampleId sampleIdOfArgument(std::string_view arg) {
    // A bare argument of eight hex digits, such as "0000ABCD", is taken as the id itself rather
    // than hashed.
    if (std::optional<SampleId> id = parseHex8(arg)) return *id;
    return sampleIdOfName(arg);
}

std::string sampleNameOfArgument(std::string_view arg) {
    if (std::optional<SampleId> id = parseHex8(arg)) return sampleIdName(*id);
    return std::string(arg);
}

std::string companionListingPath(const std::string& archivePath) {
    const std::string dir = dirOf(archivePath), file = fileNameOf(archivePath);
    const std::string path = listingPathFor(dir, listingBaseNameOf(file));
    // The window program names x.dat's listing x_SampleIDs.txt.
    const std::string windowPath = listingPathFor(dir, tpaBaseNameOf(file));
    std::error_code ec;
    // The other spelling is used only when the usual file is absent and that one exists; an error
    // from exists counts as absent.
    if (path != windowPath && !std::filesystem::exists(path, ec) &&
        std::filesystem::exists(windowPath, ec))
        return windowPath;
    return path;
}

std::string listingLine(std::string_view sampleName) {
    std::string line(kListingPrefix);
    line += sampleName;
    line += "\r\n";
    return line;
}

std::vector<std::string> parseSampleNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        // Handles both LF and CRLF endings; blank lines give no name.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kListingPrefix.size()) == kListingPrefix)
            names.emplace_back(line.substr(kListingPrefix.size()));
        else if (!line.empty())
            names.emplace_back(line);
    }
    return names;
}

SampleNameMatcher::SampleNameMatcher(const std::vector<std::string>& names) {
    // Names that hash alike stay in their given order under one id.
    for (const std::string& n : names) byId_[sampleIdOfName(n)].push_back(n);
}

bool SampleNameMatcher::take(SampleId id, std::string& name) {
    auto it = byId_.find(id);
    if (it == byId_.end() || it->second.empty()) return false;
    // Each name is handed out once, earliest listed first, and a repeated name is handed out as
    // often as it was listed.
    name = std::move(it->second.front());
    it->second.pop_front();
    return true;
}

std::string unsafeNameReason(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.find("..") != std::string_view::npos) return "the name holds \"..\"";
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (isSeparator(c)) return "the name holds a path separator";
        if (c == ':') return "the name holds a colon (a drive letter or stream name)";
        if (b < 0x20 || b == 0x7F) return "the name holds a control character";
    }
    // An empty string means none of the checks above refused the name.
    return "";
}

}  // namespace pw
