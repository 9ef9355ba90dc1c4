// Files for the driver's cases: WAV files made here, byte-level reads and
// writes, and the bytes the cores write for the same input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drv {

using Bytes = std::vector<uint8_t>;

Bytes pcmWav(uint32_t dataBytes, uint8_t seed);
// IMA ADPCM with a 20-byte format chunk and a fact chunk.
Bytes imaWav(uint16_t blockAlign, uint32_t dataBytes);
// A format chunk of 18 bytes: neither PCM's 16 nor IMA ADPCM's 20.
Bytes oddFormatWav();
// `frames` of a quiet ramp with this format tag (1 PCM, 3 float, 0x55 MP3,
// which no one decodes), channel count and sample size.
Bytes shapedWav(uint16_t tag, uint16_t channels, uint16_t bits, uint32_t frames);
Bytes textBytes(const std::string& s);

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);  // empty when missing
bool exists(const std::string& path);
void makeDir(const std::string& path);
// Removes `dir` with everything in it, then creates it empty.
void freshDir(const std::string& dir);
std::vector<std::string> namesIn(const std::string& dir);
// `n` with a comma between each three digits, as the status bar shows sizes.
std::string grouped(size_t n);

// What the cores write for `wav` with `caption` (empty: plain), made
// game-ready as the window program makes it.
Bytes expectedCau(const std::string& wav, const std::string& caption, const std::string& scratch);

}  // namespace drv
