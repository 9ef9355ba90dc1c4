// Writes MIB mebibytes of stand-in level files to FILE: blocks of pseudo-random
// binary (a level's geometry and sound data) alternating with blocks of script
// text whose lines name sounds as the bench's archive calls them (s00000 ..
// s{IDS-1}), in paths, quotes and zero-terminated strings. Half the bytes are
// of each kind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_level_bytes FILE MIB IDS\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "make_level_bytes: cannot write %s\n", argv[1]);
        return 1;
    }
    const uint64_t total = std::strtoull(argv[2], nullptr, 10) << 20;
    const unsigned ids = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    constexpr size_t kBlock = 64 << 10;
    uint32_t x = 2463534242u;
    auto next = [&x] {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return x;
    };
    static const char* const kLines[] = {
        "trigger T%u { sound = \"Sounds\\Dino\\s%05u.wav\"; volume = 0.8; loop = false; }\r\n",
        "  at raptor_%u: play s%05u, attenuation 1.5, priority 3\r\n",
        "// %u: the door opens, then s%05u is heard from the north corridor\r\n",
        "object Box%u mass 40.0 friction 0.3 sample \"S%05u\"\r\n",
    };
    std::vector<char> block(kBlock);
    bool ok = true;
    for (uint64_t done = 0; ok && done < total; done += kBlock) {
        if ((done / kBlock) % 2 == 0) {
            for (size_t i = 0; i < kBlock; i += 4) {
                const uint32_t r = next();
                for (size_t k = 0; k < 4; ++k) block[i + k] = static_cast<char>(r >> (8 * k));
            }
            // A level file's strings sit among its binary records.
            for (size_t at = 0; at + 16 < kBlock; at += 1024 + next() % 1024)
                std::snprintf(&block[at], 16, "s%05u", next() % ids);
        } else {
            size_t at = 0;
            char line[256];
            while (at < kBlock) {
                const uint32_t r = next();
                int n =
                    std::snprintf(line, sizeof line, kLines[r % 4], (r >> 8) % 1000, next() % ids);
                for (int k = 0; k < n && at < kBlock; ++k) block[at++] = line[k];
            }
        }
        ok = std::fwrite(block.data(), 1, kBlock, f) == kBlock;
    }
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_level_bytes: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
