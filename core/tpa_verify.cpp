#include "tpa_verify.h"

#include <algorithm>
#include <unordered_map>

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

// The sound of one entry, as the game would load it: the index's copy of its
// header, and the data behind it, read as a CAU file of its own.
void checkEntrySound(ByteSource& src, size_t i, const TpaEntry& e, uint64_t indexLength,
                     Problems& out) {
    const std::string who = "entry " + std::to_string(i) + ": ";
    for (Problem& p : cauPlayProblems(e.cauHeader)) out.push_back({p.code, who + p.message});

    // The reader has reported entries outside the data region already.
    if (!rangeInside(e.fileOffset, e.fileSize, src.size()) || e.fileOffset < indexLength) return;
    SliceSource sound(src, e.fileOffset, e.fileSize);

    if (i != 0) {
        CauHeaderBytes data{};
        const size_t n = std::min<size_t>(e.fileSize, kCauHeaderSize);
        if (!sound.readAt(0, data.data(), n)) return;
        if (data != e.cauHeader)
            out.push_back({"header-copy-differs",
                           who + "the index's copy of the header differs from the first " + num(n) +
                               " bytes of its data"});
    }
    const CauRead r = readCau(e.cauHeader, sound);
    if (!r.ok() && r.code != "read-failed") out.push_back({entryCode(r.code), who + r.reason});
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
