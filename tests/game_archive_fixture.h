// Archives in the game's full layout, built field by field for the tests:
// identifiers with their floats, several ids on one sound, sounds out of
// order and with gaps, a collision table, an identifier table away from
// offset 24, with or without the placeholder. GameArchive.FixtureBytes pins
// the layout against golden bytes.
#pragma once

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "tpa_format.h"

namespace fx {

struct GameId {
    pw::SampleId id = 0;
    size_t sound = 0;  // into GameLayout::sounds
    float attenuation = 1.0f;
    float volume = 0.0f;
};

struct GameLayout {
    std::vector<Bytes> sounds;  // whole CAU files
    // The order the sounds lie in the file; empty: last to first.
    std::vector<size_t> fileOrder;
    size_t gap = 0;         // bytes of 0xEE before each sound
    uint32_t tableAt = 24;  // the identifier table's offset; 0xEE fill before it
    std::vector<GameId> ids;
    std::vector<pw::CollisionRecord> collisions;
    // +4, which the game never reads; -1: the number of sounds.
    int64_t soundCountField = -1;
};

struct GameArchive {
    Bytes bytes;
    std::vector<uint32_t> soundAt;  // each sound's offset in `bytes`
    uint32_t collisionsAt = 0;
};

inline GameArchive gameArchive(const GameLayout& g) {
    GameArchive out;
    const uint64_t indexEnd = g.tableAt + uint64_t{pw::kTpaEntrySize} * g.ids.size();
    Bytes& b = out.bytes;
    b.assign(static_cast<size_t>(indexEnd), 0xEE);
    std::vector<size_t> order = g.fileOrder;
    if (order.empty())
        for (size_t i = g.sounds.size(); i-- > 0;) order.push_back(i);
    out.soundAt.assign(g.sounds.size(), 0);
    for (size_t s : order) {
        b.resize(b.size() + g.gap, 0xEE);
        out.soundAt[s] = static_cast<uint32_t>(b.size());
        b.insert(b.end(), g.sounds[s].begin(), g.sounds[s].end());
    }
    out.collisionsAt = static_cast<uint32_t>(b.size());
    for (const pw::CollisionRecord& r : g.collisions) {
        const pw::CollisionBytes c = pw::encodeCollision(r);
        b.insert(b.end(), c.begin(), c.end());
    }
    pw::TpaHeader h;
    h.entryCount = g.soundCountField < 0 ? static_cast<uint32_t>(g.sounds.size())
                                         : static_cast<uint32_t>(g.soundCountField);
    h.headerLength = g.tableAt;
    h.headerReserved = static_cast<uint32_t>(g.collisions.size());
    h.archiveLength = g.collisions.empty() ? static_cast<uint32_t>(b.size()) : out.collisionsAt;
    h.entryCount2 = static_cast<uint32_t>(g.ids.size());
    const pw::TpaHeaderBytes head = pw::encodeTpaHeader(h);
    std::copy(head.begin(), head.end(), b.begin());
    for (size_t i = 0; i < g.ids.size(); ++i) {
        const GameId& id = g.ids[i];
        pw::TpaEntry e;
        e.sampleId = id.id;
        e.fileOffset = out.soundAt[id.sound];
        e.fileSize = static_cast<uint32_t>(g.sounds[id.sound].size());
        e.reserved1 = pw::bitsOfFloat(id.attenuation);
        e.reserved2 = pw::bitsOfFloat(id.volume);
        std::copy_n(g.sounds[id.sound].begin(), std::min<size_t>(36, g.sounds[id.sound].size()),
                    e.cauHeader.begin());
        const pw::TpaEntryBytes eb = pw::encodeTpaEntry(e);
        std::copy(eb.begin(), eb.end(),
                  b.begin() + static_cast<std::ptrdiff_t>(pw::tpaEntryAt(i, g.tableAt)));
    }
    return out;
}

// A collision record of two materials with one impact sound, or two and a
// slide.
inline pw::CollisionRecord collision(const std::string& a, const std::string& b,
                                     pw::SampleId impact1, pw::SampleId impact2 = 0,
                                     pw::SampleId slide = 0) {
    pw::CollisionRecord r;
    r.key = pw::collisionKey(pw::computeSampleId(a), pw::computeSampleId(b));
    r.flags = (impact2 ? 2u : 1u) | (slide ? pw::kSlideFlag : 0u);
    r.minDelay = pw::bitsOfFloat(0.25f);
    r.sounds = {impact1, impact2, slide};
    for (size_t s = 0; s < pw::kCollisionSounds; ++s)
        for (size_t f = 0; f < pw::kTransferFloats; ++f)
            r.transfers[s][f] = pw::bitsOfFloat(0.125f * static_cast<float>(f + 1 + 10 * s));
    return r;
}

// Effects.tpa in small: no placeholder, the table at 40, sounds last to
// first with gaps, "roar" and "roar_far" on one sound with a vocal's floats,
// stereo "speech", two collision records (one plays "hit", one slides on
// "scrape").
inline GameLayout effectsLayout() {
    GameLayout g;
    g.sounds = {cauFile(pcmHeader(1, 16, 22050), pattern(200, 3)),  // 0 roar
                cauFile(pcmHeader(1, 8, 11025), pattern(64, 5)),    // 1 hit
                cauFile(imaHeader(1, 2049), pattern(1028, 9)),      // 2 scrape
                cauFile(pcmHeader(2, 16, 22050), pattern(96, 7))};  // 3 speech
    g.gap = 5;
    g.tableAt = 40;
    g.soundCountField = 7;  // disagrees; the game never reads it
    g.ids = {{pw::computeSampleId("roar"), 0, 0.5f, -6.0f},
             {pw::computeSampleId("hit"), 1, 1.0f, 0.0f},
             {pw::computeSampleId("roar_far"), 0, 0.25f, -12.0f},
             {pw::computeSampleId("scrape"), 2, 1.0f, -1.5f},
             {pw::computeSampleId("speech"), 3, 1.0f, 0.0f}};
    g.collisions = {collision("WOOD", "Anne", pw::computeSampleId("hit")),
                    collision("METAL", "TERRAIN", pw::computeSampleId("hit"), 0,
                              pw::computeSampleId("scrape"))};
    return g;
}

}  // namespace fx
