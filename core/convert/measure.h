// The level of a sound as it lies in a file: a WAV file the decoder reads, a
// CAU file, or a sound inside an archive.
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"
#include "cau_format.h"
#include "level.h"
#include "status.h"

namespace pw {

struct SoundLevel {
    Level level;
    uint32_t rate = 0;
    unsigned channels = 0;
    double seconds = 0;
};

// The sample data of a CAU sound at `dataOffset` of `file`, by `header`.
Result<SoundLevel> measureCauSound(FileSource& file, const CauHeader& header, uint64_t dataOffset);
// A CAU file or a WAV file, told apart by its first bytes.
Result<SoundLevel> measureSoundFile(const std::string& path);

}  // namespace pw
