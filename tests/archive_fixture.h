// Archives and CAU files built in memory for the reader tests: a small sound
// archive laid out as `pack` writes it, which each case then damages.
#pragma once

#include <string>
#include <vector>

#include "cau_format.h"
#include "fixtures.h"
#include "placeholder.h"
#include "sample_id.h"
#include "tpa_format.h"

namespace fx {

// A plain or captioned CAU file of `data` bytes.
inline Bytes cauFile(pw::CauHeader h, const Bytes& data, const std::string& caption = "") {
    h.dataSize = static_cast<uint32_t>(data.size());
    if (h.codec == 0) h.sampleCount = h.dataSize;
    Bytes block;
    if (!caption.empty()) {
        pw::CaptionLayout layout = pw::captionedHeaderSize(caption);
        h.headerSize = layout.headerSize;
        h.captionOffset = 36;
        block = pw::encodeCaptionBlock(caption, layout);
    }
    pw::CauHeaderBytes head = pw::encodeCauHeader(h);
    Bytes out(head.begin(), head.end());
    out.reserve(head.size() + block.size() + data.size());
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline pw::CauHeader pcmHeader(uint8_t channels = 2, uint8_t bits = 16, uint32_t rate = 22050) {
    pw::CauHeader h;
    h.sampleRate = rate;
    h.channels = channels;
    h.bitsPerSample = bits;
    return h;
}

inline pw::CauHeader imaHeader(uint8_t channels, uint32_t frames) {
    pw::CauHeader h;
    h.sampleRate = 22050;
    h.channels = channels;
    h.bitsPerSample = 16;
    h.codec = 1;
    h.blockAlign = 1028u * channels;
    h.sampleCount = frames * channels * 2;
    return h;
}

struct Sound {
    std::string name;
    Bytes cau;
};

// The archive of `sounds` behind the built-in placeholder, as `pack` lays it
// out, or with `gap` bytes of 0xEE after each entry's data.
inline Bytes tpaArchive(const std::vector<Sound>& sounds, size_t gap = 0) {
    const pw::PlaceholderImage& ph = pw::placeholderImage();
    std::vector<pw::TpaEntry> entries(sounds.size() + 1);
    uint64_t offset = pw::tpaIndexLength(sounds.size());
    Bytes data(ph.begin(), ph.end());
    data.resize(data.size() + gap, 0xEE);
    entries[0].sampleId = pw::kPlaceholderId;
    entries[0].fileOffset = static_cast<uint32_t>(offset);
    entries[0].fileSize = pw::kPlaceholderSize;
    std::copy_n(ph.begin(), 36, entries[0].cauHeader.begin());
    offset += pw::kPlaceholderSize + gap;
    for (size_t i = 0; i < sounds.size(); ++i) {
        pw::TpaEntry& e = entries[i + 1];
        e.sampleId = pw::computeSampleId(sounds[i].name);
        e.fileOffset = static_cast<uint32_t>(offset);
        e.fileSize = static_cast<uint32_t>(sounds[i].cau.size());
        std::copy_n(sounds[i].cau.begin(), std::min<size_t>(36, sounds[i].cau.size()),
                    e.cauHeader.begin());
        data.insert(data.end(), sounds[i].cau.begin(), sounds[i].cau.end());
        data.resize(data.size() + gap, 0xEE);
        offset += sounds[i].cau.size() + gap;
    }
    pw::TpaHeader h;
    h.entryCount = h.entryCount2 = static_cast<uint32_t>(entries.size());
    h.archiveLength = static_cast<uint32_t>(offset);
    auto head = pw::encodeTpaHeader(h);
    Bytes out(head.begin(), head.end());
    for (const pw::TpaEntry& e : entries) {
        auto b = pw::encodeTpaEntry(e);
        out.insert(out.end(), b.begin(), b.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Three small sounds of each kind: PCM, captioned PCM, IMA ADPCM.
inline std::vector<Sound> threeSounds() {
    return {{"door", cauFile(pcmHeader(1, 8, 11025), pattern(101, 3))},
            {"voice", cauFile(pcmHeader(), pattern(400, 5), "Who's there?\r\nHello")},
            {"wind", cauFile(imaHeader(1, 2049), pattern(1028, 9))}};
}

inline void putU32At(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where entry i's fields sit in an archive file.
constexpr size_t entryAt(size_t i) { return static_cast<size_t>(pw::tpaEntryAt(i)); }
constexpr size_t kEntryOffset = pw::tpa::kOffFileOffset, kEntrySize = pw::tpa::kOffFileSize,
                 kEntryCauHeader = pw::tpa::kOffCauHeader;

}  // namespace fx
