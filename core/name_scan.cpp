/*
 * Scans streams of bytes for text that names any of a given set of ids, where an id is the CRC of
 * a name folded as names are compared. `feed` splits the bytes into runs of printable name bytes
 * and carries a run that reaches the end of a buffer into the next call. `scanRun` takes each
 * separator and each run end as the end of several candidates: the whole run, the field, the word,
 * and each path piece. `tryEnd` hashes each candidate, also without a .wav or .cau extension, and
 * `check` looks the result up through a bit filter and a hash table. `record` tallies the
 * spellings that match, and `candidates` and `chooseName` read the tallies once `endSource` has
 * been called for each source.
 */
#include "name_scan.h"

#include <algorithm>
#include <array>

namespace pw {

namespace {
// Most bytes are tested against the archive's ids through this bit filter
// (a few KiB, so it stays in cache); only those that pass are looked up.
constexpr unsigned kFilterBitsLog2 = 18;
// The filter bit of an id comes from its top 18 bits, while the table below probes from its low
// bits.
constexpr size_t filterIndex(SampleId id) { return id >> (32 - kFilterBitsLog2); }

// At most this many exact spellings are kept for each candidate; a new spelling beyond them still
// adds to the candidate's count.
constexpr size_t kMaxSpellings = 4;

enum ByteClass : uint8_t { kOther, kPlain, kSeparator };

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        const auto u = static_cast<uint8_t>(b);
        t[b] = !isPrintableNameByte(u) ? kOther : isNameSeparator(u) ? kSeparator : kPlain;
    }
    return t;
}
constexpr std::array<uint8_t, 256> kClasses = makeClasses();

constexpr std::array<uint8_t, 256> makeFolds() {
    std::array<uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = foldNameByte(static_cast<uint8_t>(b));
    return t;
}
constexpr std::array<uint8_t, 256> kFolds = makeFolds();

// The first character goes in the high byte, the order in which `tryEnd` shifts the last four
// folded bytes into `last4`.
constexpr uint32_t fourBytes(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

// Eight bytes at a time: the register after each of eight zero bytes, so one
// step folds a whole 64-bit word in (the usual slicing of a reflected CRC).
constexpr std::array<std::array<uint32_t, 256>, 8> makeSlices() {
    std::array<std::array<uint32_t, 256>, 8> t{};
    // Slice k maps a byte to the register it leaves after k more zero bytes, and slice 0 is the
    // one-byte table.
    t[0] = kCrcTable;
    for (size_t k = 1; k < 8; ++k)
        for (size_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] >> 8) ^ kCrcTable[t[k - 1][b] & 0xFF];
    return t;
}
constexpr std::array<std::array<uint32_t, 256>, 8> kSlices = makeSlices();

// The name fold on eight printable bytes (none above 0x7F) at once: A-Z
// lower-cased, '\\' made '/'.
uint64_t foldWord(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    // Adding 0x3F to each byte sets its high bit exactly when the byte is 'A' or above, and adding
    // 0x25 sets it when the byte is above 'Z'. Bytes of 0x7F or less never carry into their
    // neighbours. For 'B' (0x42) the sums are 0x81 and 0x67, so only the first mask has the bit,
    // and 0x80 >> 2 adds 0x20 to give 'b'.
    const uint64_t atLeastA = (x + kOnes * (0x80 - 'A')) & kHigh;
    const uint64_t aboveZ = (x + kOnes * (0x80 - 'Z' - 1)) & kHigh;
    x |= (atLeastA & ~aboveZ) >> 2;
    const uint64_t t = x ^ (kOnes * '\\');
    // Only a byte that was '\\' is zero in `t`, and for it neither the low-seven-bit sum nor `t`
    // sets the high bit. The result is 0x80 there, which becomes 0x01 after the shift and then
    // flips '\\' into '/'.
    const uint64_t isBackslash = ~(((t & ~kHigh) + ~kHigh) | t) & kHigh;
    return x ^ (isBackslash >> 7) * ('\\' ^ '/');
}

