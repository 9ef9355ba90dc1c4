/*
 * Describes one CAU or WAV file, either as text lines or as a single JSON object. runInfo copies
 * stdin into a file first, because the readers take a path. describe then checks the kind, opens
 * the file, and dispatches on its first four bytes to showCau or showWav. showCau prints header
 * fields, caption timing and play problems, and captionWarnings adds per-line and overall-timing
 * caption warnings. showWav previews what wav2cau would do with MakeReady set and reports a copy,
 * a conversion or a refusal, failing when the file would not convert.
 */
#include "cmd_info.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "caption_text.h"
#include "cau_reader.h"
#include "convert.h"
#include "json.h"
#include "playability.h"
#include "printable.h"
#include "std_files.h"
#include "text.h"
#include "wav_probe.h"
#include "wrong_kind.h"

namespace pwcli {

using Json = nlohmann::ordered_json;

namespace {
using pw::num;

// Pads the label after two spaces to 15 columns so values start in one column. head holds 2 + 15 +
// 1 characters plus the terminator, and snprintf would cut a longer label rather than overrun.
std::string field(const char* label, const std::string& value) {
    char head[32];
    std::snprintf(head, sizeof head, "  %-15s ", label);
    return head + value;
}

// Seconds in a JSON document, to the millisecond as the text shows them.
double milliRounded(double s) { return std::round(s * 1000) / 1000; }

// Three decimals: 1.23456 prints as "1.235 s", matching the millisecond rounding used for JSON.
std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f s", s);
    return buf;
}

// Unsupported breaks out to the return after the switch, which also names any value outside the
// enum "unsupported".
const char* kindName(pw::WavKind k) {
    switch (k) {
        case pw::WavKind::Pcm:
            return "pcm";
        case pw::WavKind::ImaAdpcm:
            return "ima-adpcm";
        case pw::WavKind::BadBlockAlign:
            return "bad-block-align";
        case pw::WavKind::Unsupported:
            break;
    }
    return "unsupported";
}

// Converts a count of caption tag units to seconds by dividing by pw::kFifthsPerSecond; the
// division is done in double, so partial seconds are kept.
double fifthsToSeconds(uint64_t fifths) {
    return static_cast<double>(fifths) / pw::kFifthsPerSecond;
}

// Lines the game shows garbled or crashes on, and captions that go on after
// the sound has ended.
void captionWarnings(const std::string& path, const pw::CauInfo& info, const Console& console) {
    // Sums the tags of every line, faulty ones included, so that the timing check after the loop
    // sees the full span of the kept lines.
    uint64_t total = 0;
    for (size_t i = 0; i < info.captions.size(); ++i) {
        total += info.captions[i].tag;
        const std::string& text = info.captions[i].text;
        const pw::CaptionLineCheck check = pw::checkCaptionLine(text);
        // Lines that pass checkCaptionLine get no message; only faulty ones go on to be classed as
        // a note or a warning.
        if (!check.fault) continue;
        const std::string where =
            path + ": caption line " + num(i + 1) + ", column " + num(check.fault->column) + ": ";
        // Letters of a translated game's code page, and nothing worse: bytes
        // past ASCII that are not UTF-8.
        const bool paged = check.fault->why.starts_with("byte 0x") &&
                           text.size() <= pw::kMaxCaptionLineLength &&
                           std::none_of(text.begin(), text.end(), [](char c) {
                               // A byte below the first shown character, DEL or 0xFF disqualifies
                               // the line. So does a line longer than kMaxCaptionLineLength, or a
                               // fault that is not a "byte 0x" message. Any of these turns the
                               // message into a warning instead of a note.
                               const auto b = static_cast<uint8_t>(c);
                               return b < pw::kFirstShownChar || b == 0x7F || b == 0xFF;
                           });
        if (paged)
            console.note(where + check.fault->why +
                         ": letters of a translated game's code page, which the English game "
                         "cannot show");
        else
            console.warning(where + check.fault->why);
    }
    // The 1e-9 margin stops a caption total that equals the sound's length from warning over
    // floating-point error. A file with no captions skips the check entirely.
    const double sound = info.durationSeconds();
    if (!info.captions.empty() && fifthsToSeconds(total) > sound + 1e-9) {
        // Uses %.1f for the caption total and %.3f for the sound, to match the precision of the
        // two sides as they are printed elsewhere.
        char line[128];
        std::snprintf(line, sizeof line, "the captions last %.1f s, longer than the sound's %.3f s",
                      fifthsToSeconds(total), sound);
        console.warning(path + ": " + line);
    }
}

// Reads the whole CAU with readCau; a failed read prints its reason and returns kExitFailed. Play
// problems and caption faults are only reported, so a readable file always returns kExitOk, in
// either output mode.
int showCau(const std::string& path, pw::FileSource& src, bool json, const Console& console) {
    const pw::CauRead cau = pw::readCau(src);
    if (!cau.ok()) {
        console.error(path + ": " + cau.why);
        return kExitFailed;
    }
    const pw::CauHeader& h = cau.info.header;
    // cauPlayProblems checks encoded header bytes, so the decoded header is encoded again before
    // the check.
    const pw::Problems play = pw::cauPlayProblems(pw::encodeCauHeader(h));
    if (json) {
        Json doc = {{"type", "cau"},
                    {"fileSize", cau.info.fileSize},
                    {"headerSize", h.headerSize},
                    {"blockAlign", h.blockAlign},
                    {"dataSize", h.dataSize},
                    {"sampleCount", h.sampleCount},
                    {"sampleRate", h.sampleRate},
                    {"bitsPerSample", h.bitsPerSample},
                    {"channels", h.channels},
                    {"codec", pw::codecName(h.codec)},
                    {"captionOffset", h.captionOffset},
                    {"dataOffset", cau.info.dataOffset},
                    {"duration", milliRounded(cau.info.durationSeconds())}};
        Json captions = Json::array();
        uint64_t start = 0;
        for (const pw::CaptionLine& line : cau.info.captions) {
            captions.push_back({{"tag", line.tag},
                                {"seconds", milliRounded(line.seconds())},
                                {"start", milliRounded(fifthsToSeconds(start))},
                                {"end", milliRounded(fifthsToSeconds(start + line.tag))},
                                {"text", validUtf8(line.text)}});
            start += line.tag;
        }
        doc["captions"] = std::move(captions);
        // The captions array holds only the kept lines; this count tells a reader of the JSON how
        // many more the file had.
        doc["captionLinesNotShown"] = cau.info.captionLinesNotKept;
        Json problems = Json::array();
        for (const pw::Problem& p : play)
            problems.push_back({{"code", p.code}, {"message", validUtf8(p.message)}});
        doc["problems"] = std::move(problems);
        // The object goes out as one result line. Caption warnings follow as console warnings, so
        // the JSON itself carries only the play problems.
        console.result(terminalSafeJson(doc.dump()));
        captionWarnings(path, cau.info, console);
        return kExitOk;
    }
    console.result(path + ": CAU sound, " + pw::codecName(h.codec));
    console.result(field("sample rate", num(h.sampleRate) + " Hz"));
    console.result(field("channels", num(h.channels)));
    console.result(field("bits", num(h.bitsPerSample)));
    console.result(field("block align", num(h.blockAlign)));
    console.result(field("header size", num(h.headerSize)));
    console.result(field("data", num(h.dataSize) + " bytes at " + num(cau.info.dataOffset)));
    console.result(field("sample count", num(h.sampleCount) + " bytes decoded"));
    console.result(field("duration", seconds(cau.info.durationSeconds())));
    if (!cau.info.hasCaption()) {
        console.result(field("caption", "none"));
    } else {
        // The count includes lines that were not kept, so it can exceed the number of timed lines
        // printed below it.
        console.result(field(
            "caption",
            counted(cau.info.captions.size() + cau.info.captionLinesNotKept, "line", "lines") +
                " at offset " + num(h.captionOffset)));
        // Each line shows once the one before it has ended.
        uint64_t start = 0;
        for (const pw::CaptionLine& line : cau.info.captions) {
            // Start and end go in fixed-width columns, e.g. "       0.0 -    2.4 s  ", so the
            // caption texts line up.
            char shown[48];
            std::snprintf(shown, sizeof shown, "    %6.1f - %6.1f s  ", fifthsToSeconds(start),
                          fifthsToSeconds(start + line.tag));
            console.result(shown + pw::printable(line.text));
            start += line.tag;
        }
        // The unkept lines have no text to show, so only their count is printed.
        if (const uint64_t more = cau.info.captionLinesNotKept)
            console.result("    and " + num(more) + (more == 1 ? " more line" : " more lines") +
                           " not shown");
    }
    // Each play problem is a warning, but the exit code stays kExitOk.
    for (const pw::Problem& p : play)
        console.warning(path + ": the game cannot play it: " + p.message);
    captionWarnings(path, cau.info, console);
    return kExitOk;
}

// Frames of the sound: counted for IMA ADPCM, from the data size for PCM.
uint32_t wavFrames(const pw::WavProbe& p) {
    // For IMA ADPCM the probe's sampleCount is taken directly. For PCM it is the data size divided
    // by blockAlign, with 0 taken as 1 to avoid dividing by zero. For example, 88,200 bytes with
    // blockAlign 4 give 22,050 frames.
    if (p.kind == pw::WavKind::ImaAdpcm) return p.sampleCount;
    const uint32_t frameBytes = p.blockAlign != 0 ? p.blockAlign : 1;
    return p.dataSize / frameBytes;
}

// `path` is read; `shown` names it in messages ("stdin" for -).
int showWav(const std::string& path, const std::string& shown, bool json, const Console& console) {
    // probeWav reads by path; a read failure already carries its own message, so nothing is added
    // to it.
    const pw::WavProbe p = pw::probeWav(path);
    if (!p.read.ok()) {
        console.error(p.read.why);
        return kExitFailed;
    }
    pw::ConvertOptions options;
    // The preview runs as if told to make unplayable files game-ready, so the report says what
    // would change instead of refusing such files.
    options.unplayable = pw::Unplayable::MakeReady;
    const pw::ConvertResult plan = pw::previewConversion(path, options);
    // written() means the preview would produce an output file; everything below keys on it.
    const bool converts = plan.written();
    // What wav2cau would do: copy, convert (and how), or refuse (and why).
    std::string action = "copied as it is", refusal;
    // The reasons are checked in order: a failed status, then the plan's refusal with its remedy,
    // then the probe's own refusal, then a generic reason. The first one that applies is used.
    if (!plan.status.ok()) {
        refusal = plan.status.why;
    } else if (plan.refusal.refused()) {
        refusal = plan.refusal.text() + "; " + plan.refusal.remedy;
    } else if (!converts) {
        refusal = p.refusal.refused() ? p.refusal.text() : "not a WAV file the game takes";
    } else if (!plan.changes.empty()) {
        action = plan.changes;
    }
    // Conversion warnings are gathered only when the file would actually be written.
    const std::vector<std::string> warnings =
        converts ? pw::convertedWarnings(plan) : std::vector<std::string>{};
    if (json) {
        // Empty texts become JSON null instead of "", so a reader can test for absence.
        auto textOrNull = [](const std::string& t) {
            return t.empty() ? Json() : Json(validUtf8(t));
        };
        Json doc = {{"type", "wav"},
                    {"kind", kindName(p.kind)},
                    {"reason", textOrNull(p.refusal.text())},
                    {"code", textOrNull(p.refusal.code)},
                    {"fmtChunkSize", p.fmtChunkSize},
                    {"formatTag", p.formatTag},
                    {"channels", p.channels},
                    {"sampleRate", p.sampleRate},
                    {"blockAlign", p.blockAlign},
                    {"bitsPerSample", p.bitsPerSample},
                    {"dataOffset", p.dataOffset},
                    {"dataSize", p.dataSize},
                    {"declaredDataSize", p.declaredDataSize},
                    {"hasFact", p.hasFact},
                    {"frames", p.sampleCount},
                    {"resampling", validUtf8(pw::rateAdvice(p.sampleRate, wavFrames(p)))},
                    {"conversion", converts ? Json(validUtf8(action)) : Json()},
                    {"refusal", converts ? Json() : Json(validUtf8(refusal))}};
        Json list = Json::array();
        for (const std::string& w : warnings) list.push_back(validUtf8(w));
        doc["warnings"] = std::move(list);
        console.result(terminalSafeJson(doc.dump()));
        // Exit 1 (kExitFailed) marks a WAV that would not convert, in both output modes.
        return converts ? kExitOk : kExitFailed;
    }
    // The headline takes one of three forms: not converted with the reason, converted unchanged
    // with its kind, or made game-ready.
    console.result(shown + ": WAV file, " +
                   (!converts              ? "not converted: " + refusal
                    : plan.changes.empty() ? std::string("converts as ") + kindName(p.kind)
                                           : std::string("made game-ready")));
    if (converts) console.result(field("conversion", action));
    // The probe's reason is printed only when the plan neither changed the file nor refused it, so
    // that reason is not already covered by the conversion or refusal text.
    if (p.refusal.refused() && plan.changes.empty() && !plan.refusal.refused())
        console.result(field("reason", p.refusal.text()));
    // The format fields are printed only when a format chunk size was recorded.
    if (p.fmtChunkSize != 0) {
        console.result(
            field("format chunk", num(p.fmtChunkSize) + " bytes, tag " + num(p.formatTag)));
        console.result(field("sample rate", num(p.sampleRate) + " Hz"));
        console.result(field("channels", num(p.channels)));
        console.result(field("bits", num(p.bitsPerSample)));
        console.result(field("block align", num(p.blockAlign)));
    }
    // The data line appears only when a data offset was found.
    if (p.dataOffset != 0) {
        std::string data = num(p.dataSize) + " bytes at " + num(p.dataOffset);
        // The declared size is shown only when it differs from the size actually used.
        if (p.declaredDataSize != p.dataSize)
            data += " (the chunk claims " + num(p.declaredDataSize) + ")";
        console.result(field("data", data));
    }
    // Rate advice needs either a rate or a format chunk; with neither, the line is skipped.
    if (p.sampleRate != 0 || p.fmtChunkSize != 0)
        console.result(field("resampling", pw::rateAdvice(p.sampleRate, wavFrames(p))));
    // Only IMA ADPCM gets a frames line, which says whether the count came from a fact chunk or
    // from the blocks.
    if (p.kind == pw::WavKind::ImaAdpcm)
        console.result(
            field("frames",
                  num(p.sampleCount) + (p.hasFact ? " (fact chunk)" : " (counted from blocks)")));
    for (const std::string& w : warnings) console.warning(shown + ": " + w);
    return converts ? kExitOk : kExitFailed;
}
}  // namespace

