// The names of an archive's entries, for list and extract: from --names FILE
// or else the listing that `pack` wrote beside the archive.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "tpa_reader.h"

namespace pwcli {

// One name per entry of `index`: "missing" for entry 0, the listed name, or
// nothing when the id has none. False (after a message) when --names FILE
// cannot be read; a missing companion listing just leaves names unknown.
bool loadEntryNames(const std::string& archive, const std::string& namesFile,
                    const pw::TpaIndex& index, const Console& console,
                    std::vector<std::optional<std::string>>& names);

// Prints the problems that make the index unusable; true when there were any.
bool reportBrokenIndex(const std::string& archive, const pw::TpaIndex& index,
                       const Console& console);

// An archive opened for list and extract: its file, its index and a name for
// each entry.
struct NamedArchive {
    pw::FileSource src;
    pw::TpaIndex index;
    std::vector<std::optional<std::string>> names;
};

// Opens `archive`, reads its index and names the entries; false after a
// message when the file cannot be read, the index is unusable or --names
// FILE cannot be read.
bool openNamedArchive(const std::string& archive, const std::string& namesFile,
                      const Console& console, NamedArchive& out);

}  // namespace pwcli
