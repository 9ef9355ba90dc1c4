// The names of an archive's identifiers and of its collision records' sound
// materials, for list, extract and the commands that change an archive: from
// --names FILE or else the listing that `pack` wrote beside the archive, and
// the materials list beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "archive.h"
#include "console.h"

namespace pwcli {

// Names `a`'s identifiers from --names FILE or, when that is empty, from the
// listing beside `archive`. False (after a message) when --names FILE cannot
// be read; a missing companion listing just leaves names unknown.
bool loadIdentifierNames(const std::string& archive, const std::string& namesFile, pw::Archive& a,
                         const Console& console);

// A warning when the sample name `name` holds bytes outside ASCII: it is
// hashed as those bytes, so the same letters in another encoding or case
// are another id, and the game may not find it.
void warnNonAsciiName(const std::string& command, const std::string& name, const Console& console);

// Prints the problems that keep `read` from being used; true when there were
// any.
bool reportBrokenArchive(const std::string& archive, const pw::ArchiveRead& read,
                         const Console& console);

// Opens `archive` and reads it into `out`; false after a message when the
// file cannot be read or the layout is broken. Problems that leave it
// readable are warned about.
bool openArchive(const std::string& archive, pw::FileSource& src, pw::Archive& out,
                 const Console& console);

// An archive opened for list and extract: its file, and the model with names.
struct NamedArchive {
    pw::FileSource src;
    pw::Archive archive;
};

// Opens `archive`, reads it and names the identifiers; false after a message
// when the file cannot be read, the layout is broken or --names FILE cannot
// be read.
bool openNamedArchive(const std::string& archive, const std::string& namesFile,
                      const Console& console, NamedArchive& out);

// A material by its name where known, else its hash as 0x and eight hex digits.
std::string materialLabel(const std::unordered_map<uint32_t, std::string>& names, uint32_t hash);

}  // namespace pwcli
