// Turning a CAU sound back into a WAV file that common players open: its
// sample data unchanged behind the header the converter reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "cau_format.h"
#include "status.h"

namespace pw {

struct WavHeader {
    std::string why;             // why no WAV can describe this sound
    std::vector<uint8_t> bytes;  // 44 bytes for PCM, 60 for IMA ADPCM
    bool ok() const { return why.empty(); }
};

// What the 60-byte IMA ADPCM header says about the blocks that follow it.
struct ImaWavLayout {
    unsigned channels = 0;
    uint32_t sampleRate = 0;
    uint32_t blockAlign = 0;
    uint32_t samplesPerBlock = 0;
    uint32_t frames = 0;    // the fact chunk's count
    uint32_t dataSize = 0;  // bytes of blocks, without the pad byte
};

// The IMA ADPCM WAV header for `layout`; its RIFF size counts the pad byte
// of an odd data size, and must fit in 32 bits.
std::vector<uint8_t> imaWavHeader(const ImaWavLayout& layout);

// The WAV header for a sound with this CAU header. `dataSize` bytes of data
// follow it, then a pad byte when `dataSize` is odd.
WavHeader wavHeaderForCau(const CauHeader& cau);

struct WavPlan {
    WavHeader header;
    uint64_t dataOffset = 0;  // in the CAU source
    uint32_t dataSize = 0;
    bool pad = false;  // a zero byte follows odd data
};

// How the CAU sound in `cau` becomes a WAV file: the header, then `dataSize`
// bytes from `dataOffset` of the source, then the pad byte. The reason does
// not name the source.
Result<WavPlan> planCauToWav(ByteSource& cau);

// Writes the sound of the CAU file at `cauPath` to `wavPath`; the WAV appears
// only when complete, and any earlier file there stays as it was on failure.
Status cauToWav(const std::string& cauPath, const std::string& wavPath);

// The same for the CAU file held in `size` bytes of `src` from `offset` (an
// archive's entry); the reason of a file that is no CAU sound names nothing.
Status cauToWav(FileSource& src, uint64_t offset, uint64_t size, const std::string& wavPath);

// One sound of an archive written to `target`, as extract writes it: the CAU
// file as it lies there, or (with `wav`) as a WAV file. `buffer` is reused
// between calls.
Status writeArchivedSound(FileSource& src, uint64_t offset, uint64_t size, bool wav,
                          const std::string& target, std::vector<uint8_t>& buffer);

}  // namespace pw
