// TPA archive, all integers u32 little-endian:
//
//   offset 0          24         TpaHeader
//   offset 24         56 x (n+1) TpaEntry 0..n; entry i at 24 + 56 i
//   offset L          88,236     the built-in placeholder sound (entry 0)
//   offset L+88,236   ...        the n CAU files, whole, in entry order
//   where L = 80 + 56 n is the index length. No gaps, no trailer.
//
// TpaHeader:
//   +0  formatTag       336
//   +4  entryCount      n + 1
//   +8  headerLength    24
//   +12 headerReserved  0
//   +16 archiveLength   length of the whole file
//   +20 entryCount2     n + 1
//
// TpaEntry:
//   +0  sampleId        CRC-32 of the lower-cased sample name
//   +4  fileOffset      where the sound's data begin in the archive
//   +8  fileSize        length of the whole CAU file
//   +12 reserved1       0
//   +16 reserved2       0
//   +20 cauHeader       the sound's first 36 bytes
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cau_format.h"
#include "sample_id.h"

namespace pw {

constexpr uint32_t kTpaHeaderSize = 24;
constexpr uint32_t kTpaEntrySize = 56;
constexpr uint32_t kTpaFormatTag = 336;

namespace tpa {
// Within the header.
constexpr size_t kOffFormatTag = 0;
constexpr size_t kOffEntryCount = 4;
constexpr size_t kOffHeaderLength = 8;
constexpr size_t kOffHeaderReserved = 12;
constexpr size_t kOffArchiveLength = 16;
constexpr size_t kOffEntryCount2 = 20;
// Within an entry.
constexpr size_t kOffSampleId = 0;
constexpr size_t kOffFileOffset = 4;
constexpr size_t kOffFileSize = 8;
constexpr size_t kOffReserved1 = 12;
constexpr size_t kOffReserved2 = 16;
constexpr size_t kOffCauHeader = 20;
static_assert(kOffCauHeader + kCauHeaderSize == kTpaEntrySize);
}  // namespace tpa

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

// Where entry i begins in the archive.
constexpr uint64_t tpaEntryAt(uint64_t i) { return kTpaHeaderSize + kTpaEntrySize * i; }

// Index length for n packed files: the header and n + 1 entries.
constexpr uint64_t tpaIndexLength(uint64_t n) { return tpaEntryAt(n + 1); }
static_assert(tpaIndexLength(0) == 80);

std::array<uint8_t, kTpaHeaderSize> encodeTpaHeader(const TpaHeader& h);
std::array<uint8_t, kTpaEntrySize> encodeTpaEntry(const TpaEntry& e);
TpaHeader decodeTpaHeader(const uint8_t* bytes);
TpaEntry decodeTpaEntry(const uint8_t* bytes);

}  // namespace pw
