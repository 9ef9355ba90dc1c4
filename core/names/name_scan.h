// Recovering sample names from the files that use them. The game finds a sound
// by hashing a name that its level files and scripts spell out, so each name it
// uses lies somewhere in them as a run of printable bytes. The scanner takes
// bytes in pieces of any size, tries the parts of each run that could be a
// name, and keeps only those whose id is one of the archive's: its memory is
// bounded by the archive's ids, never by the size of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sample_id.h"

namespace pw {

// The longest name tried, and so the largest useful minimum run length.
constexpr size_t kMaxScannedName = 1023;
constexpr size_t kDefaultMinRun = 3;

// What one run gives as candidates: the run itself; each piece between
// separators; each word (cut at spaces, ':' and '"') and every path inside it
// that ends with the word ('\' and '/' taken alike); each field between ':' and
// '"' (which may hold spaces); and each of those without a trailing ".wav" or
// ".cau" in any case.
enum class NameSeparator : uint8_t { None, Path, Space, Field };
constexpr NameSeparator nameSeparatorOf(uint8_t b) {
    if (b == '/' || b == '\\') return NameSeparator::Path;
    if (b == ' ') return NameSeparator::Space;
    if (b == ':' || b == '"') return NameSeparator::Field;
    return NameSeparator::None;
}
constexpr bool isNameSeparator(uint8_t b) { return nameSeparatorOf(b) != NameSeparator::None; }

// Bytes 32-126: the only ones a name in a text file is spelled with.
constexpr uint8_t kFirstNameByte = 32, kLastNameByte = 126;
constexpr bool isPrintableNameByte(uint8_t b) { return b >= kFirstNameByte && b <= kLastNameByte; }

// One name found for an id. Spellings that the game hashes alike ("Door",
// "door") are one name; it is shown in the spelling found most often.
struct NameCandidate {
    std::string name;
    uint64_t count = 0;
};

class NameScanner {
public:
    // `ids` may hold repeats; `minRun` is clamped to 1..kMaxScannedName.
    NameScanner(const std::vector<SampleId>& ids, size_t minRun);

    // The next bytes of the current source.
    void feed(const uint8_t* bytes, size_t n);
    // The current source has ended: a run never continues into the next one.
    void endSource();

    // Adds the finds of `later`, built with the same ids and minimum, which
    // scanned the bytes that follow this one's: the result is as if this
    // scanner had gone on through them, provided `later` kept everything it
    // found. So parts of one stream can be scanned at once, each part ending
    // at the end of a source or just after a byte that ends a run.
    void append(NameScanner& later);
    // False once a name or spelling went uncounted for a limit below: such
    // a scanner cannot be appended, as the earlier part may have known it.
    bool keptEverything() const { return !limited_; }

    // Every name found for `id`, the most frequent first (the first found
    // among equals).
    std::vector<NameCandidate> candidates(SampleId id) const;
    // Further names found for `id` once kMaxCandidatesPerId were kept.
    uint64_t droppedCandidates(SampleId id) const;

    static constexpr size_t kMaxCandidatesPerId = 16;

private:
    struct Spelling {
        std::string text;
        uint64_t count;
    };
    struct Candidate {
        std::string folded;
        std::vector<Spelling> spellings;
        uint64_t count = 0;
    };
    // The spellings found last for an id, when short, with their finds not
    // yet added to the counts: a name repeated through the sources then costs
    // a compare within the id's own cache lines.
    static constexpr size_t kCachedSpelling = 15;
    struct Cached {
        uint64_t repeats = 0;
        uint32_t candidate = 0, spelling = 0;
        uint8_t length = 0;  // 0: empty
        char text[kCachedSpelling];
    };
    // The cache first: a repeated name then touches one cache line.
    struct alignas(64) Slot {
        Cached cached[2];
        std::vector<Candidate> candidates;
        uint64_t dropped = 0;
        uint8_t victim = 0;
    };
    static_assert(sizeof(Cached[2]) == 64);
    // A candidate: bytes [start, end) of the run being tried.
    struct Span {
        size_t start, end;
    };

    const Slot* slotOf(SampleId id) const;
    // Adds the finds cached in `c` to the counts of `s`.
    static void countCached(Slot& s, Cached& c);
    // The same for every cached entry of `s`, which are then empty.
    static void settle(Slot& s);
    // Tries the candidates of `len` bytes of one run, of which `readable`
    // bytes may be read. A long run comes in windows: `startsRun` and
    // `endsRun` say whether its ends are in this one, and only candidates
    // ending at or after `reportFrom` are new.
    void scanRun(const uint8_t* w, size_t len, size_t readable, bool startsRun, bool endsRun,
                 size_t reportFrom);
    // Tries a run of at most 8 bytes before `end` without a separator when it
    // none of its candidates could be an id; false leaves it to scanRun.
    bool tryShortRun(const uint8_t* end, size_t len);
    // Tries up to kMaxSpans candidates of the run `w`, whose folded bytes are
    // in folded_.
    static constexpr size_t kMaxSpans = 256;
    void trySpans(const uint8_t* w, const Span* spans, size_t count);
    // trySpans with `Long` hashing the candidates of more than 8 bytes;
    // trySpansByClmul hashes them by multiplying without carries, for the
    // processors that can.
    template <class Long>
    void trySpansWith(const uint8_t* w, const Span* spans, size_t count);
    void trySpansByClmul(const uint8_t* w, const Span* spans, size_t count);
    // False when `id` is surely none of the archive's, by the bit filter.
    bool mayBeId(SampleId id) const;
    // The slot of `id`, or kEmpty.
    uint32_t slotIndexOf(SampleId id) const;
    void record(Slot& s, const uint8_t* text, const uint8_t* folded, size_t len);
    void carry(const uint8_t* bytes, size_t n);

    size_t minRun_;
    bool limited_ = false;
    std::vector<Slot> slots_;  // one per id
    std::vector<uint64_t> filter_;
    // The ids by their low bits, for the few values that pass the filter.
    struct TableEntry {
        SampleId id;
        uint32_t slot;
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<TableEntry> table_;
    size_t tableMask_ = 0;
    // The run being tried, folded as the game hashes it, from kFoldedBefore,
    // with room to read a word before it.
    static constexpr size_t kFoldedBefore = 8;
    std::vector<uint8_t> folded_;

    // A run that reached the end of a feed, kept until it ends; one longer
    // than kMaxCarry goes on in windows that overlap by a name's length.
    static constexpr size_t kMaxCarry = 64 << 10;
    std::vector<uint8_t> carry_;
    bool carrying_ = false;
    bool carryStartsRun_ = true;
    size_t carryReportFrom_ = 0;
};

// What the counts decide for one id: no name, the most frequent, or a tie
// between names found equally often (none is chosen).
struct NameChoice {
    enum Kind { None, Chosen, Tie } kind = None;
    std::string name;
};
NameChoice chooseName(const std::vector<NameCandidate>& candidates);

}  // namespace pw
