// What add, remove, rename, set and alias share: the archive read into its
// model for an edit, the notes an edit makes, the two floats of a dinosaur
// vocal, and the model written back over the archive and reported.
#pragma once

#include <optional>
#include <string>

#include "archive.h"
#include "console.h"

namespace pwcli {

// An archive opened for an edit. The file itself is closed again, so that
// the new archive can take its place (Windows renames over no open file).
struct ArchiveEdit {
    std::string path;
    pw::Archive archive;
    std::optional<std::string> listingPath;  // when a listing is beside it
};

// False after a message when the archive cannot be read or its index is
// unusable.
bool openArchiveForEdit(const std::string& archive, const Console& console, ArchiveEdit& out);

// Every line of `notes` on stderr, each naming the archive; `notes` is left
// empty for the next edit.
void reportNotes(const ArchiveEdit& e, pw::EditNotes& notes, const Console& console);

// "COMMAND: why" and that the archive is unchanged; returns kExitFailed.
int refuseEdit(const ArchiveEdit& e, const std::string& command, const std::string& why,
               const Console& console);

// The text of --attenuation and --volume, as given.
struct VocalOptions {
    std::optional<std::string> attenuation;  // dB per metre
    std::optional<std::string> volume;       // dB
    bool any() const { return attenuation || volume; }
};

// The values of `opt` as the index stores them. kExitUsage after a message
// for text that is no number; kExitFailed for a value the game's loader
// asserts on (attenuation below 0, volume above 0, NaN).
struct VocalValues {
    std::optional<pw::FloatBits> attenuation, volume;
};
int parseVocalOptions(const VocalOptions& opt, const std::string& command, const Console& console,
                      VocalValues& out);

// "attenuation 0.5 dB/m (full level within 6.02 m), master volume -6 dB".
std::string describeVocal(const VocalValues& v);

// A note, when the values are set on an archive the game does not read them
// from (any but Effects.tpa).
void noteWhereVocalsCount(const ArchiveEdit& e, const Console& console);

// Writes the model over the archive (and the listing, when there is one);
// `done` says what changed ("removed door").
int commitEdit(const ArchiveEdit& e, const std::string& done, const Console& console);

}  // namespace pwcli