// The register after the folded bytes of `p`.
uint32_t foldedCrc(uint32_t reg, const uint8_t* p, size_t n) {
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t x = 0;
        // A little-endian load puts the first byte in the low byte, which a reflected CRC takes
        // first. That byte then lies under seven more bytes, so it goes through slice 7.
        for (size_t k = 0; k < 8; ++k) x |= uint64_t{p[k]} << (8 * k);
        x = foldWord(x) ^ reg;
        reg = kSlices[7][x & 0xFF] ^ kSlices[6][(x >> 8) & 0xFF] ^ kSlices[5][(x >> 16) & 0xFF] ^
              kSlices[4][(x >> 24) & 0xFF] ^ kSlices[3][(x >> 32) & 0xFF] ^
              kSlices[2][(x >> 40) & 0xFF] ^ kSlices[1][(x >> 48) & 0xFF] ^ kSlices[0][x >> 56];
    }
    // The last 0 to 7 bytes go one at a time through the byte fold table.
    for (; n > 0; ++p, --n) reg = crcStep(reg, kFolds[*p]);
    return reg;
}

// The extensions dropped from a candidate, as folded bytes.
constexpr uint32_t kDotWav = fourBytes(".wav");
constexpr uint32_t kDotCau = fourBytes(".cau");

// Folds byte by byte in the same way, so the key matches the comparison in `record`.
std::string folded(std::string_view text) {
    std::string f(text);
    for (char& c : f) c = static_cast<char>(kFolds[static_cast<uint8_t>(c)]);
    return f;
}
}  // namespace

NameScanner::NameScanner(const std::vector<SampleId>& ids, size_t minRun)
    : minRun_(std::clamp<size_t>(minRun, 1, kMaxScannedName)),
      ids_(ids),
      filter_((size_t{1} << kFilterBitsLog2) / 64, 0) {
    // Sorting and removing duplicates lets `slotOf` binary-search, and it gives each id one entry
    // in `slots_` at the same index.
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    slots_.resize(ids_.size());
    // The table gets a power of two of at least 16 cells and at least twice the ids, for example
    // 256 for 100 ids. It is then at most half full, so every probe in `check` reaches an empty
    // cell.
    size_t size = 16;
    while (size < 2 * ids_.size()) size *= 2;
    table_.assign(size, {0, kEmpty});
    tableMask_ = size - 1;
    for (size_t slot = 0; slot < ids_.size(); ++slot) {
        const SampleId id = ids_[slot];
        filter_[filterIndex(id) / 64] |= uint64_t{1} << (filterIndex(id) % 64);
        size_t h = id & tableMask_;
        while (table_[h].slot != kEmpty) h = (h + 1) & tableMask_;
        table_[h] = {id, slot};
    }
}

void NameScanner::feed(const uint8_t* bytes, size_t n) {
    size_t i = 0;
    if (carrying_) {
        while (i < n && kClasses[bytes[i]] != kOther) ++i;
        carry(bytes, i);
        // The whole buffer extends the run, so the run is still open.
        if (i == n) return;
        // `bytes[i]` is not printable, so the carried run ends here, and `++i` steps past that
        // byte.
        scanRun(carry_.data(), carry_.size(), carryStartsRun_, true, carryReportFrom_);
        carrying_ = false;
        ++i;
    }
    // Without a branch per byte: on binary data the kind of byte changes too
    // often for any guess to hold. `len` counts the printable bytes before i.
    size_t len = 0;
    for (; i < n; ++i) {
        const size_t printable = kClasses[bytes[i]] != kOther;
        // At a byte that is not printable, `len` is the length of the run just before it. For
        // "a.wav" followed by a zero byte at i = 5, the run is bytes 0 to 4. Runs shorter than
        // `minRun_` are never scanned.
        if (!printable & (len >= minRun_)) scanRun(bytes + i - len, len, true, true, 0);
        // A byte that is not printable resets `len` to zero, and a printable byte adds one.
        len = (len + 1) * printable;
    }
    // A run that reaches the end of the buffer may go on in the next call, so it is kept rather
    // than scanned.
    if (len > 0) {
        carry_.clear();
        carrying_ = true;
        carryStartsRun_ = true;
        carryReportFrom_ = 0;
        carry(bytes + n - len, len);
    }
}

