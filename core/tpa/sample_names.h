// Sample names for the entries of an archive, which stores only their ids:
// read from the listing that `pack` writes beside it or from a plain list of
// names, matched to entries by id, and checked before one becomes a file name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sample_id.h"
#include "status.h"

namespace pw {

// Eight upper-case hex digits, as ids are shown.
std::string sampleIdHex(SampleId id);

// Why two sounds cannot both take one id, as every command that would give
// an id twice says it: "A and B share sample id 8AE5542D; the game keeps only
// one", with the code "shared-id".
Status sharedIdFailure(std::string_view a, std::string_view b, SampleId id);

// The one check that inputs which must each have an id of their own do: the
// game keeps only one sound of an id, so a second claim of an id fails,
// naming both claimants.
class IdClaims {
public:
    // Claims `id` for `who`; `asHolder` is how a later claim names this one
    // (`who` when empty).
    Status claim(SampleId id, std::string_view who, std::string asHolder = {});

private:
    std::unordered_map<SampleId, std::string> holders_;
};

// How `pack` begins each line of its listing.
inline constexpr std::string_view kListingPrefix = "INGAME SAMPLE: ";

// True when `text` begins as a listing that `pack` writes (a UTF-8
// byte-order mark may come first).
bool looksLikeListing(std::string_view text);

// The sample name that stands for an id whose name is unknown: "0x" and its
// eight hex digits, as extract names such an entry.
std::string sampleIdName(SampleId id);

// The id that "0x" plus eight hex digits (either case) stands for; nullopt for
// any other text.
std::optional<SampleId> idOfIdName(std::string_view name);

// The id that pack, add and rename give a sample name: an id name keeps the
// id it spells, so that ids survive extract and pack without names; any other
// name gets its hash.
SampleId sampleIdOfName(std::string_view name);

// An entry as named on the command line: eight hex digits, with or without
// "0x", are an id as it stands; anything else is a sample name.
SampleId sampleIdOfArgument(std::string_view arg);

// The sample name a command-line argument gives a new entry: eight hex
// digits become their id name ("0x" prefixed), anything else stays as it is.
std::string sampleNameOfArgument(std::string_view arg);

// "dir/sounds_SampleIDs.txt" for "dir/sounds.tpa", "dir/mymod_SampleIDs.txt"
// for "dir/mymod"; a listing that the window program named (x.dat gives
// x_SampleIDs.txt) is found when that is the one there.
std::string companionListingPath(const std::string& archivePath);

// The sound materials of an archive's collision records, one name a line,
// beside it: "dir/sounds_Materials.txt" for "dir/sounds.tpa", by the same
// rule as its listing.
inline constexpr std::string_view kMaterialsSuffix = "_Materials.txt";
std::string companionMaterialsPath(const std::string& archivePath);

// The materials the engine itself gives: terrain without a material of its
// own, water, bullets, and the player. Materials are hashed as sample names.
inline constexpr std::array<std::string_view, 4> kEngineMaterials = {"TERRAIN", "WATER", "BULLET",
                                                                     "Anne"};

// The listing's line for one packed sample, CR LF included.
std::string listingLine(std::string_view sampleName);

// One name per line: "INGAME SAMPLE: name" lines as `pack` writes them, or
// plain names. Line ends may be CR LF or LF; blank plain lines are skipped, but
// a listing line with nothing after its prefix gives an empty name.
std::vector<std::string> parseSampleNames(std::string_view text);

// The names in `text` as parseSampleNames finds them, without copying any.
template <class F>
void forEachSampleName(std::string_view text, F&& f);

// A name for each of `ids` (identifiers in archive order, wherever in it each
// lies) from the names in `text`, matched by id alone: an entry only ever
// takes a name of its own id. Identifiers that repeat an id take that id's
// names in listed order; a further spelling of an id that no identifier is
// left for (glass_break, then GLASS_break) is given to no one. Only names an
// entry takes are copied, so memory follows the index, not the listing.
std::vector<std::optional<std::string>> matchSampleNames(std::string_view text,
                                                         const std::vector<SampleId>& ids);

// Why `name` must not become a file name in an output folder ("" when it may):
// empty, a path separator, a drive letter or other colon, "..", or a control
// character would let a listing write elsewhere or make an unusable file; and
// what Windows cannot hold, so a folder extracts alike everywhere: <>"|?*, a
// trailing dot or space, or a device name (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9) with any extension.
std::string unsafeNameReason(std::string_view name);

template <class F>
void forEachSampleName(std::string_view text, F&& f) {
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kListingPrefix.size()) == kListingPrefix)
            f(line.substr(kListingPrefix.size()));
        else if (!line.empty())
            f(line);
    }
}

// `name` for a message: at most kMaxNameInMessage bytes of it, then its length.
constexpr size_t kMaxNameInMessage = 200;
std::string nameForMessage(std::string_view name);

}  // namespace pw
