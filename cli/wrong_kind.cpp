/*
 * Checks a file's sniffed kind before a command reads it. A known kind the command does not take
 * is refused with one error saying what the file is, what was wanted, and what to do instead.
 */
#include "wrong_kind.h"

#include <algorithm>

namespace pwcli {

namespace {
std::string usualHint(pw::FileKind is, std::initializer_list<pw::FileKind> takes) {
    using K = pw::FileKind;
    switch (is) {
        case K::Wav:
            return "convert it with wav2cau";
        case K::Cau:
            // A CAU file given where WAV is also accepted is pointed to cau2wav; otherwise to
            // info.
            return std::find(takes.begin(), takes.end(), K::Wav) != takes.end()
                       ? "it is converted already; cau2wav turns it back into a WAV file"
                       : "use info";
        case K::Archive:
            return "list, verify and extract take it";
        case K::Listing:
            return "it names the sounds of an archive: give the archive, and this file as "
                   "--names FILE where a command takes one";
        case K::Other:
            break;
    }
    // FileKind::Other gets no hint, and refuseOtherKind returns before asking for one.
    return "";
}
}  // namespace

bool refuseOtherKind(const std::string& command, const std::string& path,
                     std::initializer_list<pw::FileKind> takes, const Console& console,
                     const std::string& hint, const std::string& shown) {
    const pw::FileKind is = pw::sniffFileKind(path);
    // An unrecognised kind, or one listed in `takes`, is not refused here.
    if (is == pw::FileKind::Other || std::find(takes.begin(), takes.end(), is) != takes.end())
        return false;
    std::string wanted;
    for (pw::FileKind k : takes)
        wanted += std::string(wanted.empty() ? "" : " or ") + std::string(pw::kindName(k));
    console.error((command.empty() ? "" : command + ": ") + (shown.empty() ? path : shown) +
                  " is " + std::string(pw::kindName(is)) + ", not " + wanted + "; " +
                  (hint.empty() ? usualHint(is, takes) : hint));
    return true;
}

}  // namespace pwcli
