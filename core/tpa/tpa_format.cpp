/*
 * Encodes and decodes the fixed-size, little-endian records of a TPA archive: its header, its
 * entries with their copied CAU header, and its collision records. Each field is read and written
 * at the same tpa:: offset. Floats travel as raw FloatBits, converted with memcpy, so every value
 * keeps its bits, NaN payloads and -0 included.
 */
#include "tpa_format.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"

namespace pw {

bool hasTpaMagic(const uint8_t* bytes, size_t count) {
    // The length test comes first, so the tag is read only from a buffer holding a whole header.
    return count >= kTpaHeaderSize && readU32le(bytes + tpa::kOffFormatTag) == kTpaFormatTag;
}

float floatOfBits(FloatBits bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

FloatBits bitsOfFloat(float f) {
    FloatBits bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

bool collisionSlotUsed(const CollisionRecord& r, size_t slot) {
    // Slots 0 and 1 are impacts, used below impactCount, so a count of 1 uses slot 0 only; any
    // later slot is the slide, used when slides() holds.
    return slot < 2 ? slot < r.impactCount() : r.slides();
}

TpaHeaderBytes encodeTpaHeader(const TpaHeader& h) {
    // Zero-filled, so bytes no field covers are written as zero.
    TpaHeaderBytes b{};
    writeU32le(&b[tpa::kOffFormatTag], h.formatTag);
    writeU32le(&b[tpa::kOffEntryCount], h.entryCount);
    writeU32le(&b[tpa::kOffHeaderLength], h.headerLength);
    writeU32le(&b[tpa::kOffHeaderReserved], h.headerReserved);
    writeU32le(&b[tpa::kOffArchiveLength], h.archiveLength);
    writeU32le(&b[tpa::kOffEntryCount2], h.entryCount2);
    return b;
}

TpaEntryBytes encodeTpaEntry(const TpaEntry& e) {
    TpaEntryBytes b{};
    writeU32le(&b[tpa::kOffSampleId], e.sampleId);
    writeU32le(&b[tpa::kOffFileOffset], e.fileOffset);
    writeU32le(&b[tpa::kOffFileSize], e.fileSize);
    writeU32le(&b[tpa::kOffReserved1], e.reserved1);
    writeU32le(&b[tpa::kOffReserved2], e.reserved2);
    std::copy(e.cauHeader.begin(), e.cauHeader.end(), b.begin() + tpa::kOffCauHeader);
    return b;
}

CollisionBytes encodeCollision(const CollisionRecord& r) {
    CollisionBytes b{};
    writeU32le(&b[tpa::kOffKey], static_cast<uint32_t>(r.key));
    // The 64-bit key is stored low half first, as readU64le reads it back on decode.
    writeU32le(&b[tpa::kOffKey + 4], static_cast<uint32_t>(r.key >> 32));
    writeU32le(&b[tpa::kOffFlags], r.flags);
    writeU32le(&b[tpa::kOffMinDelay], r.minDelay);
    writeU32le(&b[tpa::kOffLastUsed], r.lastUsed);
    for (size_t s = 0; s < kCollisionSounds; ++s) {
        writeU32le(&b[tpa::kOffSounds + 4 * s], r.sounds[s]);
        for (size_t f = 0; f < kTransferFloats; ++f)
            writeU32le(&b[tpa::kOffTransfers + 4 * (s * kTransferFloats + f)], r.transfers[s][f]);
    }
    return b;
}

TpaHeader decodeTpaHeader(const uint8_t* b) {
    // b must hold at least kTpaHeaderSize bytes; nothing here checks it, unlike hasTpaMagic.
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
    // The entry's CAU header copy is taken byte for byte, kCauHeaderSize bytes, with no check of
    // its magic.
    std::copy_n(b + tpa::kOffCauHeader, kCauHeaderSize, e.cauHeader.begin());
    return e;
}

CollisionRecord decodeCollision(const uint8_t* b) {
    CollisionRecord r;
    r.key = readU64le(b + tpa::kOffKey);
    r.flags = readU32le(b + tpa::kOffFlags);
    r.minDelay = readU32le(b + tpa::kOffMinDelay);
    r.lastUsed = readU32le(b + tpa::kOffLastUsed);
    for (size_t s = 0; s < kCollisionSounds; ++s) {
        r.sounds[s] = readU32le(b + tpa::kOffSounds + 4 * s);
        for (size_t f = 0; f < kTransferFloats; ++f)
            r.transfers[s][f] = readU32le(b + tpa::kOffTransfers + 4 * (s * kTransferFloats + f));
    }
    return r;
}

}  // namespace pw
