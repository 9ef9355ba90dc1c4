/*
 * Plans and carries out WAV-to-CAU conversions. planConversion opens and probes the WAV and picks
 * one of three data paths: copy the samples unchanged, encode PCM as IMA ADPCM as it stands, or
 * remake the sound game-ready through a ReadyPlan. It records any refusal in the ConvertResult.
 * plannedHeader turns the chosen path into a CauHeader; previewConversion stops there, while
 * convertWavToCau adds the caption block, with times fitted to the sound when asked, and streams
 * header, caption and samples into an atomic output that appears only on commit.
 * convertWavDirectory repeats this for each matching entry.
 */
#include "convert.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "adpcm_convert.h"
#include "byte_source.h"
#include "caption_text.h"
#include "cau_format.h"
#include "file_io.h"
#include "game_ready.h"
#include "paths.h"
#include "platform.h"

namespace pw {

// For IMA ADPCM, the block size comes from the probe and sampleCount is the decoded byte count.
// For PCM, the stored and decoded lengths are the same, so sampleCount is dataSize.
CauHeader makeCauHeader(const WavProbe& probe) {
    CauHeader h;
    h.dataSize = probe.dataSize;
    h.sampleRate = probe.sampleRate;
    h.channels = probe.channels;
    if (probe.kind == WavKind::ImaAdpcm) {
        h.blockAlign = probe.blockAlign;
        // The game sizes its playback buffer from this field, in decoded bytes.
        uint64_t bytes = uint64_t{probe.sampleCount} * probe.channels * 2;
        h.sampleCount = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        h.bitsPerSample = 16;
        h.codec = 1;
    } else {
        h.sampleCount = probe.dataSize;
        h.bitsPerSample = probe.bitsPerSample;
    }
    return h;
}

namespace {
bool convertible(WavKind k) { return k == WavKind::Pcm || k == WavKind::ImaAdpcm; }

// The fields are read in this order of precedence: asIs false means the ReadyPlan; otherwise
// `encode` picks the AdpcmPlan; otherwise the probe's copy.
struct ConversionPlan {
    bool asIs = true;     // the probe's path: copied, or encoded as it stands
    bool encode = false;  // that path's IMA ADPCM encoding
    AdpcmPlan adpcm;
    ReadyPlan ready;  // used when !asIs
};

// Opens and probes the WAV and decides what becomes of it; false when nothing
// is to be written, the reason being in `r`.
bool planConversion(FileSource& source, const std::string& wavPath, const ConvertOptions& options,
                    ConvertResult& r, ConversionPlan& plan) {
    // An unopenable WAV still gets a probe marked unreadable, so callers can read its refusal
    // code.
    if (Status opened = source.open(wavPath); !opened.ok()) {
        r.probe = unreadableWav(opened.why);
        r.status = Status::failure(opened.why, r.probe.refusal.code);
        return false;
    }
    r.probe = probeWavSource(source);
    r.kind = r.probe.kind;
    if (!r.probe.read.ok()) {
        r.status = Status::failure(wavPath + ": " + r.probe.read.why, r.probe.read.code);
        return false;
    }

    // Files the game plays as they stand keep the probe's path, byte for byte.
    WavFormat format;
    // With ProbeDecides the format is never read and asIs stays true, so the probe alone decides.
    if (options.unplayable != Unplayable::ProbeDecides) {
        format = readWavFormat(source, r.probe);
        if (source.failed()) {
            r.status = Status::failure(wavPath + ": read failed", "read-failed");
            return false;
        }
    }
    const bool toMono = options.mono && format.channels == 2;
    const ReadyOptions readyOptions{options.mono, options.adpcm, options.rate, options.level};
    const bool reshape = format.ok() && reshapes(format, readyOptions);
    if (options.unplayable != Unplayable::ProbeDecides)
        plan.asIs = gameTakesAsIs(r.probe, format) && !toMono && !reshape;
    plan.encode = options.adpcm && r.kind != WavKind::ImaAdpcm;
    if (plan.encode) plan.adpcm = planAdpcm(r.probe);
    // The encoder takes 8- or 16-bit PCM as it stands, also behind an 18-byte
    // format chunk, so such files keep today's bytes.
    if (plan.encode && plan.adpcm.ok() && !toMono && !reshape) plan.asIs = true;
    if (plan.asIs) {
        // On the copy path, kinds other than Pcm and ImaAdpcm return false with status ok, so they
        // are counted as skipped.
        if (!plan.encode) return convertible(r.kind);
        if (!plan.adpcm.ok()) {
            if (r.kind == WavKind::Pcm) r.kind = WavKind::Unsupported;
            r.probe.refusal = plan.adpcm.refusal;
            return false;
        }
        r.kind = WavKind::Pcm;  // also an 18-byte format chunk, which encodes fine
        return true;
    }

    plan.ready = planReady(format, readyOptions);
    // In Refuse mode, a file the game already takes is refused with a remedy that depends on
    // whether resampling was asked.
    if (options.unplayable == Unplayable::Refuse && plan.ready.ok() &&
        gameTakesAsIs(r.probe, format) && !toMono) {
        // The game takes the file; only the rate or level asked would change it.
        if (r.kind == WavKind::Pcm || r.kind == WavKind::ImaAdpcm) r.kind = WavKind::Unsupported;
        r.refusal.what = plan.ready.resample()
                             ? std::to_string(format.sampleRate) + " Hz, not the " +
                                   std::to_string(plan.ready.outRate) + " Hz asked"
                             : "its level would change";
        r.refusal.remedy = plan.ready.resample() ? "drop --exact to resample it" : "drop --exact";
        return false;
    }
    // Refuse mode in other cases, or a ready plan that cannot be made, downgrades a convertible
    // kind to Unsupported. When the plan itself was fine, the refusal describes the file instead.
    if (options.unplayable == Unplayable::Refuse || !plan.ready.ok()) {
        if (r.kind == WavKind::Pcm || r.kind == WavKind::ImaAdpcm) r.kind = WavKind::Unsupported;
        r.refusal = plan.ready.refusal;
        if (plan.ready.ok()) r.refusal.what = whatItIs(format);
        r.refusal.why = whatTheGameTakes(format);
        return false;
    }
    // The ready path reports Pcm so that written() counts the file once its status is ok.
    r.kind = WavKind::Pcm;
    r.changes = plan.ready.changes();
    return true;
}

CauHeader plannedHeader(const ConversionPlan& plan, const WavProbe& probe) {
    return !plan.asIs    ? readyCauHeader(plan.ready)
           : plan.encode ? makeImaCauHeader(plan.adpcm)
                         : makeCauHeader(probe);
}

// The lines of normalised text, by length, over the sound's playing time.
std::vector<uint32_t> fitCaptionTimesToSound(std::string_view text, const CauHeader& header) {
    std::vector<size_t> lengths;
    forEachCaptionLine(text, [&](std::string_view line) { lengths.push_back(line.size()); });
    // The playing time is rounded to whole fifths before being handed to fitCaptionTimes.
    const double fifths = std::round(durationSeconds(header) * kFifthsPerSecond);
    return fitCaptionTimes(lengths, static_cast<uint64_t>(fifths));
}
}  // namespace

// Only a planned conversion gets a header; nothing is opened for writing.
ConvertResult previewConversion(const std::string& wavPath, const ConvertOptions& options) {
    ConvertResult r;
    FileSource source;
    ConversionPlan plan;
    if (planConversion(source, wavPath, options, r, plan)) r.header = plannedHeader(plan, r.probe);
    return r;
}

ConvertResult convertWavToCau(const std::string& wavPath, const std::string& cauPath,
                              std::string_view caption, const ConvertOptions& options,
                              const CaptionTiming& timing) {
    ConvertResult r;
    // One open serves the probe and the copy.
    FileSource source;
    ConversionPlan plan;
    if (!planConversion(source, wavPath, options, r, plan)) return r;
    const bool asIs = plan.asIs, encode = plan.encode;
    const AdpcmPlan& adpcm = plan.adpcm;
    const ReadyPlan& ready = plan.ready;

    // The header is built before the caption so that the fitted times can use its rate and sizes.
    CauHeader header = plannedHeader(plan, r.probe);
    std::vector<uint8_t> captionBlock;
    if (!caption.empty()) {
        std::string text = normalizeCaption(caption);
        if (text.size() > kMaxCaptionBytes) {
            r.status = Status::failure("caption longer than 16 MiB");
            return r;
        }
        if (!text.empty()) {
            CaptionLayout layout = captionedHeaderSize(text);
            header.headerSize = layout.headerSize;
            header.captionOffset = kCauHeaderSize;
            // The times given in `timing` are used unless fit is set, in which case they are
            // spread over the sound's length.
            std::vector<uint32_t> fifths = timing.fifths;
            if (timing.fit) fifths = fitCaptionTimesToSound(text, header);
            captionBlock = encodeCaptionBlock(text, layout, fifths);
        }
    }

    // The atomic rename would put the CAU file in the WAV's place.
    if (sameFile(wavPath, cauPath)) {
        r.status = Status::failure("the output " + cauPath +
                                   " is the input itself; nothing written (name another output)");
        return r;
    }

    InFile& wav = source.file();
    // The copy path reads from here; the encoded path seeks to the plan's offset again by itself.
    if (r.status = wav.seek(r.probe.dataOffset); !r.status.ok()) return r;

    AtomicOutFile cau;
    if (r.status = cau.open(cauPath); !r.status.ok()) return r;
    CauHeaderBytes head = encodeCauHeader(header);
    if (r.status = cau.write(head.data(), head.size()); !r.status.ok()) return r;
    if (r.status = cau.write(captionBlock.data(), captionBlock.size()); !r.status.ok()) return r;
    ImaStreamOptions jobs;
    jobs.threads = options.encodeThreads;
    jobs.progress = options.encodeProgress;
    if (!asIs) {
        ReadyStats stats;
        if (r.status = writeReadyData(wav, ready, cau, stats, jobs); !r.status.ok()) return r;
        r.clipped = stats.clipped;
        r.levelled = ready.options.level.any();
        r.level = stats.level;
    } else if (encode) {
        if (r.status = writeImaAdpcmData(wav, adpcm, cau, jobs); !r.status.ok()) return r;
    } else {
        std::vector<uint8_t> buffer;
        if (r.status = copyBytes(wav, cau, r.probe.dataSize, buffer); !r.status.ok()) return r;
    }
    r.status = cau.commit();
    // The header is returned whatever the commit's status.
    r.header = header;
    return r;
}

ConvertResult convertSingleWav(const std::string& wavPath, std::string_view captionText,
                               size_t captionLength) {
    return convertWavToCau(wavPath, cauPathForWav(wavPath),
                           captionText.substr(0, std::min(captionLength, captionText.size())));
}

size_t DirConversionSummary::converted() const {
    return static_cast<size_t>(std::count_if(files.begin(), files.end(),
                                             [](const auto& f) { return f.result.written(); }));
}

// A file whose status is ok but whose kind is not convertible was refused by planning and never
// written.
size_t DirConversionSummary::skipped() const {
    return static_cast<size_t>(std::count_if(files.begin(), files.end(), [](const auto& f) {
        return f.result.status.ok() && !convertible(f.result.kind);
    }));
}

size_t DirConversionSummary::failed() const {
    return static_cast<size_t>(std::count_if(files.begin(), files.end(),
                                             [](const auto& f) { return !f.result.status.ok(); }));
}

DirConversionSummary convertWavDirectory(const std::string& dir, const ProgressFn& progress,
                                         const ConvertOptions& options,
                                         const DirFileHook& eachFile) {
    DirConversionSummary summary;
    // A listing failure is kept in the summary; the run then converts whatever names were
    // returned.
    Result<std::vector<std::string>> listed = listMatching(dir, "wav");
    summary.listing = listed.status;
    const std::vector<std::string>& names = listed.value;
    summary.files.reserve(names.size());
    // Targets by their name with A-Z folded, as a disk that ignores case sees
    // them: the second WAV for one CAU name would overwrite the first's.
    std::unordered_map<std::string, std::string> writtenFrom;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string target = dirCauNameFor(names[i]);
        // The first WAV keeps the name and any later one gets a failure naming both. For example,
        // "A.wav" and "a.WAV" fold to the same CAU name.
        auto [it, fresh] = writtenFrom.emplace(foldedName(target), names[i]);
        if (!fresh) {
            ConvertResult r;
            r.status = Status::failure(dir + target + " is the output of " + dir + it->second +
                                       " already; rename one of them");
            summary.files.push_back({names[i], r});
        } else {
            // Each file starts from the shared options with no caption or timing; the hook may
            // change all three for its file.
            DirFilePlan plan{options, {}, {}};
            if (eachFile) eachFile(names[i], dir + target, plan);
            summary.files.push_back(
                {names[i], convertWavToCau(dir + names[i], dir + target, plan.caption, plan.options,
                                           plan.timing)});
        }
        // Progress also counts inputs refused as duplicates, so `done` always reaches the total.
        if (progress) progress(i + 1, names.size());
    }
    return summary;
}

}  // namespace pw
