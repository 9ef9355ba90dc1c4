// Sample names for the entries of an archive, which stores only their ids:
// read from the listing that `pack` writes beside it or from a plain list of
// names, matched to entries by id, and checked before one becomes a file name.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sample_id.h"

namespace pw {

// Eight upper-case hex digits: the name of an entry whose name is unknown.
std::string sampleIdHex(SampleId id);

// How `pack` begins each line of its listing.
inline constexpr std::string_view kListingPrefix = "INGAME SAMPLE: ";

// "dir/sounds_SampleIDs.txt" for "dir/sounds.tpa".
std::string companionListingPath(const std::string& archivePath);

// One name per line: "INGAME SAMPLE: name" lines as `pack` writes them, or
// plain names. Line ends may be CR LF or LF; blank plain lines are skipped, but
// a listing line with nothing after its prefix gives an empty name.
std::vector<std::string> parseSampleNames(std::string_view text);

// Hands out names to entries in archive order. Two names with one id (names
// that differ in case) go to the entries with that id in the order listed.
class SampleNameMatcher {
public:
    explicit SampleNameMatcher(const std::vector<std::string>& names);
    // The next name for an entry with `id`; false when none is left.
    bool take(SampleId id, std::string& name);

private:
    std::unordered_map<SampleId, std::deque<std::string>> byId_;
};

// Why `name` must not become a file name in an output folder ("" when it may):
// empty, a path separator, a drive letter or other colon, "..", or a control
// character would let a listing write elsewhere or make an unusable file.
std::string unsafeNameReason(std::string_view name);

}  // namespace pw
