// The full check of an archive, judged as the game judges it. A problem is
// what the game's loader refuses or asserts on, or what hangs, crashes or
// plays wrong; everything else the game accepts is at most a note.
#pragma once

#include <string_view>

#include "byte_source.h"
#include "problem.h"

namespace pw {

// Every problem and note found (notes have `note` set); no problem for an
// archive the game plays as meant. Reads only; each distinct sound's data
// once. `archiveFileName` (a path or a bare name) says whether this is
// Effects.tpa, whose sounds the game plays in 3D and whose identifiers'
// floats it reads: those get notes of their own. With the text of its
// listing, each name listed that hashes to no identifier is a problem of
// code kUnmatchedName.
Problems verifyArchive(ByteSource& src, std::string_view archiveFileName,
                       std::string_view listingText = {});
inline constexpr std::string_view kUnmatchedName = "unmatched-name";

// Effects.tpa, in any case, as the last part of a path.
bool isEffectsArchive(std::string_view fileName);

}  // namespace pw
