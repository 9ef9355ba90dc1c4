// Any bytes as a WAV file: the probe must classify them without reading
// outside the buffer, and what it accepts must describe bytes that exist.
#include <cstdint>
#include <cstdlib>

#include "wav_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pw::WavProbe p = pw::probeWavBytes(data, size, size);
    if (p.kind == pw::WavKind::Pcm || p.kind == pw::WavKind::ImaAdpcm) {
        if (p.dataOffset + p.dataSize > size) std::abort();
    }
    return 0;
}
