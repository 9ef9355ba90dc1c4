// TPA archive, all integers little-endian. This is the format's one
// description; the reader (archive.cpp) and the writer (archive_writer.cpp)
// take their offsets from here.
//
//   offset 0     24            TpaHeader
//   offset T     56 x count    TpaEntry, the identifiers (T = headerLength)
//   ...                        the CAU files, whole, anywhere after the index
//   offset C     152 x records CollisionRecord, the collision table
//
// TpaHeader, six u32. The names are those of the layout the window program
// writes; what the game's loader reads there follows each:
//   +0  formatTag       336 (0x150); the loader refuses any other version
//   +4  entryCount      the number of distinct sounds stored (never read)
//   +8  headerLength    offset T of the identifier table (24 as we write it)
//   +12 headerReserved  the number of collision records (0 without a table)
//   +16 archiveLength   offset C of the collision table: the file's length
//                       when there is none
//   +20 entryCount2     the number of identifiers
//
// TpaEntry, an identifier, 56 bytes:
//   +0  sampleId        CRC-32 of the lower-cased sample name
//   +4  fileOffset      where its CAU file begins in the archive
//   +8  fileSize        the CAU file's length, header included
//   +12 reserved1       float attenuation, dB per metre, >= 0
//   +16 reserved2       float master volume, dB, <= 0
//   +20 cauHeader       a copy of the CAU file's first 36 bytes; the game
//                       plays by this copy alone
// Several identifiers may point at one CAU file; files may lie in any order,
// with gaps. Attenuation and master volume are read only from Effects.tpa,
// for dinosaur vocals: the fall-off and the level of the vocal.
//
// CollisionRecord, 152 bytes:
//   +0   u64 key        two sound materials' hashes, the smaller in the low half
//   +8   u32 flags      bits 0-1 impact sounds (0-2), bit 7 a slide sound
//   +12  f32 minimum delay between impacts, seconds of game time
//   +16  f32 last used  runtime state, 0 in files
//   +20  3 x u32        sample ids: impact 1, impact 2, slide (0 unused)
//   +32  3 x 10 f32     a transfer for each: volume max, min, slope,
//                       intercept; pitch max, min, slope, intercept;
//                       attenuation; minimum velocity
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
constexpr uint32_t kCollisionRecordSize = 152;
constexpr size_t kTransferFloats = 10;
constexpr size_t kCollisionSounds = 3;

// Every offset and length is a u32.
constexpr uint64_t kMaxArchiveLength = 0xFFFFFFFFu;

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
// Within a collision record.
constexpr size_t kOffKey = 0;
constexpr size_t kOffFlags = 8;
constexpr size_t kOffMinDelay = 12;
constexpr size_t kOffLastUsed = 16;
constexpr size_t kOffSounds = 20;
constexpr size_t kOffTransfers = 32;
static_assert(kOffTransfers + 4 * kTransferFloats * kCollisionSounds == kCollisionRecordSize);
}  // namespace tpa

// True when `bytes` begin with the format tag every archive the game loads
// has.
bool hasTpaMagic(const uint8_t* bytes, size_t count);

struct TpaHeader {
    uint32_t formatTag = kTpaFormatTag;
    uint32_t entryCount = 0;                 // distinct sounds
    uint32_t headerLength = kTpaHeaderSize;  // identifier table offset
    uint32_t headerReserved = 0;             // collision records
    uint32_t archiveLength = 0;              // collision table offset
    uint32_t entryCount2 = 0;                // identifiers
};

struct TpaEntry {
    SampleId sampleId = 0;
    uint32_t fileOffset = 0;
    uint32_t fileSize = 0;
    uint32_t reserved1 = 0;      // attenuation, float bits
    uint32_t reserved2 = 0;      // master volume, float bits
    CauHeaderBytes cauHeader{};  // the sound's first 36 bytes, zero-padded
};

// Floats are kept as their bits, so a value the model does not change is
// written back exactly, NaN payloads and negative zero included.
using FloatBits = uint32_t;
float floatOfBits(FloatBits bits);
FloatBits bitsOfFloat(float f);

// The engine's usual values for an identifier: 1 dB per metre, 0 dB.
inline constexpr FloatBits kDefaultAttenuationBits = 0x3F800000u;  // 1.0f
inline constexpr FloatBits kZeroBits = 0;

// Transfer floats, in record order.
enum TransferField : size_t {
    kVolumeMax,
    kVolumeMin,
    kVolumeSlope,
    kVolumeIntercept,
    kPitchMax,
    kPitchMin,
    kPitchSlope,
    kPitchIntercept,
    kTransferAttenuation,
    kMinVelocity
};
using Transfer = std::array<FloatBits, kTransferFloats>;

// The collision flags the game reads.
constexpr uint32_t kImpactCountMask = 0x3;
constexpr uint32_t kSlideFlag = 0x80;

struct CollisionRecord {
    uint64_t key = 0;
    uint32_t flags = 0;
    FloatBits minDelay = 0;
    FloatBits lastUsed = 0;
    std::array<SampleId, kCollisionSounds> sounds{};  // impact 1, impact 2, slide
    std::array<Transfer, kCollisionSounds> transfers{};

    uint32_t lowMaterial() const { return static_cast<uint32_t>(key); }
    uint32_t highMaterial() const { return static_cast<uint32_t>(key >> 32); }
    unsigned impactCount() const { return flags & kImpactCountMask; }
    bool slides() const { return (flags & kSlideFlag) != 0; }
    bool operator==(const CollisionRecord&) const = default;
};

// The key the game looks a pair of materials up by.
constexpr uint64_t collisionKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{b} << 32 | a) : (uint64_t{a} << 32 | b);
}

// The slots of a record that play a sound: the impacts its count names, and
// the slide when its flag is set.
bool collisionSlotUsed(const CollisionRecord& r, size_t slot);

// Where identifier i begins in an archive whose table is at `table`.
constexpr uint64_t tpaEntryAt(uint64_t i, uint64_t table = kTpaHeaderSize) {
    return table + kTpaEntrySize * i;
}

// Index length for n packed files behind the placeholder, as the window
// program lays an archive out: the header and n + 1 entries.
constexpr uint64_t tpaIndexLength(uint64_t n) { return tpaEntryAt(n + 1); }
static_assert(tpaIndexLength(0) == 80);

using TpaHeaderBytes = std::array<uint8_t, kTpaHeaderSize>;
using TpaEntryBytes = std::array<uint8_t, kTpaEntrySize>;
using CollisionBytes = std::array<uint8_t, kCollisionRecordSize>;

TpaHeaderBytes encodeTpaHeader(const TpaHeader& h);
TpaEntryBytes encodeTpaEntry(const TpaEntry& e);
CollisionBytes encodeCollision(const CollisionRecord& r);
TpaHeader decodeTpaHeader(const uint8_t* bytes);
TpaEntry decodeTpaEntry(const uint8_t* bytes);
CollisionRecord decodeCollision(const uint8_t* bytes);

}  // namespace pw
