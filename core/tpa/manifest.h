// manifest.txt: what the CAU files extracted from an archive cannot carry, as
// plain text a modder edits by hand, and the way back from it to a model that
// packs into an archive the game reads alike: the same ids on the same data
// with the same floats, the same sharing, the same collision records.
//
//   packwright-manifest 1          the first line: the format and its version
//   # a comment                    only as a line of its own
//                                  blank lines separate blocks
//   id roar                        a sample name, or 0x and eight hex digits
//   file roar.cau                  ids that name one file share its sound
//   attenuation 0.5                dB per metre, >= 0 (default 1)
//   volume -6                      master volume in dB, <= 0 (default 0)
//
//   placeholder builtin            or a CAU file, or none; floats as for an id
//
//   collision                      a record of the collision table
//   materials WOOD Anne            by name or 0x value; or key and 16 hex digits
//   flags 0x81, min-delay, last-used, impact1, impact2, slide (ids or -),
//   then impact1-volume-max ... slide-min-velocity, the three transfers
//
// Floats read back to the same bits: decimals in their shortest exact form,
// NaN, the infinities and -0 as 0x and their bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive.h"
#include "status.h"

namespace pw {

inline constexpr std::string_view kManifestFileName = "manifest.txt";
inline constexpr int kManifestVersion = 1;
// Read whole, so capped like a listing.
constexpr uint64_t kMaxManifestBytes = uint64_t{64} << 20;

// Material names by their hash, so that records show them where known.
using MaterialNames = std::unordered_map<uint32_t, std::string>;

// The manifest of `a`, whose sound s was written as fileOfSound[s], a name in
// the manifest's folder. The placeholder's sound with no file name is the
// built-in image; any other identifier without a file is left out, with a
// comment.
std::string writeManifest(const Archive& a, const std::vector<std::string>& fileOfSound,
                          const MaterialNames& materials);

// Whether `value` (a name, a file name) survives a manifest line as it
// stands: no blank at either end, no control character.
bool manifestHolds(std::string_view value);

struct ManifestId {
    bool placeholder = false;
    SampleId id = 0;
    std::optional<std::string> name;  // when given by name
    std::string file;                 // empty: the built-in placeholder image
    FloatBits attenuation = kDefaultAttenuationBits;
    FloatBits volume = kZeroBits;
    size_t line = 0, fileLine = 0;
};

struct ManifestCollision {
    CollisionRecord record;
    size_t line = 0;
};

struct Manifest {
    std::string fileName;         // how messages name it
    std::vector<ManifestId> ids;  // in index order, the placeholder's among them
    std::vector<ManifestCollision> collisions;
    // What packs but plays other than one may expect, "FILE:LINE: ..." each.
    std::vector<std::string> warnings;

    // The files named, each once, in the order first named.
    std::vector<std::string> files() const;
};

// Reads `text`; a mistake gives "FILE:LINE: what is wrong; what to do".
Result<Manifest> parseManifest(std::string_view text, const std::string& fileName);

// The model the manifest describes over the CAU files of `cauDir` (which ends
// in a separator or is empty): identifiers whose header copy comes from their
// file, sounds of origin File, each file once; the built-in placeholder headed
// by `placeholderPath` as a pack without a manifest heads it.
// Material names by their hash, for the collision records of a manifest or a
// listing: the materials list beside `archivePath` first, then the engine's
// own names.
MaterialNames loadMaterialNames(const std::string& archivePath);

// Whether the sound of identifier `i` is the built-in placeholder as pack
// writes it, played by the placeholder's id alone: the manifest calls it
// builtin, and no file need carry it.
bool isBuiltinPlaceholder(ByteSource& src, const Archive& a, size_t i);

Result<Archive> manifestArchive(const Manifest& m, const std::string& cauDir,
                                const std::string& placeholderPath);

}  // namespace pw
