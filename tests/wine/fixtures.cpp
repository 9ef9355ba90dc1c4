/*
 * Builds WAV files in memory byte by byte in little-endian order, from RIFF framing down to sample
 * data, for the driver's cases. Thin file helpers read, write, list and clear folders and ignore
 * filesystem errors rather than throw. expectedCau runs the library's converter on a scratch path
 * to get the reference bytes a CAU should have.
 */
#include "fixtures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "convert.h"
#include "ima_adpcm.h"

namespace drv {

namespace fs = std::filesystem;

namespace {
// Low byte first; bits above 16 are dropped.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Writes exactly four characters and no terminator.
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// RIFF WAVE around the given chunks.
Bytes riff(const Bytes& chunks) {
    Bytes b;
    putTag(b, "RIFF");
    // The size counts "WAVE" plus the chunks: pcmWav(200) has a 24-byte format chunk and a
    // 208-byte data chunk, giving 236 here and 244 bytes in all.
    put32(b, static_cast<uint32_t>(4 + chunks.size()));
    putTag(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

void putData(Bytes& b, uint32_t n, uint8_t seed) {
    putTag(b, "data");
    put32(b, n);
    // The pattern wraps modulo 256.
    for (uint32_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(i * 7 + seed));
    // RIFF chunks are padded to an even length; the pad byte is not counted in the chunk's size.
    if (n & 1) b.push_back(0);
}
}  // namespace

Bytes pcmWav(uint32_t dataBytes, uint8_t seed) {
    Bytes c;
    putTag(c, "fmt ");
    put32(c, 16);
    put16(c, 1);      // PCM
    put16(c, 1);      // mono
    put32(c, 22050);  // rate
    put32(c, 44100);  // bytes per second
    put16(c, 2);      // block alignment
    put16(c, 16);     // bits
    putData(c, dataBytes, seed);
    return riff(c);
}

Bytes imaWav(uint16_t blockAlign, uint32_t dataBytes) {
    Bytes c;
    putTag(c, "fmt ");
    // 20 is 16 plus the extra-size field and the samples-per-block field written below.
    put32(c, 20);
    put16(c, 0x11);  // IMA ADPCM
    put16(c, 1);
    put32(c, 22050);
    put32(c, 11100);
    put16(c, blockAlign);
    put16(c, 4);
    const auto frames = static_cast<uint32_t>(pw::imaFramesInBlockBytes(blockAlign, 1));
    put16(c, 2);                              // extra bytes
    put16(c, static_cast<uint16_t>(frames));  // samples per block
    putTag(c, "fact");
    put32(c, 4);
    put32(c, frames);
    putData(c, dataBytes, 3);
    return riff(c);
}

Bytes oddFormatWav() {
    Bytes c;
    putTag(c, "fmt ");
    put32(c, 18);
    put16(c, 1);
    put16(c, 1);
    put32(c, 22050);
    put32(c, 44100);
    put16(c, 2);
    put16(c, 16);
    // A zero extra-size field stretches the PCM format chunk to 18 bytes.
    put16(c, 0);
    putData(c, 64, 5);
    return riff(c);
}

Bytes shapedWav(uint16_t tag, uint16_t channels, uint16_t bits, uint32_t frames) {
    // For example, 2 channels of 24 bits give a 6-byte block, so 64 frames make 384 data bytes.
    const uint32_t block = channels * bits / 8u;
    Bytes c;
    putTag(c, "fmt ");
    put32(c, 16);
    put16(c, tag);
    put16(c, channels);
    put32(c, 22050);
    put32(c, 22050 * block);
    put16(c, static_cast<uint16_t>(block));
    put16(c, bits);
    putTag(c, "data");
    put32(c, frames * block);
    // A quiet ramp: valid samples for every shape, floats included.
    for (uint32_t i = 0; i < frames * channels; ++i) {
        if (tag == 3) {
            // Values stay between 0 and 63/256.
            const float f = static_cast<float>(i % 64) / 256.0f;
            uint32_t u = 0;
            std::memcpy(&u, &f, 4);
            put32(c, u);
        } else {
            for (unsigned k = 0; k < bits / 8u; ++k)
                c.push_back(static_cast<uint8_t>(k + 1 == bits / 8u ? (i % 32) : i * 5));
        }
    }
    // The format chunk and data header are 32 bytes, so this pads exactly when the data's length
    // is odd.
    if (c.size() & 1) c.push_back(0);
    return riff(c);
}

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

void makeDir(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
}

void freshDir(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
}

// Sorted by byte value; a folder that cannot be read gives an empty list.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes expectedCau(const std::string& wav, const std::string& caption, const std::string& scratch) {
    makeDir(scratch);
    std::string target = scratch + "expected.cau";
    pw::ConvertOptions options;
    // MakeReady also converts shapes the game cannot play, such as float or many channels, as the
    // window program does.
    options.unplayable = pw::Unplayable::MakeReady;
    pw::ConvertResult r = pw::convertWavToCau(wav, target, caption, options);
    // Empty when the converter wrote nothing.
    Bytes b = r.written() ? readFile(target) : Bytes{};
    std::error_code ec;
    // Removed so that the next call starts from an empty scratch folder.
    fs::remove(target, ec);
    return b;
}

std::string grouped(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // For 1234567, commas go before i=1 and i=4, giving "1,234,567"; i=0 is skipped, so 123456
        // gets no leading comma.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace drv
