#include "name_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "bytes.h"

namespace pw {

namespace {
// Most candidates are told from the archive's ids by this bit filter (8 KiB,
// so it stays in the nearest cache); only those that pass are looked up.
constexpr unsigned kFilterBitsLog2 = 16;
constexpr size_t filterIndex(SampleId id) { return id >> (32 - kFilterBitsLog2); }

constexpr size_t kMaxSpellings = 4;
// Paths are tried from the last this many path separators of a word.
constexpr size_t kMaxPaths = 16;

template <class T, class F>
constexpr std::array<T, 256> byteTable(F f) {
    std::array<T, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = f(static_cast<uint8_t>(b));
    return t;
}
constexpr auto kPrintable = byteTable<uint8_t>(isPrintableNameByte);
constexpr auto kSeparatorKinds = byteTable<NameSeparator>(nameSeparatorOf);
constexpr auto kFolds = byteTable<uint8_t>(foldNameByte);

// The extensions dropped from a candidate, as folded bytes read by readU32le.
constexpr uint32_t fourBytes(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 | static_cast<uint8_t>(s[0]);
}
constexpr uint32_t kDotWav = fourBytes(".wav");
constexpr uint32_t kDotCau = fourBytes(".cau");

std::string folded(std::string_view text) {
    std::string f(text);
    for (char& c : f) c = static_cast<char>(kFolds[static_cast<uint8_t>(c)]);
    return f;
}

// kFolds on the eight bytes of a word, the first lowest, when those before any
// byte of 0x80 or more are printable: A-Z lower-cased, '\\' made '/'. A carry
// leaves only a byte of 0x80 or more, and only upwards, into the bytes after
// it, so a name's bytes followed by any others fold right.
constexpr uint64_t foldWord(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    const uint64_t atLeastA = (x + kOnes * (0x80 - 'A')) & kHigh;
    const uint64_t aboveZ = (x + kOnes * (0x80 - 'Z' - 1)) & kHigh;
    x |= (atLeastA & ~aboveZ) >> 2;
    const uint64_t t = x ^ (kOnes * '\\');
    const uint64_t isBackslash = ~(((t & ~kHigh) + ~kHigh) | t) & kHigh;
    return x ^ (isBackslash >> 7) * ('\\' ^ '/');
}
// Each printable byte folds as kFolds has it, in every lane, and whatever
// byte follows it.
static_assert([] {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    for (unsigned b = kFirstNameByte; b <= kLastNameByte; ++b) {
        if (foldWord(b * kOnes) != kFolds[b] * kOnes) return false;
        for (uint64_t after = 0; after < 256; ++after)
            if ((foldWord(b | after * (kOnes << 8)) & 0xFF) != kFolds[b]) return false;
    }
    return true;
}());

// One store of eight bytes, the first lowest, for readU64le to load again.
inline void storeU64le(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (size_t k = 0; k < 8; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
    }
}

// Bit 7 of each byte of the folded word `f` that is a separator.
constexpr uint64_t separatorBytes(uint64_t f) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = kOnes * 0x80;
    // Each test works on the low seven bits of each byte, where no sum
    // carries into the next byte, and sets bit 7 of the bytes it holds for;
    // bytes of 0x80 or more are taken out at the end. Clearing bit 1 folds
    // '"' onto ' '.
    const uint64_t low = f & ~kHigh;
    auto differs = [](uint64_t y, unsigned c) { return (y ^ kOnes * c) + kOnes * 0x7F; };
    return ~(f | (differs(low & ~(kOnes * 2), ' ') & differs(low, '/') & differs(low, ':'))) &
           kHigh;
}
static_assert([] {
    for (uint64_t b = 0; b < 256; ++b)
        for (unsigned k = 0; k < 8; ++k) {
            const uint64_t lane = uint64_t{0xFF} << (8 * k);
            const uint64_t word = (0x6161616161616161u & ~lane) | uint64_t{kFolds[b]} << (8 * k);
            if (separatorBytes(word) !=
                (isNameSeparator(static_cast<uint8_t>(b)) ? lane & 0x8080808080808080u : 0))
                return false;
        }
    return true;
}());

// The CRC is linear: the register from kCrcInit after some bytes is the one
// from 0 after them xor the one from kCrcInit after as many zero bytes, and
// from 0 zero bytes change nothing. So a span is hashed from 0 in whole words
// (or one half word), the first cut short by zero bytes before it, with no step
// of any other length. kIdFromZero[n]: the register from kCrcInit after n zero
// bytes, xor kCrcInit, which turns the register from 0 after n bytes into
// their id.
constexpr std::array<uint32_t, kMaxScannedName + 1> kIdFromZero = [] {
    std::array<uint32_t, kMaxScannedName + 1> t{};
    uint32_t reg = kCrcInit;
    for (size_t n = 0; n < t.size(); reg = crcStep(reg, 0), ++n) t[n] = reg ^ kCrcInit;
    return t;
}();

// The register from 0 after the `n` (1 or more) bytes at `p`; the word after
// them is read too.
[[gnu::always_inline]] inline uint32_t crcFromZero(const uint8_t* p, size_t n) {
    const size_t first = (n - 1) % 8 + 1;  // bytes hashed in the first word
    uint32_t reg = crcWord(0, readU64le(p) << (8 * (8 - first)), 8);
    for (p += first, n -= first; n > 0; p += 8, n -= 8) reg = crcWord(reg, readU64le(p), 8);
    return reg;
}
}  // namespace

