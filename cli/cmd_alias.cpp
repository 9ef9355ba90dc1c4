/*
 * Gives an archive new ids that play an existing id's sound, as the alias subcommand: setupAlias
 * declares ARCHIVE, EXISTING and one or more NEW, and runAlias opens the archive for editing,
 * finds EXISTING, adds each NEW through aliasId and commits once at the end. A missing EXISTING or
 * any refusal from aliasId goes through refuseEdit, so nothing is written.
 */
#include "cmd_alias.h"

#include <CLI/CLI.hpp>

#include "archive_edit.h"
#include "sample_names.h"

namespace pwcli {

void setupAlias(CLI::App& cmd, AliasOptions& opt) {
    cmd.footer(
        "Each NEW (a sample name, or eight hex digits for that id) becomes an id that\n"
        "plays the sound of EXISTING, with its attenuation and master volume; the sound\n"
        "is stored once. An id already there is refused, since the game keeps only one.\n\n"
        "  packwright alias Effects.tpa raptor_call raptor_call_far raptor_call_near");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("EXISTING", opt.existing, "Sample name or id of the sound to share")->required();
    cmd.add_option("NEW", opt.names, "New sample names")->required();
}

int runAlias(const AliasOptions& opt, const Console& console) {
    ArchiveEdit e;
    if (!openArchiveForEdit(opt.archive, console, e)) return kExitFailed;
    // EXISTING may be a name or an id; find gives npos when no entry holds it.
    const pw::SampleId existing = pw::sampleIdOfArgument(opt.existing);
    const size_t at = e.archive.find(existing);
    if (at == pw::Archive::npos)
        return refuseEdit(e, "alias",
                          opt.existing + ": no entry has sample id " + pw::sampleIdHex(existing),
                          console);
    // Named once before the loop, so the summary names the shared sound as it was found.
    const std::string what = e.archive.nameOf(at);
    pw::EditNotes notes;
    std::string added;
    for (const std::string& arg : opt.names) {
        const std::string name = pw::sampleNameOfArgument(arg);
        // aliasId refuses an id already there, so repeating a NEW in one run fails at its second
        // use.
        if (pw::Status s = pw::aliasId(e.archive, existing, name, notes); !s.ok())
            return refuseEdit(e, "alias", s.why, console);
        // Each added name is listed with the hex id its name hashes to, joined by commas.
        added += (added.empty() ? "" : ", ") + name + " (sample id " +
                 pw::sampleIdHex(pw::sampleIdOfName(name)) + ")";
    }
    reportNotes(e, notes, console);
    return commitEdit(e, "added " + added + ", playing the sound of " + what, console);
}

}  // namespace pwcli
