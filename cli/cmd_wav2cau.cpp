/*
 * Turns WAV files into CAU sounds, with an optional caption, and declares the wav2cau subcommand's
 * options and help. readCaptionText fetches the caption text from the --caption string, a file or
 * stdin, and decodes it. loadCaption checks that text with prepareCaption and then validates the
 * timing options against the resulting line count. runWav2Cau loads the caption once and converts
 * each WAV in turn: beside it, to the -o path, or through a temporary file to stdout. A failure on
 * one file sets the failed exit code but the loop goes on with the next file.
 */
#include "cmd_wav2cau.h"

#include <CLI/CLI.hpp>
#include <unordered_map>

#include "caption_text.h"
#include "file_io.h"
#include "not_converted.h"
#include "option_groups.h"
#include "paths.h"
#include "std_files.h"
#include "wrong_kind.h"

namespace pwcli {

namespace {
// The text of --caption or --caption-file, decoded; `source` names it for
// messages. False after a message.
bool readCaptionText(const CaptionOptions& opt, const Console& console, std::string& text,
                     std::string& source) {
    // With no caption file named, the --caption text is the result as it stands, which may be
    // empty.
    text = opt.caption;
    source = "--caption";
    if (opt.captionFile.empty()) return true;
    std::string bytes;
    // A standard-stream name reads stdin, under the same byte cap as a real file.
    if (isStdName(opt.captionFile)) {
        source = "stdin";
        pw::Result<std::string> in = readStdin(pw::kMaxCaptionFileBytes);
        if (!in.ok()) {
            // The suffix tells the user which input failed, since the read error alone does not
            // say it was the caption.
            console.error(in.status.why + " (the caption file)");
            return false;
        }
        bytes = std::move(in.value);
    } else {
        source = opt.captionFile;
        pw::Result<std::string> in = pw::readSmallFile(opt.captionFile, pw::kMaxCaptionFileBytes);
        if (!in.ok()) {
            console.error(in.status.why + " (the caption file)");
            return false;
        }
        bytes = std::move(in.value);
    }
    // The raw bytes are decoded before any check. A decoding error is prefixed with the source,
    // "stdin" or the path, that the caller will also use for line and column messages.
    pw::Result<std::string> decoded = pw::decodeCaptionFile(bytes);
    if (!decoded.ok()) {
        console.error(source + ": " + decoded.status.why + " (the caption file)");
        return false;
    }
    text = std::move(decoded.value);
    return true;
}
}  // namespace

int loadCaption(const CaptionOptions& opt, const std::string& command, const Console& console,
                std::string& caption, pw::CaptionTiming& timing) {
    // Outputs are reset first, so every early return leaves an empty caption and default timing
    // rather than values from an earlier call.
    caption.clear();
    timing = {};
    std::string text, source;
    if (!readCaptionText(opt, console, text, source)) return kExitFailed;
    size_t lineCount = 0;
    // Empty text skips preparation, leaving the caption empty and lineCount at 0.
    if (!text.empty()) {
        pw::CaptionPrepared prepared = pw::prepareCaption(text, opt.ascii);
        if (prepared.fault) {
            const pw::CaptionFault& f = *prepared.fault;
            console.error(source + ": line " + std::to_string(f.line) + ", column " +
                          std::to_string(f.column) + ": " + f.why +
                          (f.foldable ? "; --ascii replaces it" : "") + "; nothing written");
            return kExitFailed;
        }
        caption = std::move(prepared.text);
        lineCount = prepared.lineCount;
    }
    // Timing options with no caption are a usage error (kExitUsage), unlike unreadable text
    // (kExitFailed). The check uses the prepared caption, so it runs after preparation.
    if ((opt.captionFit || !opt.captionTimes.empty()) && caption.empty()) {
        console.error(command + ": --caption-times and --caption-fit need a caption");
        return kExitUsage;
    }
    timing.fit = opt.captionFit;
    if (!opt.captionTimes.empty()) {
        pw::Result<std::vector<uint32_t>> times = pw::parseCaptionTimes(opt.captionTimes);
        if (!times.ok()) {
            console.error(command + ": --caption-times: " + times.status.why);
            return kExitUsage;
        }
        timing.fifths = std::move(times.value);
        // Each caption line needs exactly one time. "--caption-times 1.5,3" for a three-line
        // caption is refused here with both counts in the message.
        if (timing.fifths.size() != lineCount) {
            console.error(command + ": --caption-times gives " +
                          counted(timing.fifths.size(), "time", "times") + " for " +
                          counted(lineCount, "caption line", "caption lines"));
            return kExitUsage;
        }
    }
    return kExitOk;
}

namespace {
// The caption rules, said where captions are taken.
constexpr const char* kCaptionHelp =
    "A caption becomes one line per line break. The game shows only printable ASCII\n"
    "(32 to 126), at most 255 characters a line: other text is refused with its line\n"
    "and column, unless --ascii replaces it. Lines are shown 2.0 s for the first and\n"
    "2.8 s for each next one, unless --caption-times or --caption-fit says otherwise.\n";
}  // namespace

void setupWav2Cau(CLI::App& cmd, Wav2CauOptions& opt) {
    cmd.footer(
        std::string("door.wav becomes door.cau beside it, replacing a CAU file of that name.\n") +
        kCaptionHelp + kGameReadyHelp +
        "With --adpcm the sound is stored as IMA ADPCM, a quarter of the size.\n" + kShapeHelp +
        "\n"
        "  packwright wav2cau door.wav\n"
        "  packwright wav2cau door.wav --caption-file door.txt -o mod/door1.cau\n"
        "  packwright wav2cau door.wav --caption $'Who?\\nMe.' --caption-times 1.5,3\n"
        "  packwright wav2cau --mono --adpcm *.wav\n"
        "  packwright wav2cau --rate 22050 --loudness -23 roar.wav");
    // A required vector positional takes every remaining argument as a WAV file.
    cmd.add_option("WAV", opt.wavs, "WAV files to convert")->required();
    addCaptionOptions(cmd, opt.captions);
    cmd.add_option("-o,--output", opt.out,
                   "Write the CAU file here (one WAV only; - writes stdout)")
        ->type_name("OUT");
    cmd.add_flag("--adpcm", opt.adpcm, "Store the sound as IMA ADPCM, a quarter of the size");
    addReadyFlags(cmd, opt.exact, opt.mono);
    addJobsOption(cmd, opt.jobs);
    addShapeOptions(cmd, opt.shape);
}

int runWav2Cau(const Wav2CauOptions& opt, const Console& console) {
    // With several WAVs, -o would send every conversion to one path, so this is refused before any
    // file is touched.
    if (!opt.out.empty() && opt.wavs.size() != 1) {
        console.error("wav2cau: -o takes a single WAV file, not " +
                      std::to_string(opt.wavs.size()));
        return kExitUsage;
    }
    std::string caption;
    pw::CaptionTiming timing;
    // The caption is loaded once and shared by every WAV. A failure here ends the run with nothing
    // converted.
    if (int code = loadCaption(opt.captions, "wav2cau", console, caption, timing); code != kExitOk)
        return code;

    int exitCode = kExitOk;
    // Outputs by their folded name: a second WAV for one CAU would overwrite
    // the first's on a disk that ignores case.
    std::unordered_map<std::string, std::string> writtenFrom;
    for (const std::string& wav : opt.wavs) {
        // A true result means the file is not a WAV. It is skipped, and the run will end with the
        // failed exit code.
        if (refuseOtherKind("wav2cau", wav, {pw::FileKind::Wav}, console)) {
            exitCode = kExitFailed;
            continue;
        }
        std::string target = opt.out.empty() ? pw::cauPathForWav(wav) : opt.out;
        // emplace reports fresh as false when an earlier WAV already claimed the same folded
        // target. The map keeps that first WAV's name for the message.
        if (auto [it, fresh] = writtenFrom.emplace(pw::foldedName(target), wav); !fresh) {
            console.error(wav + ": not converted: " + target + " is the output of " + it->second +
                          " already; rename one of them");
            exitCode = kExitFailed;
            continue;
        }
        const pw::ConvertOptions options =
            convertOptions(opt.adpcm, opt.exact, opt.mono, opt.jobs, opt.shape);
        pw::ConvertResult r;
        if (isStdName(target)) {
            // The lambda turns a conversion that wrote nothing yet returned an ok status into a
            // failure. That way writeThroughStdout sees a failure whenever no CAU was produced.
            pw::Status sent = writeThroughStdout([&](const std::string& temp) {
                r = convertWav(wav, temp, caption, options, timing, console);
                return r.written() || !r.status.ok() ? r.status
                                                     : pw::Status::failure("not converted");
            });
            // When the conversion wrote but delivery to stdout failed, the send's status replaces
            // the conversion's, so the report carries the stdout error.
            if (r.written() && !sent.ok()) r.status = sent;
        } else {
            r = convertWav(wav, target, caption, options, timing, console);
        }
        if (r.written()) {
            // With -o - the result line would mix into the sound's bytes.
            if (!isStdName(target)) console.result(wav + " -> " + target);
            reportConverted(console, wav, r);
        } else {
            // An unwritten file fails the whole run, yet later files are still converted.
            reportNotConverted(console, wav, r);
            exitCode = kExitFailed;
        }
    }
    return exitCode;
}

}  // namespace pwcli