// 16 bytes at a step in the compiler's vectors (SSE2 on x86-64): with the same
// tests on the bytes of 64-bit words the scan took about 5% longer.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

uint64_t nameByteMask(const uint8_t* p) {
    constexpr uint64_t kHigh = 0x8080808080808080u;
    uint64_t m = 0;
    for (unsigned q = 0; q < 4; ++q) {
        Bytes16 v;
        std::memcpy(&v, p + 16 * q, 16);
        // The cuts lie in two ranges (' ( ) and ; < = >), the comma, and the
        // brackets, which setting bit 5 folds onto the braces.
        const Bytes16 braces = v | 0x20;
        const Bytes16 name = (v >= kFirstNameByte) & (v <= kLastNameByte) &
                             ~((v >= '\'') & (v <= ')')) & ~((v >= ';') & (v <= '>')) & (v != ',') &
                             (braces != '{') & (braces != '}');
        uint8_t bytes[16];
        std::memcpy(bytes, &name, 16);
        // Bit 7 of byte k to bit 56 + k; nothing else reaches the top byte.
        for (unsigned h = 0; h < 2; ++h)
            m |= (((readU64le(bytes + 8 * h) & kHigh) >> 7) * 0x0102040810204080u >> 56)
                 << (16 * q + 8 * h);
    }
    return m;
}

NameScanner::NameScanner(const std::vector<SampleId>& ids, size_t minRun)
    : minRun_(std::clamp<size_t>(minRun, 1, kMaxScannedName)),
      filter_((size_t{1} << kFilterBitsLog2) / 64, 0) {
    std::vector<SampleId> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    slots_.resize(sorted.size());
    size_t size = 16;
    while (size < 2 * sorted.size()) size *= 2;
    table_.assign(size, {0, kEmpty});
    tableMask_ = size - 1;
    for (size_t slot = 0; slot < sorted.size(); ++slot) {
        filter_[filterIndex(sorted[slot]) / 64] |= uint64_t{1} << (filterIndex(sorted[slot]) % 64);
        size_t h = sorted[slot] & tableMask_;
        while (table_[h].slot != kEmpty) h = (h + 1) & tableMask_;
        table_[h] = {sorted[slot], static_cast<uint32_t>(slot)};
    }
}

void NameScanner::feed(const uint8_t* bytes, size_t n) {
    size_t i = 0;
    if (carrying_) {
        while (i < n && kPrintable[bytes[i]]) ++i;
        carry(bytes, i);
        if (i == n) return;
        scanRun(carry_.data(), carry_.size(), carry_.size(), carryStartsRun_, true,
                carryReportFrom_);
        carrying_ = false;
        ++i;
    }
    // 64 bytes at a time as a bit mask, so that binary bytes, where printable
    // runs are short and many, cost no branch per byte: only the ends of runs
    // long enough are looked at.
    const size_t minRun = minRun_;
    size_t runStart = i;  // where the printable bytes before the block began
    uint64_t before = 0;  // the mask of the block before
    for (size_t base = i; base < n; base += 64) {
        uint64_t m, valid = ~uint64_t{0};
        if (n - base >= 64) {
            m = nameByteMask(bytes + base);
        } else {
            uint8_t tail[64] = {};
            std::memcpy(tail, bytes + base, n - base);
            m = nameByteMask(tail);
            valid = (uint64_t{1} << (n - base)) - 1;
        }
        const uint64_t breaks = ~m & valid;
        // The bytes that follow min(minRun, 63) printable ones; longer runs
        // are told by their length.
        uint64_t ends = breaks;
        for (size_t k = 1; k <= std::min<size_t>(minRun, 63); ++k)
            ends &= m << k | before >> (64 - k);
        for (; ends; ends &= ends - 1) {
            const auto k = static_cast<unsigned>(std::countr_zero(ends));
            const uint64_t below = breaks & ((uint64_t{1} << k) - 1);
            const size_t start =
                below ? base + 64 - static_cast<size_t>(std::countl_zero(below)) : runStart;
            const size_t len = base + k - start;
            if (len < minRun) continue;
            if (len > 8 || base + k < 8 || !tryShortRun(bytes + base + k, len))
                scanRun(bytes + start, len, n - start, true, true, 0);
        }
        if (breaks) runStart = base + 64 - static_cast<size_t>(std::countl_zero(breaks));
        before = m;
    }
    if (n > i && kPrintable[bytes[n - 1]]) {
        carry_.clear();
        carrying_ = true;
        carryStartsRun_ = true;
        carryReportFrom_ = 0;
        carry(bytes + runStart, n - runStart);
    }
}

