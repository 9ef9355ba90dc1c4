// An archive as the game reads it: identifiers (an id, the sound it plays,
// its attenuation and master volume, the index's copy of the sound's header),
// the distinct sounds they point at, and the collision records. One reader
// builds it from any archive the game's loader accepts; every command changes
// this model and hands it to the one writer (archive_writer.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "cau_reader.h"
#include "placeholder.h"
#include "problem.h"
#include "sample_id.h"
#include "status.h"
#include "tpa_format.h"

namespace pw {

// Where a sound's bytes come from when the archive is written.
enum class SoundOrigin {
    Archive,      // the archive that was read, at `offset`
    File,         // a CAU file at `path`
    Placeholder,  // the built-in placeholder image
};

struct ArchiveSound {
    SoundOrigin origin = SoundOrigin::Archive;
    uint64_t offset = 0;  // Archive: where it lies in the file read
    uint32_t size = 0;
    std::string path;   // File
    std::string label;  // File: how messages name it
    // Archive: written in place of the sound's first `replaced` bytes (a new
    // header and caption block before the same sample data). `size` counts
    // the new length.
    std::vector<uint8_t> lead;
    uint32_t replaced = 0;
    // Where the sound's kept bytes end in the archive read.
    uint64_t sourceEnd() const { return offset + replaced + (size - lead.size()); }

    // A CAU file of `size` bytes, named in messages by its path.
    static ArchiveSound ofFile(const std::string& path, uint64_t size) {
        ArchiveSound s;
        s.origin = SoundOrigin::File;
        s.size = static_cast<uint32_t>(size);
        s.path = s.label = path;
        return s;
    }
};

struct Identifier {
    SampleId id = 0;
    size_t sound = 0;  // into Archive::sounds
    FloatBits attenuation = kDefaultAttenuationBits;
    FloatBits volume = kZeroBits;
    CauHeaderBytes header{};
    // Set where the copy is to be the sound's own first 36 bytes, as the
    // writer copies it (pack, which reads each file once).
    bool headerFromSound = false;
    std::optional<std::string> name;  // the sample name, when known
};

struct Archive {
    TpaHeader header;  // as read; the writer computes its own
    uint64_t fileSize = 0;
    std::vector<Identifier> ids;       // index order
    std::vector<ArchiveSound> sounds;  // in the order of first use, for a read archive
    std::vector<CollisionRecord> collisions;

    static constexpr size_t npos = static_cast<size_t>(-1);
    // The identifier the game plays for `id`: the last one of a repeated id.
    size_t find(SampleId id) const;
    // How many identifiers carry `id`.
    size_t countOf(SampleId id) const;
    // The identifiers that play sound `s`.
    std::vector<size_t> sharing(size_t s) const;
    // The placeholder: the identifier of "missing" the game plays, or npos.
    size_t placeholder() const { return find(kPlaceholderId); }
    // "door" or "0x8AE5542D", for messages.
    std::string nameOf(size_t i) const;
    // The collision records that play `id`.
    std::vector<size_t> collisionsPlaying(SampleId id) const;
    // The number of sounds some identifier plays.
    size_t soundsUsed() const;
};

// The reading of an archive: the model, and what kept it from being read.
// Problems with breaksIndex set leave the model empty; the others (a sound
// that lies past the end of the file) leave it readable but not writable.
struct ArchiveRead {
    Archive archive;
    Problems problems;
    bool usable() const;
};

// Every check of the loader's that the layout depends on is made here: the
// version, the identifier and collision tables inside the file, each sound's
// start inside the file. Nothing larger than the file is allocated.
ArchiveRead readArchive(ByteSource& src);

// Names the identifiers (Identifier::name) from the names in `text`, by id
// alone: an identifier of the id of "missing" is "missing", wherever it lies;
// any other takes a listed name of its own id, or keeps none.
void nameIdentifiers(Archive& a, std::string_view text);

// Model edits. Each fails with a reason and leaves the model as it was.

// A CAU file checked as the game would play it: its first 36 bytes and its size.
struct CauFileHead {
    CauHeaderBytes header{};
    uint64_t size = 0;
};
Result<CauFileHead> checkCauFile(const std::string& path);

// Names the game can hash: 1 to 1,023 bytes.
constexpr size_t kMaxSampleNameBytes = 1023;
Status checkSampleName(const std::string& name);

// What an edit changed besides what it was asked, for the command to say.
struct EditNotes {
    std::vector<std::string> lines;
};

// Adds the CAU file `path` as sample `name` (messages call it `label`) with
// new floats, or, with `replace`, gives an existing id the new sound: ids that
// shared the old one keep it, and the replaced id keeps its floats unless new
// ones are given.
struct AddRequest {
    std::string path, label, name;
    bool replace = false;
    std::optional<FloatBits> attenuation, volume;
};
Status addSound(Archive& a, const AddRequest& r, EditNotes& notes);

// Removes the identifier the game plays for `id`; its sound goes with it when
// no other identifier plays it. An id a collision record plays is refused
// unless `force`.
Status removeId(Archive& a, SampleId id, bool force, EditNotes& notes);

// Gives the identifier of `oldId` the id of `newName`, and the collision
// records that played the old id the new one.
Status renameId(Archive& a, SampleId oldId, const std::string& newName, EditNotes& notes);

// New identifiers that play the sound of `existing`, with its floats.
Status aliasId(Archive& a, SampleId existing, const std::string& newName, EditNotes& notes);

// Gives the identifier the game plays for `id` new floats; others on its
// sound keep theirs.
Status setFloats(Archive& a, SampleId id, std::optional<FloatBits> attenuation,
                 std::optional<FloatBits> volume, EditNotes& notes);

// The caption lines the game shows for identifier `i` of `a`, read from
// `src`, the archive `a` was read from, through one window: its header copy
// places them. None when the copy has no caption offset; an error for a
// sound or block the game could not read.
struct SoundCaptions {
    std::vector<CaptionLine> lines;
    bool hasBlock = false;
    uint64_t linesNotKept = 0;
    double seconds = 0;  // the sound's playing time
};
Result<SoundCaptions> readCaptions(const Archive& a, size_t i, ByteSource& src);

// Gives identifier `i` the caption lines `texts`, line k shown for fifths[k]
// (none: no caption block), before the same sample data; the header copy and
// the sound's own header say where the data now start. Identifiers that
// shared its sound keep the old one, and `i` gets its own copy (noted).
// `src` is the archive `a` was read from.
Status setCaptions(Archive& a, size_t i, std::span<const std::string> texts,
                   std::span<const uint32_t> fifths, ByteSource& src, EditNotes& notes);

// Values the game's loader asserts on are refused: attenuation below 0,
// master volume above 0, NaN.
Status checkAttenuation(float a);
Status checkVolume(float v);

}  // namespace pw