void NameScanner::carry(const uint8_t* bytes, size_t n) {
    while (n > 0) {
        // The window never exceeds `kMaxCarry` bytes, and a full window is scanned before more
        // bytes are added.
        const size_t take = std::min(n, kMaxCarry - carry_.size());
        carry_.insert(carry_.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
        if (carry_.size() < kMaxCarry) break;
        // Every candidate ending from here on lies within the kept bytes.
        scanRun(carry_.data(), carry_.size(), carryStartsRun_, false, carryReportFrom_);
        // A candidate of `kMaxScannedName` bytes that ends at index `kKeep` starts at 1. The
        // separator before it, at 0, therefore stays in the window, so that start is still found.
        constexpr size_t kKeep = kMaxScannedName + 1;
        carry_.erase(carry_.begin(), carry_.end() - kKeep);
        carryStartsRun_ = false;
        // Separators below `kKeep` were already reported from this window, so only later ones end
        // candidates in the next.
        carryReportFrom_ = kKeep;
    }
}

// Runs never span two sources: whatever is still carried is scanned here as a finished run.
void NameScanner::endSource() {
    if (carrying_) scanRun(carry_.data(), carry_.size(), carryStartsRun_, true, carryReportFrom_);
    carrying_ = false;
    carry_.clear();
}

void NameScanner::scanRun(const uint8_t* w, size_t len, bool startsRun, bool endsRun,
                          size_t reportFrom) {
    // A run shorter than `minRun_` is skipped only when it lies whole in this window. A carried
    // window that ends short, such as "ab" at the end of a source with `minRun_` 3, stops here.
    if (startsRun && endsRun && len < minRun_) return;
    // Where each kind of candidate began; kUnknown before the window's first
    // separator when the run began in an earlier window.
    constexpr size_t kUnknown = SIZE_MAX;
    // In a window that continues a run, no start of a run, field or word is known until its first
    // separator.
    const size_t run = startsRun ? 0 : kUnknown;
    size_t field = run, word = run;
    // A word keeps the starts after its last 16 path separators, and the oldest is dropped first.
    constexpr size_t kMaxPaths = 16;
    size_t paths[kMaxPaths];  // after each path separator of the word
    size_t pathCount = 0;
    // Starts in order, earliest first: run, field, word, paths (the last is the piece).
    size_t starts[3 + kMaxPaths];
    auto collect = [&](bool runEnds, bool fieldEnds, bool wordEnds) {
        size_t count = 0;
        auto add = [&](size_t s) {
            // Unknown starts are skipped, and so is a start equal to the one before. At the
            // beginning of a run, where run, field and word all start at 0, that candidate is
            // tried once.
            if (s != kUnknown && (count == 0 || starts[count - 1] != s)) starts[count++] = s;
        };
        if (runEnds) add(run);
        if (fieldEnds) add(field);
        if (wordEnds) {
            add(word);
            for (size_t k = 0; k < pathCount; ++k) add(paths[k]);
        } else {
            // A separator that ends neither a field nor a word ends only the latest piece: the
            // text after the last path separator, or else the word.
            add(pathCount ? paths[pathCount - 1] : word);
        }
        return count;
    };
    // The separators of each block are listed first, again without a branch per byte.
    constexpr size_t kBlock = 256;
    uint32_t seps[kBlock];
    for (size_t base = 0; base < len; base += kBlock) {
        const size_t stop = std::min(len, base + kBlock);
        size_t found = 0;
        // The index is always written, but `found` moves on only for a separator, so the next
        // write overwrites any other byte.
        for (size_t i = base; i < stop; ++i) {
            seps[found] = static_cast<uint32_t>(i);
            found += kClasses[w[i]] == kSeparator;
        }
        for (size_t k = 0; k < found; ++k) {
            const size_t i = seps[k];
            const NameSeparator sep = nameSeparatorOf(w[i]);
            // Separators below `reportFrom` ended their candidates in the window before.
            if (i >= reportFrom) {
                const bool fieldEnds = sep == NameSeparator::Field;
                const size_t count =
                    collect(false, fieldEnds, fieldEnds || sep == NameSeparator::Space);
                tryEnd(w, i, starts, count);
            }
            // The state is updated after the candidates have been tried, so those candidates end
            // at this separator and do not start after it.
            if (sep == NameSeparator::Path) {
                if (pathCount == kMaxPaths) {
                    std::move(paths + 1, paths + pathCount, paths);
                    --pathCount;
                }
                paths[pathCount++] = i + 1;
            } else {
                word = i + 1;
                pathCount = 0;
                if (sep == NameSeparator::Field) field = i + 1;
            }
        }
    }
    // At the end of the run every kind of candidate ends, the whole run included.
    if (endsRun && len >= reportFrom) tryEnd(w, len, starts, collect(true, true, true));
}

void NameScanner::tryEnd(const uint8_t* w, size_t end, const size_t* starts, size_t count) {
    uint32_t last4 = 0;
    if (end >= 4)
        for (size_t i = end - 4; i < end; ++i) last4 = last4 << 8 | kFolds[w[i]];
    // With fewer than four bytes, `last4` stays 0 and never matches an extension.
    const bool dropExtension = last4 == kDotWav || last4 == kDotCau;
    for (size_t k = 0; k < count; ++k) {
        const size_t s = starts[k];
        // Empty candidates are skipped, and so are candidates longer than `kMaxScannedName`.
        if (s >= end || end - s > kMaxScannedName) continue;
        uint32_t reg = kCrcInit;
        size_t at = s;
        // The stem must be at least one byte long. For "Wind.WAV" from 0 to 8, "Wind" is checked
        // first and the same register then goes on over ".WAV" to check the whole name.
        if (dropExtension && s + 4 < end) {
            reg = foldedCrc(reg, w + s, end - 4 - s);
            check(reg, w + s, end - 4 - s);
            at = end - 4;
        }
        reg = foldedCrc(reg, w + at, end - at);
        check(reg, w + s, end - s);
    }
}

void NameScanner::check(uint32_t reg, const uint8_t* text, size_t len) {
    // XORing with `kCrcInit` gives the finished CRC, which is then compared with the ids.
    const SampleId id = reg ^ kCrcInit;
    if (!(filter_[filterIndex(id) / 64] >> (filterIndex(id) % 64) & 1)) return;
    // Linear probing stops at the first empty cell; the table is at most half full, so one is
    // always reached.
    for (size_t h = id & tableMask_;; h = (h + 1) & tableMask_) {
        if (table_[h].slot == kEmpty) return;
        if (table_[h].id == id) return record(table_[h].slot, text, len);
    }
}

void NameScanner::record(size_t slot, const uint8_t* text, size_t len) {
    Slot& s = slots_[slot];
    const std::string_view spelled(reinterpret_cast<const char*>(text), len);
    // The kept key is compared with the text as it folds, without building a string.
    auto sameName = [&](const std::string& key) {
        if (key.size() != len) return false;
        for (size_t i = 0; i < len; ++i)
            if (static_cast<uint8_t>(key[i]) != kFolds[text[i]]) return false;
        return true;
    };
    for (Candidate& c : s.candidates) {
        if (!sameName(c.folded)) continue;
        ++c.count;
        for (Spelling& sp : c.spellings)
            if (sp.text == spelled) {
                ++sp.count;
                return;
            }
        // A spelling beyond `kMaxSpellings` counts toward its candidate but is not kept.
        if (c.spellings.size() < kMaxSpellings) c.spellings.push_back({std::string(spelled), 1});
        return;
    }
    // Once the id has `kMaxCandidatesPerId` candidates, a new name only adds to `dropped`.
    if (s.candidates.size() == kMaxCandidatesPerId) {
        ++s.dropped;
        return;
    }
    Candidate c;
    c.folded = folded(spelled);
    c.spellings.push_back({std::string(spelled), 1});
    c.count = 1;
    s.candidates.push_back(std::move(c));
}

const NameScanner::Slot* NameScanner::slotOf(SampleId id) const {
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (it == ids_.end() || *it != id) return nullptr;
    return &slots_[static_cast<size_t>(it - ids_.begin())];
}

std::vector<NameCandidate> NameScanner::candidates(SampleId id) const {
    std::vector<NameCandidate> out;
    const Slot* s = slotOf(id);
    if (!s) return out;
    for (const Candidate& c : s->candidates) {
        // Each candidate shows its most frequent spelling, and on equal counts the one kept first.
        const Spelling* best = &c.spellings.front();
        for (const Spelling& sp : c.spellings)
            if (sp.count > best->count) best = &sp;
        out.push_back({best->text, c.count});
    }
    // A stable sort keeps candidates with equal counts in the order they were first found.
    // `chooseName` relies on this descending order.
    std::stable_sort(out.begin(), out.end(), [](const NameCandidate& a, const NameCandidate& b) {
        return a.count > b.count;
    });
    return out;
}

uint64_t NameScanner::droppedCandidates(SampleId id) const {
    const Slot* s = slotOf(id);
    return s ? s->dropped : 0;
}

NameChoice chooseName(const std::vector<NameCandidate>& candidates) {
    if (candidates.empty()) return {};
    // If the two top counts are equal, for example 5, 5 and 2, no name is chosen. Counts of 5 and
    // 4 choose the first.
    if (candidates.size() > 1 && candidates[1].count == candidates[0].count)
        return {NameChoice::Tie, ""};
    return {NameChoice::Chosen, candidates[0].name};
}

}  // namespace pw
