// The one record of paths, caption text and 0/1 outcome flags that the three
// commands share. The shell owns it; every command procedure gets it by
// reference and keeps nothing of its own between commands.
#pragma once

#include <string>

namespace pw {

struct AppState {
    // Paths
    std::string programDir;       // the executable's directory, ending in a separator
    std::string placeholderPath;  // programDir + "missing.cau"
    std::string cauDir;           // directory of the CAU files of the last build
    std::string tpaFileName;      // archive name without directory
    std::string tpaBaseName;      // tpaFileName less its extension

    // Caption, copied from the text box before each single conversion
    std::string captionText;
    size_t captionLength = 0;
    // The same text as UTF-8: the ANSI copy turns what its code page lacks
    // into '?', which would hide a character the caption check must name.
    std::string captionUtf8;

    // Outcome flags: 0 when the step that owns them begins, 1 on its event
    int cauDirChosen = 0;
    int tpaNameChosen = 0;
    int buildCancelled = 0;
    int wavChosen = 0;
    int wavDirChosen = 0;
};

}  // namespace pw
