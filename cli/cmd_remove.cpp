/*
 * Implements the remove subcommand. Each ENTRY becomes a sample id and is removed from the archive
 * opened for editing, and commitEdit runs only after every entry has been removed. Without
 * --force, an id that a collision record plays is refused, and the message describes those records
 * by their materials. Any refusal goes through refuseEdit and ends the run before anything is
 * committed.
 */
#include "cmd_remove.h"

#include <CLI/CLI.hpp>

#include "archive_edit.h"
#include "archive_names.h"
#include "manifest.h"
#include "sample_names.h"

namespace pwcli {

namespace {
// "WOOD and Anne (impact 1), METAL and TERRAIN (slide)": the records that
// play `id`, by their materials and the slots that play it.
std::string recordsPlaying(const pw::Archive& a, pw::SampleId id,
                           const std::unordered_map<uint32_t, std::string>& materials) {
    // Labels by slot index, in the order of sounds in a collision record.
    static const char* const kSlots[pw::kCollisionSounds] = {"impact 1", "impact 2", "slide"};
    std::string out;
    for (size_t r : a.collisionsPlaying(id)) {
        const pw::CollisionRecord& c = a.collisions[r];
        std::string slots;
        // Only used slots that hold the id are listed: a record whose impact 1 and slide both hold
        // it gives "(impact 1, slide)".
        for (size_t s = 0; s < pw::kCollisionSounds; ++s)
            if (pw::collisionSlotUsed(c, s) && c.sounds[s] == id)
                slots += (slots.empty() ? "" : ", ") + std::string(kSlots[s]);
        out += (out.empty() ? "" : "; ") + materialLabel(materials, c.lowMaterial()) + " and " +
               materialLabel(materials, c.highMaterial()) + " (" + slots + ")";
    }
    return out;
}
}  // namespace

void setupRemove(CLI::App& cmd, RemoveOptions& opt) {
    cmd.footer(
        "Each ENTRY is a sample name (as the listing names it) or a sample id, eight hex\n"
        "digits with or without 0x. Its sound goes too unless another id plays it; the\n"
        "placeholder (\"missing\") stays. An id that a collision record of Effects.tpa\n"
        "plays is refused, naming the record's materials, since the game would play\n"
        "nothing there; --force removes it all the same. The listing is updated too.\n\n"
        "  packwright remove sounds.tpa door 43B9FE3C\n"
        "  packwright remove Effects.tpa --force wood_hit");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("ENTRY", opt.entries, "Sample names or ids")->required();
    cmd.add_flag("--force", opt.force, "Also remove ids that collision records play");
}

int runRemove(const RemoveOptions& opt, const Console& console) {
    ArchiveEdit e;
    if (!openArchiveForEdit(opt.archive, console, e)) return kExitFailed;
    pw::Archive& a = e.archive;
    pw::EditNotes notes;
    std::string done;
    for (const std::string& arg : opt.entries) {
        const pw::SampleId id = pw::sampleIdOfArgument(arg);
        const size_t at = a.find(id);
        // An entry not in the archive is named as typed, and removeId decides what to say of it.
        const std::string what = at == pw::Archive::npos ? arg : a.nameOf(at);
        // Named here by their materials, which only the command line knows.
        if (!opt.force && at != pw::Archive::npos && id != pw::kPlaceholderId &&
            !a.collisionsPlaying(id).empty())
            return refuseEdit(e, "remove",
                              arg + ": the collisions of " +
                                  recordsPlaying(a, id, pw::loadMaterialNames(e.path)) + " play " +
                                  what +
                                  "; without it the game plays nothing there (--force removes "
                                  "it all the same)",
                              console);
        if (pw::Status s = pw::removeId(a, id, opt.force, notes); !s.ok())
            return refuseEdit(e, "remove", arg + ": " + s.why, console);
        // Builds one summary such as "removed door, wood_hit" for the single commit.
        done += (done.empty() ? "removed " : ", ") + what;
    }
    reportNotes(e, notes, console);
    return commitEdit(e, done, console);
}

}  // namespace pwcli
