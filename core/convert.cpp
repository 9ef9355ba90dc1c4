#include "convert.h"

#include <algorithm>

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
                              std::string_view caption) {
    ConvertResult r;
    r.probe = probeWav(wavPath);
    r.kind = r.probe.kind;
    if (!r.probe.readError.empty()) {
        r.status = Status::failure(r.probe.readError);
        return r;
    }
    if (!convertible(r.kind)) return r;

    CauHeader header = makeCauHeader(r.probe);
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
            captionBlock = encodeCaptionBlock(text, layout);
        }
    }

    InFile wav;
    if (r.status = wav.open(wavPath); !r.status.ok()) return r;
    if (r.status = wav.seek(r.probe.dataOffset); !r.status.ok()) return r;

    AtomicOutFile cau;
    if (r.status = cau.open(cauPath); !r.status.ok()) return r;
    CauHeaderBytes head = encodeCauHeader(header);
    if (r.status = cau.write(head.data(), head.size()); !r.status.ok()) return r;
    if (r.status = cau.write(captionBlock.data(), captionBlock.size()); !r.status.ok()) return r;
    std::vector<uint8_t> buffer;
    if (r.status = copyBytes(wav, cau, r.probe.dataSize, buffer); !r.status.ok()) return r;
    r.status = cau.commit();
    return r;
}

ConvertResult convertWavFile(const std::string& wavPath, const std::string& cauPath) {
    return convertWavToCau(wavPath, cauPath);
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

size_t DirConversionSummary::skipped() const {
    return static_cast<size_t>(std::count_if(files.begin(), files.end(), [](const auto& f) {
        return f.result.status.ok() && !convertible(f.result.kind);
    }));
}

size_t DirConversionSummary::failed() const {
    return static_cast<size_t>(std::count_if(
        files.begin(), files.end(), [](const auto& f) { return !f.result.status.ok(); }));
}

DirConversionSummary convertWavDirectory(const std::string& dir, AppState& state,
                                         const ProgressFn& progress) {
    DirConversionSummary summary;
    std::vector<std::string> names = listMatching(dir, "wav", summary.listing);
    summary.files.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        state.sourceWavPath = dir + names[i];
        state.targetCauPath = dir + dirCauNameFor(names[i]);
        summary.files.push_back({names[i], convertWavFile(state.sourceWavPath, state.targetCauPath)});
        state.sourceWavPath.clear();
        state.targetCauPath.clear();
        if (progress) progress(i + 1, names.size());
    }
    return summary;
}

}  // namespace pw
