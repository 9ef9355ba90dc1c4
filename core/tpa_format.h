// The TPA sound archive: an index block (header and one entry per sound) and
// then the data of every sound, back to back.
#pragma once

#include <array>
#include <cstdint>

#include "cau_format.h"
#include "sample_id.h"

namespace pw {

constexpr uint32_t kTpaHeaderSize = 24;
constexpr uint32_t kTpaEntrySize = 56;
constexpr uint32_t kTpaFormatTag = 336;

struct TpaHeader {
    uint32_t formatTag = kTpaFormatTag;
    uint32_t entryCount = 0;  // n + 1, the placeholder included
    uint32_t headerLength = kTpaHeaderSize;
    uint32_t headerReserved = 0;
    uint32_t archiveLength = 0;
    uint32_t entryCount2 = 0;  // entryCount again
};

struct TpaEntry {
    SampleId sampleId = 0;
    uint32_t fileOffset = 0;
    uint32_t fileSize = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    CauHeaderBytes cauHeader{};  // the sound's first 36 bytes, zero-padded
};

// Index length for n packed files: the header and n + 1 entries.
constexpr uint64_t tpaIndexLength(uint64_t n) { return kTpaHeaderSize + kTpaEntrySize * (n + 1); }
static_assert(tpaIndexLength(0) == 80);

std::array<uint8_t, kTpaHeaderSize> encodeTpaHeader(const TpaHeader& h);
std::array<uint8_t, kTpaEntrySize> encodeTpaEntry(const TpaEntry& e);
TpaHeader decodeTpaHeader(const uint8_t* bytes);
TpaEntry decodeTpaEntry(const uint8_t* bytes);

}  // namespace pw
