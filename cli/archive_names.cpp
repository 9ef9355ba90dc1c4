/*
 * Opens an archive for a command and attaches names to its identifiers. openArchive refuses files
 * of another kind, reads the index and stops on any problem that breaks it, only warning about the
 * rest. loadIdentifierNames then takes names from an explicit names file, or else from the listing
 * beside the archive, and openNamedArchive runs these two steps in that order. Two smaller helpers
 * warn about names whose bytes go beyond ASCII and label material hashes.
 */
#include "archive_names.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "caption_text.h"
#include "file_io.h"
#include "platform.h"
#include "printable.h"
#include "sample_names.h"
#include "wrong_kind.h"

namespace pwcli {

namespace {
pw::Result<std::string> readList(const std::string& path) {
    return pw::readSmallFile(path, pw::kMaxListingBytes);
}

bool existsAt(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(pw::fsPath(path), ec);
}
}  // namespace

bool loadIdentifierNames(const std::string& archive, const std::string& namesFile, pw::Archive& a,
                         const Console& console) {
    pw::Result<std::string> read;
    // An explicit names file that cannot be read is an error and stops the command; an unreadable
    // companion listing only warns, and entries are then shown by id.
    if (!namesFile.empty()) {
        read = readList(namesFile);
        if (!read.ok()) {
            console.error(read.status.why);
            return false;
        }
    } else if (const std::string listing = pw::companionListingPath(archive); existsAt(listing)) {
        read = readList(listing);
        if (!read.ok()) console.warning(read.status.why + "; entries are shown by id");
    }
    // Also reached when no list was named or found, so identifiers are named from whatever `read`
    // holds.
    pw::nameIdentifiers(a, read.value);
    return true;
}

bool reportBrokenArchive(const std::string& archive, const pw::ArchiveRead& read,
                         const Console& console) {
    bool broken = false;
    // Every problem that breaks the index is printed before giving up, so one run shows them all.
    for (const pw::Problem& p : read.problems)
        if (p.breaksIndex) {
            console.error(archive + ": " + p.code + ": " + p.message);
            broken = true;
        }
    if (broken)
        console.error(archive + ": not a usable archive (packwright verify lists every problem)");
    return broken;
}

void warnNonAsciiName(const std::string& command, const std::string& name, const Console& console) {
    // A byte with its high bit set marks a name beyond ASCII, whose id depends on how the name is
    // encoded.
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) return;
    std::string ansi;
    // When the name converts to Windows-1252, the warning also gives the id of that spelling.
    if (const std::optional<std::string> a = pw::utf8ToCp1252(name))
        ansi = " (Windows-1252: " + pw::sampleIdHex(pw::computeSampleId(*a)) + ")";
    console.warning(command + ": \"" + pw::printable(pw::nameForMessage(name)) +
                    "\" holds letters outside ASCII; its id " +
                    pw::sampleIdHex(pw::computeSampleId(name)) +
                    " is the hash of these bytes, and a script that spells it in another "
                    "encoding" +
                    ansi + " or case gives another id");
}

bool openArchive(const std::string& archive, pw::FileSource& src, pw::Archive& out,
                 const Console& console) {
    if (refuseOtherKind("", archive, {pw::FileKind::Archive}, console)) return false;
    if (pw::Status s = src.open(archive); !s.ok()) {
        console.error(s.why);
        return false;
    }
    pw::ArchiveRead read = pw::readArchive(src);
    // On failure `out` is left untouched.
    if (reportBrokenArchive(archive, read, console)) return false;
    // Readable all the same (a sound past the end of the file): said once here.
    for (const pw::Problem& p : read.problems)
        console.warning(archive + ": " + p.code + ": " + p.message);
    out = std::move(read.archive);
    return true;
}

bool openNamedArchive(const std::string& archive, const std::string& namesFile,
                      const Console& console, NamedArchive& out) {
    // Names are loaded only after the archive has opened.
    return openArchive(archive, out.src, out.archive, console) &&
           loadIdentifierNames(archive, namesFile, out.archive, console);
}

std::string materialLabel(const std::unordered_map<uint32_t, std::string>& names, uint32_t hash) {
    auto it = names.find(hash);
    // A hash with no known name falls back to sampleIdName.
    return it != names.end() ? it->second : pw::sampleIdName(hash);
}

}  // namespace pwcli
