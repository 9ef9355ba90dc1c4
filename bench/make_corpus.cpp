// Writes a benchmark corpus: COUNT files whose sizes spread evenly on a log
// scale from 1 KiB to 4 MiB (about 1 GiB for 2,000 files), as CAU files or as
// PCM WAV files, or COUNT small files of one size; or one archive in the
// game's layout, many identifiers sharing fewer sounds, with collision
// records. Contents are a cheap pseudo-random pattern: the tools under test
// copy and check bytes, they do not listen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cau_format.h"
#include "placeholder.h"
#include "tpa_format.h"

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

// A sound of the log scale from 1 KiB to `top` bytes, spread by a stride
// prime to `count` so neighbours differ.
size_t spreadSize(int i, int count, double top) {
    const double t = count > 1 ? static_cast<double>((i * 7919) % count) / (count - 1) : 0;
    return static_cast<size_t>(1024.0 * std::pow(top / 1024.0, t));
}

// The archive: identifier 0 the placeholder, every identifier i on sound
// i mod SOUNDS (16-bit mono, 1 to 64 KiB), the table at 24, the sounds back
// to back, then RECORDS collision records, each playing three of the ids.
int writeGameArchive(const std::string& path, uint32_t ids, uint32_t sounds, uint32_t records,
                     const std::vector<uint8_t>& noise) {
    if (sounds < 1 || sounds > ids || (records > 0 && ids < 2)) {
        std::fprintf(stderr, "make_corpus: game needs 1 <= SOUNDS <= IDS, and 2 ids for records\n");
        return 2;
    }
    std::vector<uint32_t> offset(sounds), size(sounds);
    uint64_t at = pw::tpaEntryAt(ids);
    for (uint32_t s = 0; s < sounds; ++s) {
        // Whole 16-bit samples: the decoded size must be exact.
        size[s] = static_cast<uint32_t>(
                      spreadSize(static_cast<int>(s), static_cast<int>(sounds), 65536.0)) &
                  ~1u;
        offset[s] = static_cast<uint32_t>(at);
        at += size[s];
    }
    auto head = [&](uint32_t s) {
        pw::CauHeader h;
        h.dataSize = h.sampleCount = size[s] - pw::kCauHeaderSize;
        h.sampleRate = 22050;
        h.bitsPerSample = 16;
        h.channels = 1;
        return pw::encodeCauHeader(h);
    };
    // An odd multiplier is a bijection of u32: the ids are distinct.
    auto idOf = [](uint32_t i) -> pw::SampleId {
        if (i == 0) return pw::kPlaceholderId;
        const pw::SampleId id = i * 2654435761u;
        return id == pw::kPlaceholderId ? 0x2654435Bu : id;
    };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_corpus: cannot write %s\n", path.c_str());
        return 1;
    }
    pw::TpaHeader h;
    h.entryCount = sounds;
    h.headerReserved = records;
    h.archiveLength = static_cast<uint32_t>(at);
    h.entryCount2 = ids;
    const pw::TpaHeaderBytes hb = pw::encodeTpaHeader(h);
    bool ok = std::fwrite(hb.data(), 1, hb.size(), f) == hb.size();
    for (uint32_t i = 0; ok && i < ids; ++i) {
        pw::TpaEntry e;
        e.sampleId = idOf(i);
        e.fileOffset = offset[i % sounds];
        e.fileSize = size[i % sounds];
        e.reserved1 = pw::kDefaultAttenuationBits;
        e.cauHeader = head(i % sounds);
        const pw::TpaEntryBytes eb = pw::encodeTpaEntry(e);
        ok = std::fwrite(eb.data(), 1, eb.size(), f) == eb.size();
    }
    for (uint32_t s = 0; ok && s < sounds; ++s) {
        const pw::CauHeaderBytes cb = head(s);
        ok = std::fwrite(cb.data(), 1, cb.size(), f) == cb.size();
        for (size_t done = cb.size(); ok && done < size[s];) {
            const size_t n = std::min<size_t>(noise.size(), size[s] - done);
            ok = std::fwrite(noise.data(), 1, n, f) == n;
            done += n;
        }
    }
    for (uint32_t r = 0; ok && r < records; ++r) {
        pw::CollisionRecord c;
        c.key = pw::collisionKey(1000 + r, 2000 + r);
        c.flags = 2 | pw::kSlideFlag;
        c.minDelay = 0x3E800000u;  // 0.25 s
        c.sounds = {idOf(1 + 3 * r % (ids - 1)), idOf(2 + 3 * r % (ids - 1)),
                    idOf(3 + 3 * r % (ids - 1))};
        for (auto& t : c.transfers) t.fill(0x3F000000u);  // 0.5
        const pw::CollisionBytes cb = pw::encodeCollision(c);
        ok = std::fwrite(cb.data(), 1, cb.size(), f) == cb.size();
    }
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_corpus: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: make_corpus cau|wav DIR COUNT\n       make_corpus small DIR COUNT SIZE\n"
            "       make_corpus game ARCHIVE IDS SOUNDS [RECORDS]\n");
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
    if (kind == "game")
        return writeGameArchive(dir, static_cast<uint32_t>(count), static_cast<uint32_t>(smallSize),
                                argc > 5 ? static_cast<uint32_t>(std::atoi(argv[5])) : 0, noise);
    for (int i = 0; i < count; ++i) {
        size_t size = smallSize;
        if (kind != "small") size = spreadSize(i, count, 4194304.0);  // 1 KiB .. 4 MiB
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
