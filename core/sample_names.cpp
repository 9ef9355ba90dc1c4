#include "sample_names.h"

#include <cstdio>

#include "paths.h"

namespace pw {

std::string sampleIdHex(SampleId id) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(id));
    return buf;
}

std::string companionListingPath(const std::string& archivePath) {
    return listingPathFor(dirOf(archivePath), tpaBaseNameOf(fileNameOf(archivePath)));
}

std::vector<std::string> parseSampleNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kListingPrefix.size()) == kListingPrefix)
            names.emplace_back(line.substr(kListingPrefix.size()));
        else if (!line.empty())
            names.emplace_back(line);
    }
    return names;
}

SampleNameMatcher::SampleNameMatcher(const std::vector<std::string>& names) {
    for (const std::string& n : names) byId_[computeSampleId(n)].push_back(n);
}

bool SampleNameMatcher::take(SampleId id, std::string& name) {
    auto it = byId_.find(id);
    if (it == byId_.end() || it->second.empty()) return false;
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
    return "";
}

}  // namespace pw
