// Where the command line looks for missing.cau: beside the program, as the
// Windows folder and the build tree have it, or, when the program sits in the
// bin folder of an install, in the install's data folder
// (PREFIX/bin/packwright, PREFIX/share/packwright/missing.cau).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pw {

// The places to look, in order, for the program at `executablePath`, whose
// install puts programs in `binDir` and data in `dataDir` (both relative to
// the prefix, or `dataDir` absolute).
std::vector<std::string> placeholderCandidates(std::string_view executablePath,
                                               std::string_view binDir, std::string_view dataDir);

// The same for this build's install layout.
std::vector<std::string> placeholderCandidates(std::string_view executablePath);

}  // namespace pw
