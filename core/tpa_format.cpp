/*
 * Turns the TPA header and entry structs into their fixed little-endian byte images and back, each
 * field at the offset the tpa namespace gives it. Encoding writes every field, the reserved ones
 * included, into a zero-initialised array, so the image depends only on the struct. Decoding reads
 * from a raw pointer and relies on the caller to supply at least kTpaHeaderSize or kTpaEntrySize
 * bytes. The edit writer encodes the index it builds, and the reader decodes each slice of the
 * index it reads.
 */
#include "tpa_format.h"

#include <algorithm>

#include "bytes.h"

namespace pw {

std::array<uint8_t, kTpaHeaderSize> encodeTpaHeader(const TpaHeader& h) {
    std::array<uint8_t, kTpaHeaderSize> b{};
    writeU32le(&b[tpa::kOffFormatTag], h.formatTag);
    writeU32le(&b[tpa::kOffEntryCount], h.entryCount);
    writeU32le(&b[tpa::kOffHeaderLength], h.headerLength);
    writeU32le(&b[tpa::kOffHeaderReserved], h.headerReserved);
    writeU32le(&b[tpa::kOffArchiveLength], h.archiveLength);
    writeU32le(&b[tpa::kOffEntryCount2], h.entryCount2);
    return b;
}

std::array<uint8_t, kTpaEntrySize> encodeTpaEntry(const TpaEntry& e) {
    std::array<uint8_t, kTpaEntrySize> b{};
    writeU32le(&b[tpa::kOffSampleId], e.sampleId);
    writeU32le(&b[tpa::kOffFileOffset], e.fileOffset);
    writeU32le(&b[tpa::kOffFileSize], e.fileSize);
    writeU32le(&b[tpa::kOffReserved1], e.reserved1);
    writeU32le(&b[tpa::kOffReserved2], e.reserved2);
    // The 36 header bytes fill the entry from offset 20 to its end at 56, as the static_assert in
    // tpa_format.h requires, so no byte of the entry is left unwritten.
    std::copy(e.cauHeader.begin(), e.cauHeader.end(), b.begin() + tpa::kOffCauHeader);
    return b;
}

TpaHeader decodeTpaHeader(const uint8_t* b) {
    TpaHeader h;
    h.formatTag = readU32le(b + tpa::kOffFormatTag);
    h.entryCount = readU32le(b + tpa::kOffEntryCount);
    h.headerLength = readU32le(b + tpa::kOffHeaderLength);
    h.headerReserved = readU32le(b + tpa::kOffHeaderReserved);
    h.archiveLength = readU32le(b + tpa::kOffArchiveLength);
    h.entryCount2 = readU32le(b + tpa::kOffEntryCount2);
    return h;
}

TpaEntry decodeTpaEntry(const uint8_t* b) {
    TpaEntry e;
    e.sampleId = readU32le(b + tpa::kOffSampleId);
    e.fileOffset = readU32le(b + tpa::kOffFileOffset);
    e.fileSize = readU32le(b + tpa::kOffFileSize);
    e.reserved1 = readU32le(b + tpa::kOffReserved1);
    e.reserved2 = readU32le(b + tpa::kOffReserved2);
    // copy_n takes exactly kCauHeaderSize bytes, ending at the entry's last byte.
    std::copy_n(b + tpa::kOffCauHeader, kCauHeaderSize, e.cauHeader.begin());
    return e;
}

}  // namespace pw
