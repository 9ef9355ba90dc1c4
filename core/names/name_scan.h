// Recovering sample names from the files that use them. The game finds a sound
// by hashing a name that its level files and scripts spell out, so each name it
// uses lies somewhere in them as a run of printable bytes, which the
// punctuation of isRunCut also ends. The scanner takes bytes in pieces of any size, tries the parts
// of each run that could be a name, and keeps only those whose id is one of the archive's: its
// memory is bounded by the archive's ids, never by the size of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "printable.h"
#include "sample_id.h"

namespace pw {

// The longest name tried (the game hashes at most this many bytes), and so the
// largest useful minimum run length.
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

constexpr uint8_t kFirstNameByte = kFirstPrintableAscii, kLastNameByte = kLastPrintableAscii;
// Punctuation that scripts put around a name (`Play(roar)`, `sound=roar`,
// `'roar'`, `roar,`) ends a run as an unprintable byte does.
constexpr bool isRunCut(uint8_t b) {
    return b == ',' || b == ';' || b == '=' || b == '(' || b == ')' || b == '[' || b == ']' ||
           b == '{' || b == '}' || b == '<' || b == '>' || b == '\'';
}
constexpr bool isPrintableNameByte(uint8_t b) { return isPrintableAscii(b) && !isRunCut(b); }
// Bit k set when byte k of the 64 at `p` is a name byte, as the scanner finds
// the runs.
uint64_t nameByteMask(const uint8_t* p);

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

    // Every name found for `id`, the most frequent first (the first found
    // among equals).
    std::vector<NameCandidate> candidates(SampleId id) const;
    // Further names found for `id` once kMaxCandidatesPerId were kept.
    uint64_t droppedCandidates(SampleId id) const;

    static constexpr size_t kMaxCandidatesPerId = 16;

private:
    // The spellings of all of an id's candidates in one list, so that the
    // common case, a spelling seen before, is one look past the slot.
    struct Spelling {
        std::string text;
        uint64_t count;
        uint32_t candidate;  // its index in Slot::candidates
    };
    struct Candidate {
        std::string folded;
        uint64_t unkept = 0;  // found in spellings past kMaxSpellings
        uint32_t spellings = 0;
    };
    struct Slot {
        std::vector<Spelling> spellings;
        std::vector<Candidate> candidates;
        uint64_t dropped = 0;
    };

    // Tries the candidates of `len` bytes of one run, of which `readable`
    // bytes may be read. A long run comes in windows: `startsRun` and
    // `endsRun` say whether its ends are in this one, and only candidates
    // ending at or after `reportFrom` are new.
    void scanRun(const uint8_t* w, size_t len, size_t readable, bool startsRun, bool endsRun,
                 size_t reportFrom);
    // A candidate: bytes [start, end) of the run being tried.
    struct Span {
        size_t start, end;
    };
    // False when the run of `len` (up to 8) bytes before `end`, of which the 8
    // bytes before `end` may be read, has a separator or might give one of
    // the ids: that run is left to scanRun.
    bool tryShortRun(const uint8_t* end, size_t len);
    // False when `id` is surely none of the archive's, by the bit filter.
    bool mayBeId(SampleId id) const;
    // Tries the candidates `spans` of the run `w`, whose folded bytes are in
    // folded_.
    void trySpans(const uint8_t* w, const Span* spans, size_t count);
    // Records `text`, whose id is `id`, when that is one of the archive's.
    void check(SampleId id, const uint8_t* text, size_t len);
    void record(Slot& s, const uint8_t* text, size_t len);
    void carry(const uint8_t* bytes, size_t n);
    // The slot of `id`, or kEmpty.
    uint32_t slotIndexOf(SampleId id) const;
    const Slot* slotOf(SampleId id) const;

    size_t minRun_;
    std::vector<Slot> slots_;  // one per id
    std::vector<uint64_t> filter_;
    // The ids by their low bits, open addressing, mostly empty so that a
    // candidate that is no id usually costs one look.
    struct TableEntry {
        SampleId id;
        uint32_t slot;
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<TableEntry> table_;
    size_t tableMask_ = 0;
    // A run whose input cannot be read a word past its end, copied; the run
    // being tried, folded as the game hashes it, with a word's room after it.
    std::vector<uint8_t> padded_, folded_;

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
