// The full check of an archive: its index, as the reader finds it, and each
// entry's sound, as the game needs it to play.
#pragma once

#include "byte_source.h"
#include "problem.h"
#include "tpa_reader.h"

namespace pw {

// Every problem found, in the order of the archive; empty for a sound archive.
// Reads only; the source is not changed.
Problems verifyArchive(ByteSource& src);

}  // namespace pw
