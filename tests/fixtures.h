// Fixtures the tests build for themselves: WAV files chunk by chunk, a scratch
// folder per test, and whole-file reads.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ima_adpcm.h"

namespace fx {

using Bytes = std::vector<uint8_t>;

// Little-endian, as RIFF fields are: 0x1234 is written as 34 12.
inline void putU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Little-endian: byte i holds bits 8i..8i+7, so 0x01020304 gives 04 03 02 01.
inline void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so tag must have at least four.
inline void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// One chunk: id, size, body, and the pad byte an odd size needs.
inline void putChunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
    putTag(b, id);
    putU32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // The pad byte follows the body but is not counted in the size field; pad = false writes a
    // deliberately unpadded odd chunk.
    if (pad && (body.size() & 1)) b.push_back(0);
}

// The defaults describe 16-bit stereo PCM at 22050 Hz with 4-byte frames.
struct Fmt {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t blockAlign = 4;
    uint16_t bits = 16;
    uint32_t size = 16;  // 16 PCM, 20 IMA ADPCM, anything else for odd files
};

inline Bytes fmtBody(const Fmt& f) {
    Bytes b;
    putU16(b, f.tag);
    putU16(b, f.channels);
    putU32(b, f.rate);
    // The byte-rate field is derived as rate × blockAlign, for example 22050 × 4 = 88200.
    putU32(b, f.rate * f.blockAlign);
    putU16(b, f.blockAlign);
    putU16(b, f.bits);
    // Sizes of 20 or more get the two extra-size bytes and a frames-per-block count computed from
    // blockAlign and channels by imaFramesInBlockBytes.
    if (f.size >= 20) {
        putU16(b, 2);  // extra size
        putU16(b, static_cast<uint16_t>(pw::imaFramesInBlockBytes(f.blockAlign, f.channels)));
    }
    // Zero-pads or truncates the body to exactly f.size, so 18 adds two zero bytes and anything
    // under 16 cuts fields short.
    b.resize(f.size, 0);
    return b;
}

inline Bytes riff(const Bytes& chunks) {
    Bytes b;
    putTag(b, "RIFF");
    // The RIFF size counts the four "WAVE" bytes plus all chunks.
    putU32(b, static_cast<uint32_t>(chunks.size() + 4));
    putTag(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

inline Bytes pattern(size_t n, uint8_t seed = 1) {
    Bytes b(n);
    // Wraps modulo 256 (seed 1 gives 1, 8, 15, ...), and different seeds give different contents
    // of the same length.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// The canonical 44-byte PCM file.
inline Bytes pcmWav(const Bytes& data, uint16_t channels = 2, uint32_t rate = 22050,
                    uint16_t bits = 16) {
    Bytes chunks;
    putChunk(chunks, "fmt ",
             fmtBody({1, channels, rate, static_cast<uint16_t>(channels * bits / 8), bits, 16}));
    putChunk(chunks, "data", data);
    return riff(chunks);
}

// The canonical 60-byte IMA ADPCM file: fmt (20), fact (4), data.
inline Bytes imaWav(const Bytes& data, uint32_t frames, uint16_t blockAlign = 1028,
                    uint16_t channels = 1, uint32_t rate = 22050) {
    Bytes chunks, fact;
    // The format tag 0x11 with 4 bits and a 20-byte fmt body; the fact chunk carries the frame
    // count.
    putChunk(chunks, "fmt ", fmtBody({0x11, channels, rate, blockAlign, 4, 20}));
    putU32(fact, frames);
    putChunk(chunks, "fact", fact);
    putChunk(chunks, "data", data);
    return riff(chunks);
}

inline void writeFile(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline void writeText(const std::filesystem::path& p, const std::string& s) {
    writeFile(p, Bytes(s.begin(), s.end()));
}

inline Bytes readFile(const std::filesystem::path& p) {
    // A missing or unreadable file yields an empty vector, since the stream is at its end from the
    // start.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::string readText(const std::filesystem::path& p) {
    Bytes b = readFile(p);
    return std::string(b.begin(), b.end());
}

// Name and content of every file below `dir`, to show that nothing changed.
inline std::map<std::string, Bytes> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        std::string rel = std::filesystem::relative(e.path(), dir).string();
        // Entries that are not regular files (folders, FIFOs) are recorded with a marker instead
        // of contents, so their presence is compared but not their data.
        files[rel] =
            e.is_regular_file() ? readFile(e.path()) : Bytes{'<', 'o', 't', 'h', 'e', 'r', '>'};
    }
    return files;
}

inline uint32_t u32At(const Bytes& b, size_t at) {
    // The top byte is widened to uint32_t before the shift, because a uint8_t promotes to int and
    // shifting 0x80 or more by 24 would go past the int range.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A fresh folder under the system's temp directory, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int counter = 0;
        // The process id plus a per-process counter keeps the scratch folders of parallel test
        // processes and of successive tests apart; remove_all clears anything an earlier run left
        // under the same name.
        path = std::filesystem::temp_directory_path() /
               ("pwtest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    // The folder as the cores take it, ending in a separator.
    std::string dir() const { return path.string() + "/"; }
    // Lists only the top level, sorted so the comparisons do not depend on the order the directory
    // returns.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace fx