void setupInfo(CLI::App& cmd, InfoOptions& opt) {
    cmd.footer(
        "For a CAU file: its header fields, its caption lines with when each is shown,\n"
        "and its playing time. For a WAV file: whether wav2cau would copy it as it is,\n"
        "make it game-ready (saying what changes) or refuse it (saying why); exit 1 for\n"
        "a WAV that would not convert. FILE - reads stdin.\n\n"
        "  packwright info door.cau\n"
        "  packwright info door.wav --json");
    cmd.add_option("FILE", opt.file, "CAU or WAV file (- reads stdin)")->required();
    cmd.add_flag("--json", opt.json, "Print one JSON object");
}

namespace {
// refuseOtherKind first turns away files recognised as some other kind. If fewer than four bytes
// can be read, haveId is false and the file falls through to the error at the end. A CAU file is
// shown from the already-open source, while a WAV file is passed by path because probeWav opens it
// itself.
int describe(const std::string& path, const std::string& shown, bool json, const Console& console) {
    if (refuseOtherKind("info", path, {pw::FileKind::Cau, pw::FileKind::Wav}, console, "", shown))
        return kExitFailed;
    pw::FileSource src;
    if (pw::Status s = src.open(path); !s.ok()) {
        console.error(s.why);
        return kExitFailed;
    }
    uint8_t id[4] = {};
    const bool haveId = src.readAt(0, id, sizeof id);
    if (haveId && std::memcmp(id, pw::kCauMagic.data(), 4) == 0)
        return showCau(shown, src, json, console);
    if (haveId && std::memcmp(id, "RIFF", 4) == 0) return showWav(path, shown, json, console);
    console.error(shown + ": neither a CAU sound nor a WAV file");
    return kExitFailed;
}
}  // namespace

int runInfo(const InfoOptions& opt, const Console& console) {
    // A named file is shown under its own name; stdin is labelled "stdin" in messages.
    if (!isStdName(opt.file)) return describe(opt.file, opt.file, opt.json, console);
    // The readers take a file, so what comes in is put in one first.
    int code = kExitFailed;
    // readThroughFile caps the input at kMaxStdinBytes and calls describe with the path of the
    // file it wrote. Its own failure is reported with an "info:" prefix.
    if (pw::Status s = readThroughFile(
            kMaxStdinBytes,
            [&](const std::string& path) { code = describe(path, "stdin", opt.json, console); });
        !s.ok()) {
        console.error("info: " + s.why);
        return kExitFailed;
    }
    return code;
}

}  // namespace pwcli