bool NameScanner::tryShortRun(const uint8_t* end, size_t len) {
    // Most runs among binary bytes are a few bytes without a separator, whose
    // only candidate is the whole run: hashed here from one word, the bytes
    // before the run made zero (and so folded as they are, and hashed from 0
    // as nothing).
    const size_t cut = 8 * (8 - len);
    const uint64_t x = foldWord(readU64le(end - 8) >> cut << cut);
    if (separatorBytes(x) >> cut) return false;
    const auto first4 = static_cast<uint32_t>(x), last4 = static_cast<uint32_t>(x >> 32);
    // Most are four bytes or fewer, which the last four hold alone.
    if (len <= 4) return !mayBeId(crcWord(0, last4, 4) ^ kIdFromZero[len]);
    if ((last4 == kDotWav || last4 == kDotCau) &&
        mayBeId(crcWord(0, first4, 4) ^ kIdFromZero[len - 4]))
        return false;
    return !mayBeId(crcWord(0, x, 8) ^ kIdFromZero[len]);
}

void NameScanner::carry(const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const size_t take = std::min(n, kMaxCarry - carry_.size());
        carry_.insert(carry_.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
        if (carry_.size() < kMaxCarry) break;
        // Every candidate ending from here on lies within the kept bytes.
        scanRun(carry_.data(), carry_.size(), carry_.size(), carryStartsRun_, false,
                carryReportFrom_);
        constexpr size_t kKeep = kMaxScannedName + 1;
        carry_.erase(carry_.begin(), carry_.end() - kKeep);
        carryStartsRun_ = false;
        carryReportFrom_ = kKeep;
    }
}

void NameScanner::endSource() {
    if (carrying_)
        scanRun(carry_.data(), carry_.size(), carry_.size(), carryStartsRun_, true,
                carryReportFrom_);
    carrying_ = false;
    carry_.clear();
}

