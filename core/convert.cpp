/*
 * Converts WAV files into CAU files. Each conversion opens the WAV once, probes it, and then
 * either copies its sample data or encodes PCM as IMA ADPCM. It builds the header and an optional
 * caption block, then streams header, caption and samples into an atomic output that appears only
 * on commit. The directory pass runs the same conversion for each matching name and keeps every
 * result. The summary then sorts each result into exactly one of converted (status ok and a
 * convertible kind), skipped (status ok but another kind) or failed (status not ok).
 */
#include "convert.h"

#include <algorithm>

#include "adpcm_convert.h"
#include "byte_source.h"
#include "cau_format.h"
#include "file_io.h"
#include "paths.h"
#include "platform.h"

namespace pw {

namespace {
// Keeps the caption block far below the u32 fields that describe it.
constexpr size_t kMaxCaptionBytes = 16u << 20;

bool convertible(WavKind k) { return k == WavKind::Pcm || k == WavKind::ImaAdpcm; }
}  // namespace

ConvertResult convertWavToCau(const std::string& wavPath, const std::string& cauPath,
                              std::string_view caption, const ConvertOptions& options) {
    ConvertResult r;
    // One open serves the probe and the copy.
    FileSource source;
    // An open failure is copied into both readError and reason so that callers reading either one
    // see it.
    if (Status opened = source.open(wavPath); !opened.ok()) {
        r.probe.readError = r.probe.reason = opened.error;
        r.status = opened;
        return r;
    }
    r.probe = probeWavSource(source);
    r.kind = r.probe.kind;
    if (!r.probe.readError.empty()) {
        r.status = Status::failure(wavPath + ": " + r.probe.readError);
        return r;
    }
    // Input that is already IMA ADPCM is copied even when encoding is asked.
    const bool encode = options.adpcm && r.kind != WavKind::ImaAdpcm;
    AdpcmPlan adpcm;
    if (encode) {
        adpcm = planAdpcm(r.probe);
        if (!adpcm.ok()) {
            // A refused encoding leaves status ok. Turning PCM into Unsupported makes written()
            // false, so the directory summary counts the file as skipped.
            if (r.kind == WavKind::Pcm) r.kind = WavKind::Unsupported;
            r.probe.reason = adpcm.refusal;
            return r;
        }
        r.kind = WavKind::Pcm;  // also an 18-byte format chunk, which encodes fine
    } else if (!convertible(r.kind)) {
        return r;
    }

    CauHeader header = encode ? makeImaCauHeader(adpcm) : makeCauHeader(r.probe);
    std::vector<uint8_t> captionBlock;
    if (!caption.empty()) {
        std::string text = normalizeCaption(caption);
        // The limit is checked after normalising, because turning lone CRs or LFs into pairs can
        // make the text longer.
        if (text.size() > kMaxCaptionBytes) {
            r.status = Status::failure("caption longer than 16 MiB");
            return r;
        }
        // Text that normalises to nothing, for example only zero bytes, gets no caption block;
        // headerSize stays 36 and captionOffset stays 0.
        if (!text.empty()) {
            CaptionLayout layout = captionedHeaderSize(text);
            header.headerSize = layout.headerSize;
            header.captionOffset = kCauHeaderSize;
            captionBlock = encodeCaptionBlock(text, layout);
        }
    }

    InFile& wav = source.file();
    // The seek happens before the output is opened, so a failure here leaves any existing CAU file
    // untouched.
    if (r.status = wav.seek(r.probe.dataOffset); !r.status.ok()) return r;

    AtomicOutFile cau;
    if (r.status = cau.open(cauPath); !r.status.ok()) return r;
    CauHeaderBytes head = encodeCauHeader(header);
    if (r.status = cau.write(head.data(), head.size()); !r.status.ok()) return r;
    if (r.status = cau.write(captionBlock.data(), captionBlock.size()); !r.status.ok()) return r;
    if (encode) {
        if (r.status = writeImaAdpcmData(wav, adpcm, cau, options.encodeProgress); !r.status.ok()) return r;
    } else {
        std::vector<uint8_t> buffer;
        // Copies exactly the probe's dataSize bytes, which makeCauHeader also wrote into the
        // header.
        if (r.status = copyBytes(wav, cau, r.probe.dataSize, buffer); !r.status.ok()) return r;
    }
    r.status = cau.commit();
    return r;
}

// The length is clamped to the text's size, so the cut never asks substr for more than exists.
ConvertResult convertSingleWav(const std::string& wavPath, std::string_view captionText,
                               size_t captionLength) {
    return convertWavToCau(wavPath, cauPathForWav(wavPath),
                           captionText.substr(0, std::min(captionLength, captionText.size())));
}

size_t DirConversionSummary::converted() const {
    return static_cast<size_t>(std::count_if(files.begin(), files.end(),
                                             [](const auto& f) { return f.result.written(); }));
}

size_t DirConversionSummary::skipped() const {
    return static_cast<size_t>(std::count_if(files.begin(), files.end(), [](const auto& f) {
        return f.result.status.ok() && !convertible(f.result.kind);
    }));
}

size_t DirConversionSummary::failed() const {
    return static_cast<size_t>(std::count_if(files.begin(), files.end(),
                                             [](const auto& f) { return !f.result.status.ok(); }));
}

// `dir` is joined to each name by plain concatenation, so it must end with its separator. Progress
// is reported as (files done, files in all) after each file, whatever the outcome.
DirConversionSummary convertWavDirectory(const std::string& dir, const ProgressFn& progress,
                                         const ConvertOptions& options) {
    DirConversionSummary summary;
    std::vector<std::string> names = listMatching(dir, "wav", summary.listing);
    summary.files.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        summary.files.push_back(
            {names[i],
             convertWavToCau(dir + names[i], dir + dirCauNameFor(names[i]), {}, options)});
        if (progress) progress(i + 1, names.size());
    }
    return summary;
}

}  // namespace pw
