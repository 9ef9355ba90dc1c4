#include "tpa_verify.h"

#include <algorithm>

#include "cau_reader.h"
#include "placeholder.h"
#include "sample_names.h"
#include "text.h"

namespace pw {

namespace {
std::string hexId(SampleId id) { return sampleIdHex(id); }

// The reader's codes name the end of its source: here, the end of the entry.
std::string entryCode(const std::string& code) {
    if (code == "header-past-end") return "header-past-entry";
    if (code == "data-past-end") return "data-past-entry";
    return code;
}

// The sound of each entry, as the game would load it: the index's copy of its
// header, and the data behind it, read as a CAU file of its own. Each byte of
// data is read once: an entry whose data overlap those of one already read
// (the layout check reports the overlap) is read only when it is the same
// region with the same header, and then its answer is the one found before.
class SoundCheck {
public:
    SoundCheck(ByteSource& src, ProblemLog& log) : src_(src), log_(log) {}

    void entry(size_t i, const TpaEntry& e, uint64_t indexLength) {
        // A whole index of one header (often all zeros) is judged once.
        if (i == 0 || e.cauHeader != playHeader_) {
            playHeader_ = e.cauHeader;
            play_ = cauPlayProblems(e.cauHeader);
        }
        for (const Problem& p : play_) log_.add(p.code, [&] { return who(i) + p.message; });

        // The reader has reported entries outside the data region already.
        if (!rangeInside(e.fileOffset, e.fileSize, src_.size()) || e.fileOffset < indexLength)
            return;
        const bool again = readOnce_ && e.fileOffset == last_.fileOffset &&
                           e.fileSize == last_.fileSize && e.cauHeader == last_.cauHeader;
        if (!again) {
            if (readOnce_ && e.fileOffset < readEnd_) return;
            last_ = e;
            readOnce_ = true;
            readEnd_ = uint64_t{e.fileOffset} + e.fileSize;
            read(i, e);
        }
        if (!copyDiffers_.empty() && i != 0)
            log_.add("header-copy-differs", [&] { return who(i) + copyDiffers_; });
        if (!soundCode_.empty()) log_.add(soundCode_, [&] { return who(i) + soundReason_; });
    }

private:
    static std::string who(size_t i) { return "entry " + std::to_string(i) + ": "; }

    void read(size_t i, const TpaEntry& e) {
        copyDiffers_.clear();
        soundCode_.clear();
        SliceSource sound(src_, e.fileOffset, e.fileSize);
        if (i != 0) {
            CauHeaderBytes data{};
            const size_t n = std::min<size_t>(e.fileSize, kCauHeaderSize);
            if (!sound.readAt(0, data.data(), n)) return;
            if (data != e.cauHeader)
                copyDiffers_ = "the index's copy of the header differs from the first " + num(n) +
                               " bytes of its data";
        }
        const CauRead r = readCau(e.cauHeader, sound, false);
        if (!r.ok() && r.code != "read-failed") {
            soundCode_ = entryCode(r.code);
            soundReason_ = r.reason;
        } else if (const auto& f = r.info.unshowableCaption) {
            soundCode_ = "unshowable-caption";
            soundReason_ =
                "caption line " + num(f->line) +
                (f->tooLong ? " is " + f->what + "; the game shows at most " +
                                  num(kMaxCaptionLineLength) + " in a line"
                            : ", column " + num(f->column) + ": " + f->what +
                                  "; the game shows only printable ASCII (" + num(kFirstShownChar) +
                                  " to " + num(kLastShownChar) + ")");
        }
    }

    ByteSource& src_;
    ProblemLog& log_;
    CauHeaderBytes playHeader_{};
    Problems play_;
    bool readOnce_ = false;
    uint64_t readEnd_ = 0;
    TpaEntry last_;
    std::string copyDiffers_, soundCode_, soundReason_;
};
}  // namespace

Problems verifyArchive(ByteSource& src, std::string_view listingText) {
    ProblemLog log;
    SoundCheck sounds(src, log);
    // (id << 32 | entry) for every entry: 8 bytes each, sorted afterwards.
    std::vector<uint64_t> ids;
    scanTpaIndex(src, log, [&](const TpaIndex& idx, size_t i, const TpaEntry& e) {
        if (i == 0) {
            ids.reserve(idx.header.entryCount);
            if (e.sampleId != kPlaceholderId)
                log.add("entry0-id", [&] {
                    return "entry 0: sample id " + hexId(e.sampleId) +
                           ", not F0A07BD9 (\"missing\")";
                });
            if (e.fileSize != kPlaceholderSize)
                log.add("entry0-size", [&] {
                    return "entry 0: " + num(e.fileSize) + " bytes, not the placeholder's 88236";
                });
        }
        sounds.entry(i, e, idx.indexLength);
        ids.push_back(uint64_t{e.sampleId} << 32 | i);
    });

    // The game finds sounds by id and keeps only one of two equal ids.
    std::sort(ids.begin(), ids.end());
    for (size_t k = 1; k < ids.size(); ++k) {
        size_t first = k - 1;
        while (k < ids.size() && ids[k] >> 32 == ids[first] >> 32) {
            const uint64_t a = ids[first] & 0xFFFFFFFFu, b = ids[k] & 0xFFFFFFFFu;
            log.add("duplicate-id", [&] {
                return "entries " + num(a) + " and " + num(b) + " share sample id " +
                       hexId(static_cast<SampleId>(ids[first] >> 32)) + "; the game keeps only one";
            });
            ++k;
        }
    }
    forEachSampleName(listingText, [&](std::string_view name) {
        const SampleId id = sampleIdOfName(name);  // an id name stands for its id
        const auto at = std::lower_bound(ids.begin(), ids.end(), uint64_t{id} << 32);
        if (at == ids.end() || *at >> 32 != id)
            log.add(std::string(kUnmatchedName), [&] {
                return "listed name \"" + std::string(name) + "\" (sample id " + hexId(id) +
                       ") is in no entry";
            });
    });
    if (src.failed())
        log.add(
            "read-failed", [] { return "reading the archive failed"; }, true);
    return log.take();
}

}  // namespace pw