void NameScanner::scanRun(const uint8_t* w, size_t len, size_t readable, bool startsRun,
                          bool endsRun, size_t reportFrom) {
    if (startsRun && endsRun && len < minRun_) return;
    // Candidates are read a word at a time, up to a word past the run's end.
    if (readable < len + 8) {
        padded_.assign(w, w + len);
        padded_.resize(len + 8, 0);
        w = padded_.data();
    }
    if (folded_.size() < len + 8) folded_.resize(len + 8);
    uint8_t* f = folded_.data();

    // Where each kind of candidate began; kUnknown before the window's first
    // separator when the run began in an earlier window.
    constexpr size_t kUnknown = SIZE_MAX;
    const size_t run = startsRun ? 0 : kUnknown;
    size_t field = run, word = run;
    size_t paths[kMaxPaths];  // after each path separator of the word
    size_t pathCount = 0;
    // The candidates are listed first, then hashed in one loop. The starts of
    // one end come earliest first (run, field, word, paths), so a start equal
    // to the one before is the same candidate.
    constexpr size_t kMaxSpans = 256, kMaxPerEnd = 3 + kMaxPaths;
    Span spans[kMaxSpans];
    size_t count = 0;
    size_t end = 0, previous = kUnknown;
    auto endAt = [&](size_t e) {
        if (count > kMaxSpans - kMaxPerEnd) {
            trySpans(w, spans, count);
            count = 0;
        }
        end = e;
        previous = kUnknown;
    };
    auto add = [&](size_t s) {
        if (s == kUnknown || s == previous) return;
        previous = s;
        if (s < end && end - s <= kMaxScannedName) spans[count++] = {s, end};
    };
    // A word at a time: folded once, for every candidate to hash from, and
    // its separators found by mask.
    for (size_t base = 0; base < len; base += 8) {
        const uint64_t v = foldWord(readU64le(w + base));
        storeU64le(f + base, v);
        uint64_t seps = separatorBytes(v);
        if (len - base < 8) seps &= (uint64_t{1} << (8 * (len - base))) - 1;
        for (; seps; seps &= seps - 1) {
            const size_t i = base + static_cast<size_t>(std::countr_zero(seps)) / 8;
            const NameSeparator sep = kSeparatorKinds[w[i]];
            if (i >= reportFrom) {
                endAt(i);
                if (sep == NameSeparator::Path) {
                    add(pathCount ? paths[pathCount - 1] : word);
                } else {
                    if (sep == NameSeparator::Field) add(field);
                    add(word);
                    for (size_t p = 0; p < pathCount; ++p) add(paths[p]);
                }
            }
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
    if (endsRun && len >= reportFrom) {
        endAt(len);
        add(run);
        add(field);
        add(word);
        for (size_t k = 0; k < pathCount; ++k) add(paths[k]);
    }
    trySpans(w, spans, count);
}

void NameScanner::trySpans(const uint8_t* w, const Span* spans, size_t count) {
    const uint8_t* f = folded_.data();
    for (size_t k = 0; k < count; ++k) {
        const size_t s = spans[k].start, n = spans[k].end - s;
        // Many candidates are four bytes or fewer, hashed as one half word.
        if (n <= 4) {
            check(crcWord(0, readU32le(f + s) << (8 * (4 - n)), 4) ^ kIdFromZero[n], w + s, n);
            continue;
        }
        const uint32_t last4 = readU32le(f + s + n - 4);
        if (last4 == kDotWav || last4 == kDotCau) {
            const uint32_t reg = crcFromZero(f + s, n - 4);
            check(reg ^ kIdFromZero[n - 4], w + s, n - 4);
            check(crcWord(reg, last4, 4) ^ kIdFromZero[n], w + s, n);
        } else {
            check(crcFromZero(f + s, n) ^ kIdFromZero[n], w + s, n);
        }
    }
}

inline bool NameScanner::mayBeId(SampleId id) const {
    return (filter_[filterIndex(id) / 64] >> (filterIndex(id) % 64) & 1) != 0;
}

inline void NameScanner::check(SampleId id, const uint8_t* text, size_t len) {
    if (!mayBeId(id)) return;
    const uint32_t slot = slotIndexOf(id);
    if (slot != kEmpty) record(slots_[slot], text, len);
}

void NameScanner::record(Slot& s, const uint8_t* text, size_t len) {
    const std::string_view spelled(reinterpret_cast<const char*>(text), len);
    // Compared here byte by byte: names are short, and a library call for
    // each made the scan about 4% longer.
    for (Spelling& sp : s.spellings) {
        if (sp.text.size() != len) continue;
        size_t i = 0;
        while (i < len && sp.text[i] == spelled[i]) ++i;
        if (i == len) {
            ++sp.count;
            return;
        }
    }
    // A new spelling: its candidate is the one of the same folded text.
    const std::string key = folded(spelled);
    for (uint32_t k = 0; k < s.candidates.size(); ++k) {
        Candidate& c = s.candidates[k];
        if (c.folded != key) continue;
        if (c.spellings < kMaxSpellings) {
            s.spellings.push_back({std::string(spelled), 1, k});
            ++c.spellings;
        } else {
            ++c.unkept;
        }
        return;
    }
    if (s.candidates.size() == kMaxCandidatesPerId) {
        ++s.dropped;
        return;
    }
    s.spellings.push_back({std::string(spelled), 1, static_cast<uint32_t>(s.candidates.size())});
    s.candidates.push_back({key, 0, 1});
}

uint32_t NameScanner::slotIndexOf(SampleId id) const {
    for (size_t h = id & tableMask_;; h = (h + 1) & tableMask_)
        if (table_[h].slot == kEmpty || table_[h].id == id) return table_[h].slot;
}

const NameScanner::Slot* NameScanner::slotOf(SampleId id) const {
    const uint32_t slot = slotIndexOf(id);
    return slot == kEmpty ? nullptr : &slots_[slot];
}

std::vector<NameCandidate> NameScanner::candidates(SampleId id) const {
    std::vector<NameCandidate> out;
    const Slot* s = slotOf(id);
    if (!s) return out;
    for (uint32_t k = 0; k < s->candidates.size(); ++k) {
        // The spelling found most often, the first kept among equals.
        const Spelling* best = nullptr;
        uint64_t count = s->candidates[k].unkept;
        for (const Spelling& sp : s->spellings) {
            if (sp.candidate != k) continue;
            count += sp.count;
            if (!best || sp.count > best->count) best = &sp;
        }
        out.push_back({best->text, count});
    }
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
    if (candidates.size() > 1 && candidates[1].count == candidates[0].count)
        return {NameChoice::Tie, ""};
    return {NameChoice::Chosen, candidates[0].name};
}

}  // namespace pw
