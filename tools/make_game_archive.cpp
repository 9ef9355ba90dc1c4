// Writes a small Effects.tpa laid out as the game's own archives are, for the
// demo: two ids on one dinosaur vocal with their attenuation and master
// volume, sounds out of index order with a gap, and a collision table; with
// its listing and its list of sound materials beside it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "cau_format.h"
#include "placeholder.h"
#include "tpa_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A mono CAU: the encoded header followed by the raw sample bytes, with dataSize and sampleCount
// both set to the byte count.
Bytes cau(uint32_t rate, uint8_t bits, const Bytes& data) {
    pw::CauHeader h;
    h.sampleRate = rate;
    h.bitsPerSample = bits;
    h.channels = 1;
    h.dataSize = h.sampleCount = static_cast<uint32_t>(data.size());
    const pw::CauHeaderBytes head = pw::encodeCauHeader(h);
    Bytes b(head.begin(), head.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// 16-bit mono: a growl gliding down, or noise for a scrape.
Bytes sound16(double seconds, double f0, double f1, bool noisy) {
    Bytes d;
    // At 22050 Hz, 0.7 s gives 15435 frames.
    const int frames = static_cast<int>(22050 * seconds);
    double phase = 0;
    uint32_t noise = 777;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        phase += 2 * std::numbers::pi * (f0 + (f1 - f0) * t) / 22050;
        noise = noise * 1103515245u + 12345u;
        // Maps (noise >> 16) % 2001 onto -1 to 1 in steps of 0.001.
        const double n = static_cast<double>((noise >> 16) % 2001) / 1000 - 1;
        // The tone adds a third harmonic at 0.3. The factor sin(pi t) fades in and out and is zero
        // at both ends, and 9000 keeps the peak at most 11700, inside 16 bits.
        const double v = (noisy ? n : std::sin(phase) + 0.3 * std::sin(3 * phase)) *
                         std::sin(std::numbers::pi * t) * 9000;
        // Stored little-endian, low byte first.
        const auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
        d.push_back(static_cast<uint8_t>(s));
        d.push_back(static_cast<uint8_t>(s >> 8));
    }
    return d;
}

Bytes knock8(double seconds) {
    Bytes d;
    // Fixed seed, so every run writes the same knock.
    uint32_t noise = 4242;
    const int frames = static_cast<int>(11025 * seconds);
    for (int i = 0; i < frames; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double env = std::exp(-30.0 * i / 11025);
        d.push_back(static_cast<uint8_t>(128 + static_cast<int>(((noise >> 16) % 160 - 80) * env)));
    }
    return d;
}

pw::Transfer transfer(float volMax, float volMin, float volSlope, float volIntercept,
                      float minVelocity) {
    pw::Transfer t{};
    // Ten values, each stored as its float's bit pattern; only the first four and the last vary
    // between callers.
    const float v[pw::kTransferFloats] = {volMax, volMin, volSlope, volIntercept, 0.2f,
                                          -0.2f,  0.4f,   -0.1f,    1.0f,         minVelocity};
    for (size_t k = 0; k < pw::kTransferFloats; ++k) t[k] = pw::bitsOfFloat(v[k]);
    return t;
}

bool save(const std::string& path, const void* p, size_t n) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(p, 1, n, f) == n;
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "make_game_archive: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_game_archive DIR/\n");
        return 2;
    }
    const std::string dir = argv[1];
    const pw::PlaceholderImage& image = pw::placeholderImage();
    const std::vector<Bytes> sounds = {
        Bytes(image.begin(), image.end()),
        cau(22050, 16, sound16(0.7, 180, 70, false)),  // raptor_roar
        cau(11025, 8, knock8(0.15)),                   // hit_wood
        cau(22050, 16, sound16(0.4, 0, 0, true)),      // scrape_metal
    };
    struct Id {
        const char* name;
        size_t sound;
        float attenuation, volume;
    };
    const Id ids[] = {{"missing", 0, 1.0f, 0.0f},
                      {"raptor_roar", 1, 0.5f, -3.0f},
                      {"hit_wood", 2, 1.0f, 0.0f},
                      {"scrape_metal", 3, 1.0f, 0.0f},
                      {"raptor_roar_far", 1, 0.25f, -9.0f}};
    // Five ids on four sounds: raptor_roar and raptor_roar_far share sound 1 with different
    // attenuation and volume, and "missing" points at the placeholder image in slot 0.
    constexpr size_t kIds = std::size(ids);

    // The sounds after the index in another order than the ids', a gap of
    // 16 bytes before the last.
    const size_t fileOrder[] = {0, 3, 1, 2};
    // The body starts zeroed up to where entry kIds would begin. This leaves room for the header
    // and all five entries, which are written over it last.
    Bytes body(pw::tpaEntryAt(kIds), 0);
    std::vector<uint32_t> at(sounds.size());
    // Each sound's offset is recorded in at[] before its bytes are appended. The 16 zero bytes go
    // just before sound 2, the last one placed.
    for (size_t s : fileOrder) {
        if (s == 2) body.resize(body.size() + 16, 0);
        at[s] = static_cast<uint32_t>(body.size());
        body.insert(body.end(), sounds[s].begin(), sounds[s].end());
    }
    // Collision records follow the last sound. archiveLength is set to this offset, so it covers
    // the header, the index and the sounds but not the records.
    const uint32_t collisionsAt = static_cast<uint32_t>(body.size());

    std::vector<pw::CollisionRecord> records(2);
    // Each key pairs the sample ids of two names; a sound slot of 0 is empty.
    records[0].key = pw::collisionKey(pw::computeSampleId("WOOD"), pw::computeSampleId("Anne"));
    records[0].flags = 1;
    records[0].minDelay = pw::bitsOfFloat(0.2f);
    records[0].sounds = {pw::computeSampleId("hit_wood"), 0, 0};
    records[0].transfers[0] = transfer(1.0f, 0.1f, 0.9f, 0.1f, 0.05f);
    records[1].key = pw::collisionKey(pw::computeSampleId("METAL"), pw::computeSampleId("TERRAIN"));
    // The slide flag goes with the third sound slot, scrape_metal, and its transfer in slot 2.
    records[1].flags = 1 | pw::kSlideFlag;
    records[1].minDelay = pw::bitsOfFloat(0.25f);
    records[1].sounds = {pw::computeSampleId("hit_wood"), 0, pw::computeSampleId("scrape_metal")};
    records[1].transfers[0] = transfer(0.8f, 0.1f, 0.7f, 0.1f, 0.1f);
    records[1].transfers[2] = transfer(0.6f, 0.0f, 0.6f, 0.0f, 0.2f);
    for (const pw::CollisionRecord& r : records) {
        const pw::CollisionBytes b = pw::encodeCollision(r);
        body.insert(body.end(), b.begin(), b.end());
    }

    pw::TpaHeader h;
    h.entryCount = static_cast<uint32_t>(sounds.size());
    // headerReserved holds the collision record count, 2, while entryCount counts the 4 sounds and
    // entryCount2 the 5 ids.
    h.headerReserved = static_cast<uint32_t>(records.size());
    h.archiveLength = collisionsAt;
    h.entryCount2 = kIds;
    const pw::TpaHeaderBytes head = pw::encodeTpaHeader(h);
    // The header overwrites the zeroed start of the body.
    std::copy(head.begin(), head.end(), body.begin());
    std::string listing;
    for (size_t i = 0; i < kIds; ++i) {
        pw::TpaEntry e;
        e.sampleId = pw::computeSampleId(ids[i].name);
        e.fileOffset = at[ids[i].sound];
        e.fileSize = static_cast<uint32_t>(sounds[ids[i].sound].size());
        e.reserved1 = pw::bitsOfFloat(ids[i].attenuation);
        e.reserved2 = pw::bitsOfFloat(ids[i].volume);
        // Each entry carries a copy of its sound's first kCauHeaderSize bytes; for "missing" these
        // are the image's first bytes.
        std::copy_n(sounds[ids[i].sound].begin(), pw::kCauHeaderSize, e.cauHeader.begin());
        const pw::TpaEntryBytes b = pw::encodeTpaEntry(e);
        std::copy(b.begin(), b.end(),
                  body.begin() + static_cast<std::ptrdiff_t>(pw::tpaEntryAt(i)));
        // The listing leaves out the first id, "missing", and ends each line in CR LF.
        if (i > 0) listing += "INGAME SAMPLE: " + std::string(ids[i].name) + "\r\n";
    }
    const std::string materials = "WOOD\r\nMETAL\r\n";
    // The three files are written in order; the chain stops at the first failure and returns 1.
    return save(dir + "Effects.tpa", body.data(), body.size()) &&
                   save(dir + "Effects_SampleIDs.txt", listing.data(), listing.size()) &&
                   save(dir + "Effects_Materials.txt", materials.data(), materials.size())
               ? 0
               : 1;
}
