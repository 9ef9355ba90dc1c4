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
#include "tpa_format.h"

#include <algorithm>

#include "bytes.h"

namespace pw {

std::array<uint8_t, kTpaHeaderSize> encodeTpaHeader(const TpaHeader& h) {
    std::array<uint8_t, kTpaHeaderSize> b{};
    writeU32le(&b[0], h.formatTag);
    writeU32le(&b[4], h.entryCount);
    writeU32le(&b[8], h.headerLength);
    writeU32le(&b[12], h.headerReserved);
    writeU32le(&b[16], h.archiveLength);
    writeU32le(&b[20], h.entryCount2);
    return b;
}

std::array<uint8_t, kTpaEntrySize> encodeTpaEntry(const TpaEntry& e) {
    std::array<uint8_t, kTpaEntrySize> b{};
    writeU32le(&b[0], e.sampleId);
    writeU32le(&b[4], e.fileOffset);
    writeU32le(&b[8], e.fileSize);
    writeU32le(&b[12], e.reserved1);
    writeU32le(&b[16], e.reserved2);
    std::copy(e.cauHeader.begin(), e.cauHeader.end(), b.begin() + 20);
    return b;
}

TpaHeader decodeTpaHeader(const uint8_t* b) {
    TpaHeader h;
    h.formatTag = readU32le(b + 0);
    h.entryCount = readU32le(b + 4);
    h.headerLength = readU32le(b + 8);
    h.headerReserved = readU32le(b + 12);
    h.archiveLength = readU32le(b + 16);
    h.entryCount2 = readU32le(b + 20);
    return h;
}

TpaEntry decodeTpaEntry(const uint8_t* b) {
    TpaEntry e;
    e.sampleId = readU32le(b + 0);
    e.fileOffset = readU32le(b + 4);
    e.fileSize = readU32le(b + 8);
    e.reserved1 = readU32le(b + 12);
    e.reserved2 = readU32le(b + 16);
    std::copy(b + 20, b + 56, e.cauHeader.begin());
    return e;
}

}  // namespace pw
