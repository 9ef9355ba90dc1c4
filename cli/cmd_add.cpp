/*
 * Adds CAU and WAV files to a TPA archive as the add subcommand: setupAdd declares its options and
 * help, and runAdd does the edit. runAdd checks the caption and float options first, then opens
 * the archive for editing. Each FILE is checked by name and by contents, converted to a scratch
 * CAU beside the archive when it is a WAV, and handed to addSound; any refusal returns through
 * refuseEdit or an error before anything is committed. A Scratch value removes the converted files
 * whenever runAdd returns after making it, and only after the loop are the notes reported and the
 * edit committed with one summary.
 */
#include "cmd_add.h"

#include <CLI/CLI.hpp>

#include "archive_edit.h"
#include "archive_names.h"
#include "cmd_wav2cau.h"
#include "convert.h"
#include "file_io.h"
#include "not_converted.h"
#include "option_groups.h"
#include "paths.h"
#include "platform.h"
#include "sample_names.h"
#include "tpa_verify.h"
#include "wrong_kind.h"

namespace pwcli {

namespace {
// CAU files converted from WAV inputs, beside the archive, gone when the run ends.
struct Scratch {
    std::vector<std::string> paths;
    // Runs on every return from runAdd once the Scratch exists, committed or refused, so no
    // converted CAU is left beside the archive.
    ~Scratch() {
        for (const std::string& p : paths) pw::removeFile(p);
    }
};
// The game pitches an impact of Effects.tpa up to 4 times; DirectSound plays
// nothing past 100000 Hz.
constexpr uint32_t kImpactRateLimit = 25000;

// Reads only the CAU header to get its sample rate; a file whose header does not check out is
// passed over here with no message. The limit is inclusive: 25000 Hz times 4 is exactly 100000 and
// stays quiet, while 44100 Hz would reach 176400 and is noted.
void noteFastForImpacts(const std::string& cau, const std::string& file, const Console& console) {
    const pw::Result<pw::CauFileHead> head = pw::checkCauFile(cau);
    if (!head.ok()) return;
    const uint32_t rate = pw::decodeCauHeader(head.value.header.data()).sampleRate;
    if (rate <= kImpactRateLimit) return;
    console.note(file + ": " + std::to_string(rate) +
                 " Hz; as an impact the game may pitch it up 4 times, past the 100000 Hz it "
                 "plays, and it stays silent; --rate 22050 keeps it playing");
}
}  // namespace

// CLI11 writes parsed values straight into `opt`, so `opt` must outlive the parse; FILE takes one
// or more paths.
void setupAdd(CLI::App& cmd, AddOptions& opt) {
    cmd.footer(
        std::string(
            "Each FILE is a CAU file (NAME.cau) or a WAV file (NAME.wav), converted as\n"
            "wav2cau converts it (see wav2cau --help); NAME is its sample name, or 0x and\n"
            "eight hex digits for that id. An id already there is replaced only with\n"
            "--replace, and only that id: others that shared its sound keep it, and it keeps\n"
            "its floats unless new ones are given. A new id gets --attenuation and --volume,\n"
            "or 1.0 and 0. The placeholder (\"missing\") is never replaced. The listing\n"
            "beside the archive is updated too.\n") +
        kVocalHelp + kShapeHelp +
        "Into Effects.tpa, a sound above 25000 Hz is noted: the game pitches impacts\n"
        "up to 4 times, past the 100000 Hz it plays.\n"
        "\n"
        "  packwright add sounds.tpa door.cau wind.wav\n"
        "  packwright add sounds.tpa --replace 0x43B9FE3C.cau\n"
        "  packwright add Effects.tpa --mono --attenuation 0.5 --volume -3 raptor.wav");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("FILE", opt.files, "CAU or WAV files")->required();
    cmd.add_flag("--replace", opt.replace, "Replace sounds whose id is already there");
    addVocalOptions(cmd, opt.vocal);
    addCaptionOptions(cmd, opt.captions);
    cmd.add_flag("--adpcm", opt.adpcm, "Store WAV sounds as IMA ADPCM, a quarter of the size");
    addReadyFlags(cmd, opt.exact, opt.mono);
    addJobsOption(cmd, opt.jobs);
    addShapeOptions(cmd, opt.shape);
}

// The caption and float options are checked before the archive is opened, so a bad option returns
// its code with no file touched.
int runAdd(const AddOptions& opt, const Console& console) {
    std::string caption;
    pw::CaptionTiming timing;
    if (int code = loadCaption(opt.captions, "add", console, caption, timing); code != kExitOk)
        return code;
    VocalValues vocal;
    if (int code = parseVocalOptions(opt.vocal, "add", console, vocal); code != kExitOk)
        return code;
    // `add x.wav game.tpa`: the order of the two is the likely slip.
    const pw::FileKind given = pw::sniffFileKind(opt.archive);
    // Only a WAV or CAU given where the archive goes gets the hint about order; any other wrong
    // kind gets refuseOtherKind's own message.
    const bool swapped = given == pw::FileKind::Wav || given == pw::FileKind::Cau;
    if (refuseOtherKind("add", opt.archive, {pw::FileKind::Archive}, console,
                        swapped ? "the archive comes first: add ARCHIVE FILE..." : ""))
        return kExitFailed;
    ArchiveEdit e;
    if (!openArchiveForEdit(opt.archive, console, e)) return kExitFailed;

    const bool effects = pw::isEffectsArchive(opt.archive);
    Scratch scratch;
    pw::EditNotes notes;
    std::string done;
    for (const std::string& file : opt.files) {
        const std::string fileName = pw::fileNameOf(file);
        const bool wav = pw::endsWithNoCase(fileName, ".wav");
        if (!wav && !pw::endsWithNoCase(fileName, ".cau"))
            return refuseEdit(e, "add",
                              file + ": add takes CAU files (NAME.cau) and WAV files (NAME.wav)",
                              console);
        // A file whose contents are not the kind its extension names is refused before anything is
        // converted or written.
        if (refuseOtherKind("add", file, {wav ? pw::FileKind::Wav : pw::FileKind::Cau}, console)) {
            console.error("add: " + opt.archive + " is unchanged");
            return kExitFailed;
        }
        // Drops the four-character extension, so door.wav gives door; the name is checked before
        // any conversion.
        const std::string name = fileName.substr(0, fileName.size() - 4);
        // Refused before a WAV is converted for nothing.
        if (pw::Status s = pw::checkSampleName(name); !s.ok())
            return refuseEdit(e, "add", file + ": " + s.why, console);
        std::string cau = file;
        if (wav) {
            cau = pw::temporaryPathBeside(opt.archive);
            // The path is recorded before the conversion runs, so even a partly written file is
            // removed when the run ends.
            scratch.paths.push_back(cau);
            // The WAV goes through the same conversion options wav2cau uses, and the caption
            // loaded above goes into each converted file.
            pw::ConvertResult r =
                convertWav(file, cau, caption,
                           convertOptions(opt.adpcm, opt.exact, opt.mono, opt.jobs, opt.shape),
                           timing, console);
            if (!r.written()) {
                reportNotConverted(console, file, r);
                console.error("add: " + opt.archive + " is unchanged");
                return kExitFailed;
            }
            reportConverted(console, file, r);
        }
        // Checked only for an archive isEffectsArchive picks out, and on the CAU that will be
        // added, converted or not.
        if (effects) noteFastForImpacts(cau, file, console);
        // Looked up before addSound changes the archive, so the summary can tell a replaced id
        // from a new one.
        const bool existed = e.archive.find(pw::sampleIdOfName(name)) != pw::Archive::npos;
        // A converted file is named by its WAV.
        pw::AddRequest req;
        req.path = cau;
        req.label = file;
        req.name = name;
        req.replace = opt.replace;
        req.attenuation = vocal.attenuation;
        req.volume = vocal.volume;
        // addSound is the one that applies --replace and keeps a replaced id's floats when none
        // are given; a refusal discards the whole edit.
        if (pw::Status s = pw::addSound(e.archive, req, notes); !s.ok())
            return refuseEdit(e, "add", s.why, console);
        warnNonAsciiName("add", name, console);
        // Only a CAU given as it is goes through warnUnshowableCaption here.
        if (!wav) warnUnshowableCaption("add", file, console);
        // Example: a new door.cau and an existing wind.wav with --replace give "added door,
        // replaced wind".
        done += (done.empty() ? "" : ", ") + std::string(existed ? "replaced " : "added ") + name;
    }
    // The floats are described once for the whole run, after the list of names.
    if (opt.vocal.any()) {
        done += " with " + describeVocal(vocal);
        noteWhereVocalsCount(e, console);
    }
    reportNotes(e, notes, console);
    return commitEdit(e, done, console);
}

}  // namespace pwcli
