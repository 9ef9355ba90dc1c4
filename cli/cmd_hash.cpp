/*
 * Prints each given name's sample id in hex beside a printable form of the name, then warns where
 * the game may not compute that id. setupHash declares one required, repeatable NAME and a footer
 * of help; runHash handles the names in order and each one independently. Warnings never change
 * the exit code: runHash always returns kExitOk.
 */
#include "cmd_hash.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "archive.h"
#include "caption_text.h"
#include "printable.h"
#include "sample_names.h"

namespace pwcli {

namespace {
// True when any byte has its top bit set. char may be signed, so the code masks the bit rather
// than comparing against 0x80, which would never match a negative char.
bool holdsHighBytes(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
}
}  // namespace

void setupHash(CLI::App& cmd, HashOptions& opt) {
    cmd.footer(
        "The id by which the game finds a sound: the CRC-32 of the name with A-Z\n"
        "lower-cased and '\\' taken as '/'. Give the sample name, the CAU file's name\n"
        "less \".cau\". A name the game cannot hash (empty, over 1,023 bytes, or with\n"
        "bytes of 0x80 or more) is warned about; such a name shows its id as UTF-8 and\n"
        "as Windows-1252, the two ways an editor may have saved it.\n\n"
        "  packwright hash missing Door_Open 'Sounds\\Door'");
    cmd.add_option("NAME", opt.names, "Sample names")->required();
}

int runHash(const HashOptions& opt, const Console& console) {
    for (const std::string& name : opt.names) {
        // The id comes from the bytes exactly as given, and the shown name is passed through
        // printable so that control bytes cannot reach the terminal raw.
        std::string line = pw::sampleIdHex(pw::computeSampleId(name)) + "  " + pw::printable(name);
        // The same letters saved by a Windows editor in its code page are
        // other bytes, and so another id.
        if (holdsHighBytes(name))
            if (const std::optional<std::string> ansi = pw::utf8ToCp1252(name))
                line +=
                    "  (as UTF-8; as Windows-1252: " + pw::sampleIdHex(pw::computeSampleId(*ansi)) +
                    ")";
        // The result line goes out before any warning, so a name the game cannot hash still gets
        // its computed id printed.
        console.result(line);
        // Empty, or longer than the game's 1,024-byte copy of it.
        if (pw::Status s = pw::checkSampleName(name); !s.ok())
            console.warning(pw::printable(s.why));
        else if (holdsHighBytes(name))
            console.warning("\"" + pw::printable(pw::nameForMessage(name)) +
                            "\" holds bytes of 0x80 or more, which the game lower-cases through "
                            "C tolower, undefined for them: its id may differ from the one "
                            "shown (only A-Z are folded here)");
    }
    return kExitOk;
}

}  // namespace pwcli
