// The full check of an archive: its index, as the reader finds it, and each
// entry's sound, as the game needs it to play.
#pragma once

#include <string_view>

#include "byte_source.h"
#include "problem.h"
#include "tpa_reader.h"

namespace pw {

// Every problem found, in the order of the archive; empty for a sound archive.
// Reads only; the source is not changed. With the text of its listing, each
// name listed that hashes to no entry is a problem of code kUnmatchedName.
Problems verifyArchive(ByteSource& src, std::string_view listingText = {});
inline constexpr std::string_view kUnmatchedName = "unmatched-name";

}  // namespace pw
