#include "tpa_verify.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "cau_reader.h"
#include "placeholder.h"
#include "sample_names.h"
#include "text.h"

namespace pw {

namespace {
std::string hexId(SampleId id) { return sampleIdHex(id); }

// The sound of one entry, as the game would load it: the index's copy of its
// header, and the data behind it.
void checkEntrySound(ByteSource& src, size_t i, const TpaEntry& e, uint64_t indexLength,
                     Problems& out) {
    const std::string who = "entry " + std::to_string(i) + ": ";
    Problems play = cauPlayProblems(e.cauHeader);
    const bool magicOk = !hasProblem(play, "bad-cau-magic") && !hasProblem(play, "bad-cau-version");
    for (Problem& p : play) out.push_back({p.code, who + p.message});

    // The reader has reported entries outside the data region already.
    if (!rangeInside(e.fileOffset, e.fileSize, src.size()) || e.fileOffset < indexLength) return;

    if (i != 0) {
        CauHeaderBytes data{};
        const size_t n = std::min<size_t>(e.fileSize, kCauHeaderSize);
        if (!src.readAt(e.fileOffset, data.data(), n)) return;
        if (data != e.cauHeader)
            out.push_back({"header-copy-differs",
                           who + "the index's copy of the header differs from the first " + num(n) +
                               " bytes of its data"});
    }
    if (!magicOk) return;

    const CauHeader h = decodeCauHeader(e.cauHeader.data());
    if (h.headerSize < kCauHeaderSize) {
        out.push_back(
            {"bad-header-size", who + "headerSize " + num(h.headerSize) + " is below 36"});
        return;
    }
    if (h.headerSize > e.fileSize) {
        out.push_back({"header-past-entry", who + "headerSize " + num(h.headerSize) +
                                                " lies past its " + num(e.fileSize) +
                                                " bytes of data"});
        return;
    }
    if (h.dataSize > e.fileSize - h.headerSize)
        out.push_back({"data-past-entry", who + "header announces " + num(h.dataSize) +
                                              " data bytes; the entry holds " +
                                              num(e.fileSize - h.headerSize)});
    if (h.captionOffset == 0) return;
    if (h.captionOffset != kCauHeaderSize || h.headerSize <= kCauHeaderSize) {
        out.push_back({"bad-caption", who + "captionOffset " + num(h.captionOffset) +
                                          " with headerSize " + num(h.headerSize)});
        return;
    }
    // Bounded by the entry's size, which lies inside the file.
    std::vector<uint8_t> block(h.headerSize - kCauHeaderSize);
    if (!src.readAt(uint64_t{e.fileOffset} + kCauHeaderSize, block.data(), block.size())) return;
    CaptionParse captions = parseCaptionBlock(block.data(), block.size());
    if (!captions.ok()) out.push_back({"bad-caption", who + captions.error});
}
}  // namespace

Problems verifyArchive(ByteSource& src) {
    TpaIndex idx = readTpaIndex(src);
    Problems out = idx.problems;
    if (idx.entries.empty()) return out;

    const TpaEntry& first = idx.entries[0];
    if (first.sampleId != kPlaceholderId)
        out.push_back({"entry0-id", "entry 0: sample id " + hexId(first.sampleId) +
                                        ", not F0A07BD9 (\"missing\")"});
    if (first.fileSize != kPlaceholderSize)
        out.push_back({"entry0-size",
                       "entry 0: " + num(first.fileSize) + " bytes, not the placeholder's 88236"});

    for (size_t i = 0; i < idx.entries.size(); ++i)
        checkEntrySound(src, i, idx.entries[i], idx.indexLength, out);

    // The game finds sounds by id and keeps only one of two equal ids.
    std::unordered_map<SampleId, size_t> firstWithId;
    firstWithId.reserve(idx.entries.size());
    for (size_t i = 0; i < idx.entries.size(); ++i) {
        auto [it, fresh] = firstWithId.emplace(idx.entries[i].sampleId, i);
        if (!fresh)
            out.push_back({"duplicate-id",
                           "entries " + num(it->second) + " and " + num(i) + " share sample id " +
                               hexId(idx.entries[i].sampleId) + "; the game keeps only one"});
    }
    if (src.failed()) out.push_back({"read-failed", "reading the archive failed", true});
    return out;
}

}  // namespace pw
