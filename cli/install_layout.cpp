#include "install_layout.h"

#include "build_info.h"
#include "paths.h"

namespace pw {

namespace {
bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && endsWithNoCase(a, b);
}

// `dir` (ending in a separator) less its last part when that part is `name`;
// "" when it is not.
std::string parentIfNamed(std::string_view dir, std::string_view name) {
    if (dir.empty()) return {};
    std::string_view inner = dir.substr(0, dir.size() - 1);
    if (!sameNoCase(fileNameOf(inner), name)) return {};
    return dirOf(inner);
}
}  // namespace

std::vector<std::string> placeholderCandidates(std::string_view executablePath,
                                               std::string_view binDir, std::string_view dataDir) {
    const std::string dir = dirOf(executablePath);
    std::vector<std::string> found{placeholderPathFor(executablePath)};
    if (dataDir.empty() || dataDir == binDir || dataDir == ".") return found;
    // Paths keep the separator the program's own path uses.
    const char sep = dir.empty() ? '/' : dir.back();
    std::string data;
    if (isSeparator(dataDir.front())) {
        data = dataDir;
    } else {
        const std::string prefix = parentIfNamed(dir, binDir);
        if (prefix.empty()) return found;
        data = prefix + std::string(dataDir);
    }
    if (!isSeparator(data.back())) data += sep;
    for (char& c : data)
        if (isSeparator(c)) c = sep;
    found.push_back(placeholderPathFor(data));
    return found;
}

std::vector<std::string> placeholderCandidates(std::string_view executablePath) {
    return placeholderCandidates(executablePath, PW_INSTALL_BIN_DIR, PW_INSTALL_DATA_DIR);
}

}  // namespace pw
