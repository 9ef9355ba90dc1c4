// A CAU sound as the game holds it once loaded, for listening: the samples
// as 8-bit unsigned or 16-bit signed little-endian PCM, interleaved, exactly
// as many bytes as the header's decoded length.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_source.h"
#include "cau_format.h"
#include "cau_reader.h"
#include "status.h"

namespace pw {

struct DecodedSound {
    uint32_t sampleRate = 0;
    unsigned channels = 0;
    unsigned bits = 0;  // 8 or 16
    std::vector<uint8_t> pcm;
    std::vector<CaptionLine> captions;
};

// Far past any sound of the game, and a size a wave output takes at once.
constexpr uint64_t kMaxDecodedSoundBytes = 512u << 20;

// The sound in `cau` (a whole CAU file), played by `header`: for an archive's
// entry the index's copy, which the game plays by. Fails for a sound the
// game would refuse to play, or one longer than kMaxDecodedSoundBytes.
Result<DecodedSound> decodeCauSound(const CauHeaderBytes& header, ByteSource& cau);
// The same by the file's own header.
Result<DecodedSound> decodeCauSound(ByteSource& cau);

}  // namespace pw
