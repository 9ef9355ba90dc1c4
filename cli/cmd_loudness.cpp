/*
 * Measures the loudness and peak of each given file, one row per sound under a single header line.
 * A file whose name ends in .tpa, in any case, is treated as an archive. Each of its identifiers
 * is read with that identifier's own header and measured at its data offset within the archive.
 * Any other file goes to measureSoundFile. A sound that fails is reported and the rest still run,
 * and the exit code is kExitFailed if any sound went unmeasured.
 */
#include "cmd_loudness.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "archive_names.h"
#include "cau_reader.h"
#include "measure.h"
#include "paths.h"
#include "wav_decode.h"

namespace pwcli {

namespace {

std::string row(const pw::SoundLevel& l, const std::string& name) {
    char buf[96];
    // The column widths match the header line printed by runLoudness.
    std::snprintf(buf, sizeof buf, "%8s  %7s  %6u  %2u  %8.3f  ",
                  pw::formatDb(l.level.loudness).c_str(), pw::formatDb(l.level.peakDb).c_str(),
                  l.rate, l.channels, l.seconds);
    return buf + name;
}

// Every identifier of the archive, each by the header the game plays it by.
bool measureArchive(const std::string& path, const Console& console) {
    NamedArchive a;
    // No names file is given, so names come only from the listing beside the archive, if there is
    // one.
    if (!openNamedArchive(path, {}, console, a)) return false;
    bool ok = true;
    for (size_t i = 0; i < a.archive.ids.size(); ++i) {
        const pw::Identifier& id = a.archive.ids[i];
        const pw::ArchiveSound& sound = a.archive.sounds[id.sound];
        const std::string name = path + ": " + a.archive.nameOf(i);
        // The slice limits readCau to this sound's bytes within the archive.
        pw::SliceSource slice(a.src, sound.offset, sound.size);
        const pw::CauRead cau = pw::readCau(id.header, slice, false);
        if (!cau.ok()) {
            console.error(name + ": not measured: " + cau.why);
            ok = false;
            continue;
        }
        // The data offset from readCau is relative to the sound, so the sound's offset in the
        // archive is added to it.
        pw::Result<pw::SoundLevel> l =
            pw::measureCauSound(a.src, cau.info.header, sound.offset + cau.info.dataOffset);
        if (!l.ok()) {
            console.error(name + ": not measured: " + l.status.why);
            ok = false;
            continue;
        }
        console.result(row(l.value, a.archive.nameOf(i)));
    }
    return ok;
}

}  // namespace

void setupLoudness(CLI::App& cmd, LoudnessOptions& opt) {
    cmd.footer(
        "Measures each sound: its integrated loudness (EBU R128, LUFS; -inf under 0.4 s\n"
        "or below the gate), its highest sample (dBFS), rate, channels and seconds. An\n"
        "archive (NAME.tpa) lists each of its ids; a CAU or WAV file is one sound. To\n"
        "match a replacement to the sound it replaces, give its loudness to --loudness.\n\n"
        "  packwright loudness Effects.tpa\n"
        "  packwright loudness roar_old.cau roar_new.wav");
    cmd.add_option("FILE", opt.files, "TPA archives, CAU files or WAV files")->required();
}

int runLoudness(const LoudnessOptions& opt, const Console& console) {
    int exitCode = kExitOk;
    console.result("    LUFS     dBFS    rate  ch   seconds  sound");
    for (const std::string& file : opt.files) {
        // Only the file name is tested, so a directory name ending in .tpa does not count.
        if (pw::endsWithNoCase(pw::fileNameOf(file), ".tpa")) {
            if (!measureArchive(file, console)) exitCode = kExitFailed;
            continue;
        }
        pw::Result<pw::SoundLevel> l = pw::measureSoundFile(file);
        if (!l.ok()) {
            console.error(l.status.why + "; not measured");
            exitCode = kExitFailed;
            continue;
        }
        console.result(row(l.value, file));
    }
    return exitCode;
}

}  // namespace pwcli
