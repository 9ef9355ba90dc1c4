// Writes a benchmark corpus: COUNT files whose sizes spread evenly on a log
// scale from 1 KiB to 4 MiB (about 1 GiB for 2,000 files), as CAU files or as
// PCM WAV files, or COUNT small files of one size. Contents are a cheap
// pseudo-random pattern: the tools under test copy bytes, they do not look.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cau_format.h"

namespace {

void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& head, size_t bodySize,
               const std::vector<uint8_t>& noise) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    for (size_t done = 0; ok && done < bodySize;) {
        size_t n = std::min(noise.size(), bodySize - done);
        ok = std::fwrite(noise.data(), 1, n, f) == n;
        done += n;
    }
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> cauHeader(uint32_t dataSize) {
    pw::CauHeader h;  // plain 16-bit stereo PCM
    h.dataSize = h.sampleCount = dataSize;
    h.sampleRate = 22050;
    h.bitsPerSample = 16;
    h.channels = 2;
    pw::CauHeaderBytes b = pw::encodeCauHeader(h);
    return {b.begin(), b.end()};
}

std::vector<uint8_t> wavHeader(uint32_t dataSize) {
    std::vector<uint8_t> h(44, 0);
    std::memcpy(&h[0], "RIFF", 4);
    putU32(&h[4], 36 + dataSize);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putU32(&h[16], 16);
    h[20] = 1;  // PCM
    h[22] = 2;  // stereo
    putU32(&h[24], 22050);
    putU32(&h[28], 22050 * 4);
    h[32] = 4;   // block alignment
    h[34] = 16;  // bits
    std::memcpy(&h[36], "data", 4);
    putU32(&h[40], dataSize);
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: make_corpus cau|wav DIR COUNT\n       make_corpus small DIR COUNT SIZE\n");
        return 2;
    }
    const std::string kind = argv[1], dir = argv[2];
    const int count = std::atoi(argv[3]);
    const size_t smallSize = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1024;
    std::vector<uint8_t> noise(1 << 20);
    uint32_t x = 2463534242u;
    for (auto& b : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    for (int i = 0; i < count; ++i) {
        size_t size = smallSize;
        if (kind != "small") {
            double t = count > 1 ? static_cast<double>((i * 7919) % count) / (count - 1) : 0;
            size = static_cast<size_t>(1024.0 * std::pow(4096.0, t));  // 1 KiB .. 4 MiB
        }
        char name[32];
        std::snprintf(name, sizeof name, "s%05d.%s", i, kind == "wav" ? "wav" : "cau");
        size_t headLen = kind == "wav" ? 44 : 36;
        size_t body = size > headLen ? size - headLen : 0;
        auto head = kind == "wav" ? wavHeader(static_cast<uint32_t>(body))
                                  : cauHeader(static_cast<uint32_t>(body));
        if (!writeFile(dir + "/" + name, head, body, noise)) {
            std::fprintf(stderr, "make_corpus: cannot write %s/%s\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}
