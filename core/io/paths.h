// Path helpers. Paths are byte strings; both '/' and '\' count as separators so
// that Windows paths behave the same when the core runs on POSIX (and tests can
// use either form).
#pragma once

#include <string>
#include <string_view>

#include "text.h"

namespace pw {

inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

#if defined(_WIN32)
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

// Everything up to and including the last separator; "" when there is none.
std::string dirOf(std::string_view path);

// Everything after the last separator.
std::string fileNameOf(std::string_view path);

// `dir` with a separator appended when it has none at its end ("" stays ""):
// the one it already uses, else the system's.
std::string withTrailingSeparator(std::string_view dir);

// ASCII-only, case-insensitive suffix test, as the platform's wildcard does.
bool endsWithNoCase(std::string_view s, std::string_view suffix);

// Target of the single-file conversion: the WAV's directory, its base name and
// ".cau". door.wav and Door.WAV lose their three-letter extension; for other
// names the last extension is dropped when there is one, else ".cau" is added.
std::string cauPathForWav(std::string_view wavPath);

// Target of the directory conversion: the entry's name with its last three
// characters replaced by "cau" (doorwav gives doorcau).
std::string dirCauNameFor(std::string_view wavName);

// The placeholder file read by the archive build: missing.cau beside the
// program whose full path is given.
std::string placeholderPathFor(std::string_view executablePath);

// Base name of an archive for its listing: the name less its last four
// characters, or the whole name when it is shorter than that.
std::string tpaBaseNameOf(std::string_view tpaFileName);

// The listing that the archive build writes into `dir` for an archive of
// base name `tpaBaseName`: dir + tpaBaseName + "_SampleIDs.txt".
std::string listingPathFor(std::string_view dir, std::string_view tpaBaseName);

// The command line's base name: the name less ".tpa" (any case), or the whole
// name when it does not end so (mymod gives mymod, not m).
std::string listingBaseNameOf(std::string_view tpaFileName);

}  // namespace pw
