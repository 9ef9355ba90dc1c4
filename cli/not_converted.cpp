/*
 * Turns the outcome of one WAV-to-CAU conversion into console lines, and builds the options and
 * progress hook that conversion uses. convertOptions maps command-line flags onto
 * pw::ConvertOptions, and convertWav runs the conversion, showing a progress line while it encodes
 * IMA ADPCM. reportConverted or reportNotConverted then describes the result.
 * warnUnshowableCaption rereads a CAU file already written to warn about its caption.
 */
#include "not_converted.h"

#include <functional>

#include "byte_source.h"
#include "cau_reader.h"
#include "playability.h"

namespace pwcli {

void warnUnshowableCaption(const std::string& command, const std::string& path,
                           const Console& console) {
    pw::FileSource src;
    // A file that cannot be opened returns silently, and so does one readCau fails on; the
    // command's own checks report those.
    if (!src.open(path).ok()) return;
    const pw::CauRead r = pw::readCau(src);
    if (r.ok() && r.info.unshowableCaption)
        console.warning(command + ": " + path + ": " +
                        pw::unshowableCaptionText(*r.info.unshowableCaption));
}

std::string whyAfterName(const std::string& why, const std::string& name) {
    // The prefix is cut only when `why` starts with exactly `name` followed by ": ". For example,
    // name "a.wav" with why "a.wav: too short" gives "too short", while "b.wav: too short" comes
    // back whole.
    return why.compare(0, name.size() + 2, name + ": ") == 0 ? why.substr(name.size() + 2) : why;
}

void reportNotConverted(const Console& console, const std::string& name,
                        const pw::ConvertResult& r) {
    // Cases are tried in order: a failed status, then a refusal under --exact, then the probe's
    // own refusal or a generic line.
    if (!r.status.ok()) {
        console.error(name + ": not converted: " + whyAfterName(r.status.why, name));
        return;
    }
    if (r.refusal.refused()) {
        console.error(name + ": " + r.refusal.text() + "; " +
                      (r.refusal.remedy.empty() ? "drop --exact to convert it" : r.refusal.remedy));
        return;
    }
    console.error(
        name + ": not converted: " +
        (r.probe.refusal.refused() ? r.probe.refusal.text() : "not a WAV file the game takes"));
}

void reportChanges(const Console& console, const std::string& name, const pw::ConvertResult& r) {
    if (r.changes.empty()) return;
    std::string line = name + ": " + r.changes;
    // Clipped samples are reported only on a file that has changes, since an empty `changes`
    // returns above.
    if (r.clipped > 0) line += ", " + counted(r.clipped, "sample", "samples") + " clipped";
    console.note(line);
    if (r.levelled) console.note(name + ": " + r.level.describe());
}

pw::ConvertOptions convertOptions(bool adpcm, bool exact, bool mono, unsigned jobs,
                                  const ShapeOptions& shape) {
    pw::ConvertOptions o;
    o.encodeThreads = jobs;
    o.rate = shape.rate;
    o.level = shape.level();
    o.adpcm = adpcm;
    o.unplayable = exact ? pw::Unplayable::Refuse : pw::Unplayable::MakeReady;
    o.mono = mono;
    return o;
}

pw::ConvertResult convertWav(const std::string& wav, const std::string& target,
                             const std::string& caption, pw::ConvertOptions options,
                             const pw::CaptionTiming& timing, const Console& console) {
    Progress progress(console, wav, "blocks");
    // std::ref hands the encoder a reference to `progress` on this frame rather than a copy. Only
    // ADPCM output gets the callback.
    if (options.adpcm) options.encodeProgress = std::ref(progress);
    return pw::convertWavToCau(wav, target, caption, options, timing);
}

void reportConverted(const Console& console, const std::string& name, const pw::ConvertResult& r) {
    reportChanges(console, name, r);
    for (const std::string& w : pw::convertedWarnings(r)) console.warning(name + ": " + w);
}

}  // namespace pwcli
