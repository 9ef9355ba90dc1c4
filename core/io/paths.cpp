/*
 * Splits and builds paths as plain byte strings, treating both '/' and '\' as separators wherever
 * they occur. lastSeparator scans from the end and feeds dirOf, fileNameOf and
 * withTrailingSeparator; the name builders then derive conversion targets and listing names by
 * fixed-length cuts or a case-blind suffix test rather than by parsing extensions.
 */
#include "paths.h"

#include "text.h"

namespace pw {

namespace {
size_t lastSeparator(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1])) return i - 1;
    return std::string_view::npos;
}
}  // namespace

std::string dirOf(std::string_view path) {
    size_t i = lastSeparator(path);
    // The separator is kept: "a/b.wav" gives "a/".
    return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string placeholderPathFor(std::string_view executablePath) {
    return dirOf(executablePath) + "missing.cau";
}

std::string fileNameOf(std::string_view path) {
    size_t i = lastSeparator(path);
    return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

std::string withTrailingSeparator(std::string_view dir) {
    std::string d(dir);
    if (d.empty() || isSeparator(d.back())) return d;
    // The separator the path already uses, so messages show one style.
    const size_t last = lastSeparator(d);
    d += last != std::string::npos ? d[last] : kNativeSeparator;
    return d;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    return equalsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string cauPathForWav(std::string_view wavPath) {
    std::string dir = dirOf(wavPath);
    std::string name = fileNameOf(wavPath);
    // rfind looks at the name only, so a dot in a folder name is never taken: "v1.2/door" gives
    // "v1.2/door.cau".
    size_t dot = name.rfind('.');
    // No dot, or a leading dot only (".wav" keeps nothing before it but is an
    // extension all the same).
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    return dir + base + ".cau";
}

std::string dirCauNameFor(std::string_view wavName) {
    std::string name(wavName);
    // Names shorter than three characters are kept whole, so "ab" gives "abcau".
    if (name.size() >= 3) name.resize(name.size() - 3);
    return name + "cau";
}

std::string tpaBaseNameOf(std::string_view tpaFileName) {
    // Four characters are cut whatever they are: "song.tpa" gives "song", "mytpa1" gives "my".
    if (tpaFileName.size() < 4) return std::string(tpaFileName);
    return std::string(tpaFileName.substr(0, tpaFileName.size() - 4));
}

std::string listingPathFor(std::string_view dir, std::string_view tpaBaseName) {
    return std::string(dir) + std::string(tpaBaseName) + "_SampleIDs.txt";
}

std::string listingBaseNameOf(std::string_view tpaFileName) {
    if (endsWithNoCase(tpaFileName, ".tpa"))
        return std::string(tpaFileName.substr(0, tpaFileName.size() - 4));
    return std::string(tpaFileName);
}

}  // namespace pw
