#include "cmd_hash.h"

#include <algorithm>

#include "archive.h"
#include "printable.h"
#include "sample_names.h"

namespace pwcli {

namespace {
bool holdsHighBytes(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
}
}  // namespace

int runHash(const HashOptions& opt, const Console& console) {
    for (const std::string& name : opt.names) {
        console.result(pw::sampleIdHex(pw::computeSampleId(name)) + "  " + pw::printable(name));
        // Empty, or longer than the game's 1,024-byte copy of it.
        if (pw::Status s = pw::checkSampleName(name); !s.ok())
            console.warning(pw::printable(s.error));
        else if (holdsHighBytes(name))
            console.warning("\"" + pw::printable(pw::nameForMessage(name)) +
                            "\" holds bytes of 0x80 or more, which the game lower-cases through "
                            "C tolower, undefined for them: its id may differ from the one "
                            "shown (only A-Z are folded here)");
    }
    return kExitOk;
}

}  // namespace pwcli
