#include "name_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bytes.h"
#include "span_crc.h"

namespace pw {

namespace {
// Most candidates are tested against the archive's ids through this bit filter
// (8 KiB, so it stays in cache); only those that pass are looked up.
constexpr unsigned kFilterBitsLog2 = 16;
constexpr size_t filterIndex(SampleId id) { return id >> (32 - kFilterBitsLog2); }

constexpr size_t kMaxSpellings = 4;
constexpr uint32_t kNoSpelling = UINT32_MAX;

constexpr std::array<uint8_t, 256> makeFolds() {
    std::array<uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = foldNameByte(static_cast<uint8_t>(b));
    return t;
}
constexpr std::array<uint8_t, 256> kFolds = makeFolds();

// kCrcAfterZeros[n]: the register from kCrcInit after n zero bytes.
constexpr std::array<uint32_t, kMaxScannedName + 1> kCrcAfterZeros = [] {
    std::array<uint32_t, kMaxScannedName + 1> t{};
    t[0] = kCrcInit;
    for (size_t n = 1; n < t.size(); ++n) t[n] = crcStep(t[n - 1], 0);
    return t;
}();

// The extensions dropped from a candidate, as folded bytes read by readU32le.
constexpr uint32_t fourBytes(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 | static_cast<uint8_t>(s[0]);
}
constexpr uint32_t kDotWav = fourBytes(".wav");
constexpr uint32_t kDotCau = fourBytes(".cau");

#if defined(__SSE2__)
// kFolds for 16 bytes at once: A-Z lower-cased and '\\' made '/'.
inline __m128i foldNameBytes(__m128i v) {
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
    v = _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    const __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    return _mm_xor_si128(v, _mm_and_si128(slash, _mm_set1_epi8('\\' ^ '/')));
}
#endif

// Bit k set when byte k of the 64 at `p` is printable.
inline uint64_t printableMask(const uint8_t* p) {
#if defined(__SSE2__)
    // Moved so that the printable bytes are the lowest signed values: one compare.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - kFirstNameByte));
    const __m128i limit =
        _mm_set1_epi8(static_cast<char>(kLastNameByte - kFirstNameByte + 1 - 0x80));
    uint64_t m = 0;
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i v =
            _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), shift);
        m |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmplt_epi8(v, limit)))}
             << (16 * k);
    }
    return m;
#else
    uint64_t m = 0;
    for (unsigned k = 0; k < 64; ++k) m |= uint64_t{isPrintableNameByte(p[k])} << k;
    return m;
#endif
}

// The separator bytes, listed from nameSeparatorOf.
constexpr size_t kSeparatorCount = [] {
    size_t n = 0;
    for (unsigned b = 0; b < 256; ++b) n += isNameSeparator(static_cast<uint8_t>(b));
    return n;
}();
constexpr std::array<uint8_t, kSeparatorCount> kSeparatorBytes = [] {
    std::array<uint8_t, kSeparatorCount> t{};
    size_t n = 0;
    for (unsigned b = 0; b < 256; ++b)
        if (isNameSeparator(static_cast<uint8_t>(b))) t[n++] = static_cast<uint8_t>(b);
    return t;
}();
constexpr std::array<NameSeparator, 256> kSeparatorKinds = [] {
    std::array<NameSeparator, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = nameSeparatorOf(static_cast<uint8_t>(b));
    return t;
}();
constexpr std::array<bool, 256> kSeparators = [] {
    std::array<bool, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = isNameSeparator(static_cast<uint8_t>(b));
    return t;
}();

#if defined(__SSE2__)
template <size_t... I>
__m128i separatorsIn(__m128i v, std::index_sequence<I...>) {
    __m128i any = _mm_setzero_si128();
    ((any = _mm_or_si128(any,
                         _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSeparatorBytes[I]))))),
     ...);
    return any;
}
#endif

// Bit k set when byte k of the 64 at `p` is a separator.
inline uint64_t separatorMask(const uint8_t* p) {
#if defined(__SSE2__)
    uint64_t m = 0;
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i any = separatorsIn(v, std::make_index_sequence<kSeparatorCount>());
        m |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(any))} << (16 * k);
    }
    return m;
#else
    uint64_t m = 0;
    for (unsigned k = 0; k < 64; ++k) m |= uint64_t{kSeparators[p[k]]} << k;
    return m;
#endif
}

std::string folded(std::string_view text) {
    std::string f(text);
    for (char& c : f) c = static_cast<char>(kFolds[static_cast<uint8_t>(c)]);
    return f;
}
}  // namespace

NameScanner::NameScanner(const std::vector<SampleId>& ids, size_t minRun)
    : minRun_(std::clamp<size_t>(minRun, 1, kMaxScannedName)),
      filter_((size_t{1} << kFilterBitsLog2) / 64, 0) {
    // Slots in the order of the sorted ids, so that scanners built with the
    // same ids have the same slots and can be appended.
    std::vector<SampleId> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    slots_.resize(sorted.size());
    size_t size = 16;
    while (size < 2 * sorted.size()) size *= 2;
    table_.assign(size, {0, kEmpty});
    tableMask_ = size - 1;
    for (size_t slot = 0; slot < sorted.size(); ++slot) {
        const SampleId id = sorted[slot];
        filter_[filterIndex(id) / 64] |= uint64_t{1} << (filterIndex(id) % 64);
        size_t h = id & tableMask_;
        while (table_[h].slot != kEmpty) h = (h + 1) & tableMask_;
        table_[h] = {id, static_cast<uint32_t>(slot)};
    }
}

inline bool NameScanner::mayBeId(SampleId id) const {
    return (filter_[filterIndex(id) / 64] >> (filterIndex(id) % 64) & 1) != 0;
}

inline uint32_t NameScanner::slotIndexOf(SampleId id) const {
    for (size_t h = id & tableMask_;; h = (h + 1) & tableMask_)
        if (table_[h].slot == kEmpty || table_[h].id == id) return table_[h].slot;
}

void NameScanner::feed(const uint8_t* bytes, size_t n) {
    size_t i = 0;
    if (carrying_) {
        while (i < n && isPrintableNameByte(bytes[i])) ++i;
        carry(bytes, i);
        if (i == n) return;
        scanRun(carry_.data(), carry_.size(), carry_.size(), carryStartsRun_, true,
                carryReportFrom_);
        carrying_ = false;
        ++i;
    }
    // 64 bytes at a time as a bit mask, so binary data, where printable runs
    // are short and many, costs no branch per byte. A run ends at a
    // non-printable byte after a printable one; the mask `enough` keeps only
    // the ends with minRun_ printable bytes before them.
    size_t runStart = i;  // where the printable bytes before the block began
    uint64_t before = 0;  // bit 0: the byte before the block is printable
    uint64_t levels[8] = {};
    for (size_t base = i; base < n; base += 64) {
        uint64_t m, valid = ~uint64_t{0};
        if (n - base >= 64) {
            m = printableMask(bytes + base);
        } else {
            uint8_t tail[64] = {};
            std::memcpy(tail, bytes + base, n - base);
            m = printableMask(tail);
            valid = (uint64_t{1} << (n - base)) - 1;
        }
        const uint64_t breaks = ~m & valid;
        uint64_t ends = breaks & (m << 1 | before);
        if (minRun_ <= 64) {
            // Bit k: the minRun_ bytes before k are printable, by doubling
            // spans; levels[] holds each span of the block before.
            uint64_t enough = m << 1 | before;
            size_t have = 1, level = 0;
            while (have < minRun_) {
                const size_t step = std::min(have, minRun_ - have);
                const uint64_t earlier = enough << step | levels[level] >> (64 - step);
                levels[level++] = enough;
                enough &= earlier;
                have += step;
            }
            ends &= enough;
        }
        for (; ends; ends &= ends - 1) {
            const auto k = static_cast<unsigned>(std::countr_zero(ends));
            const uint64_t below = breaks & ((uint64_t{1} << k) - 1);
            const size_t start =
                below ? base + 64 - static_cast<size_t>(std::countl_zero(below)) : runStart;
            const size_t len = base + k - start;
            if (len < minRun_) continue;
            if (len > 8 || base + k < 8 || !tryShortRun(bytes + base + k, len))
                scanRun(bytes + start, len, n - start, true, true, 0);
        }
        if (breaks) runStart = base + 64 - static_cast<size_t>(std::countl_zero(breaks));
        before = m >> 63;
    }
    if (n > i && isPrintableNameByte(bytes[n - 1])) {
        carry_.clear();
        carrying_ = true;
        carryStartsRun_ = true;
        carryReportFrom_ = 0;
        carry(bytes + runStart, n - runStart);
    }
}

bool NameScanner::tryShortRun(const uint8_t* end, size_t len) {
    // Most runs among binary data are a few bytes without a separator: their
    // only candidate is the whole run, folded here in a register (placed last
    // in the word, as crcFromZero places it).
    const size_t cut = 8 - len;
#if defined(__SSE2__)
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 8));
    const auto seps = static_cast<unsigned>(
        _mm_movemask_epi8(separatorsIn(v, std::make_index_sequence<kSeparatorCount>())));
    if (seps >> cut) return false;
    const uint64_t x =
        static_cast<uint64_t>(_mm_cvtsi128_si64(foldNameBytes(v))) >> (8 * cut) << (8 * cut);
#else
    uint64_t x = 0;
    bool separator = false;
    for (size_t k = 1; k <= len; ++k) {
        x = x << 8 | kFolds[end[-static_cast<ptrdiff_t>(k)]];
        separator |= kSeparators[end[-static_cast<ptrdiff_t>(k)]];
    }
    if (separator) return false;
    x <<= 8 * cut;
#endif
    const auto last4 = static_cast<uint32_t>(x >> 32);
    if (len > 4 && (last4 == kDotWav || last4 == kDotCau) &&
        mayBeId(crcWord(0, x << 32, 8) ^ kCrcAfterZeros[len - 4] ^ kCrcInit))
        return false;
    return !mayBeId(crcWord(0, x, 8) ^ kCrcAfterZeros[len] ^ kCrcInit);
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
    if (folded_.size() < kFoldedBefore + len + 16) folded_.resize(kFoldedBefore + len + 16);
    uint8_t* f = folded_.data() + kFoldedBefore;
    size_t i = 0;
#if defined(__SSE2__)
    // 16 at a time while 16 can be read, past the run's end if need be.
    for (; i < len && i + 16 <= readable; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f + i),
                         foldNameBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i))));
#endif
    for (; i + 4 <= len; i += 4) {
        f[i] = kFolds[w[i]];
        f[i + 1] = kFolds[w[i + 1]];
        f[i + 2] = kFolds[w[i + 2]];
        f[i + 3] = kFolds[w[i + 3]];
    }
    for (; i < len; ++i) f[i] = kFolds[w[i]];
    // Separators are found in `w`, never in the folded bytes just stored,
    // which the processor could not yet hand on to a wide load. A last block
    // of 64 that cannot be read whole is listed byte by byte.
    const size_t wholeBlocks = (len + 63) / 64 * 64 <= readable ? len : len / 64 * 64;
    uint64_t tailSeps = 0;
    for (size_t k = wholeBlocks; k < len; ++k)
        tailSeps |= uint64_t{kSeparators[w[k]]} << (k - wholeBlocks);

    // Where each kind of candidate began; kUnknown before the window's first
    // separator when the run began in an earlier window.
    constexpr size_t kUnknown = SIZE_MAX;
    const size_t run = startsRun ? 0 : kUnknown;
    size_t field = run, word = run;
    constexpr size_t kMaxPaths = 16;
    size_t paths[kMaxPaths];  // after each path separator of the word
    size_t pathCount = 0;
    // The candidates are listed first and then hashed in one tight loop.
    constexpr size_t kMaxPerEnd = 3 + kMaxPaths;
    Span spans[kMaxSpans];
    size_t count = 0;
    // The starts of one end come earliest first (run, field, word, paths), so
    // a start equal to the one before is the same candidate.
    size_t end = 0, previous = kUnknown;
    auto add = [&](size_t s) {
        if (s == kUnknown || s == previous) return;
        previous = s;
        if (s < end && end - s <= kMaxScannedName) spans[count++] = {s, end};
    };
    auto endAt = [&](size_t e) {
        if (count > kMaxSpans - kMaxPerEnd) {
            trySpans(w, spans, count);
            count = 0;
        }
        end = e;
        previous = kUnknown;
    };

    for (size_t base = 0; base < len; base += 64) {
        uint64_t seps = base < wholeBlocks ? separatorMask(w + base) : tailSeps;
        if (len - base < 64) seps &= (uint64_t{1} << (len - base)) - 1;
        for (; seps; seps &= seps - 1) {
            const size_t i = base + static_cast<size_t>(std::countr_zero(seps));
            const NameSeparator sep = kSeparatorKinds[w[i]];
            if (i >= reportFrom) {
                endAt(i);
                if (sep == NameSeparator::Path) {
                    add(pathCount ? paths[pathCount - 1] : word);
                } else {
                    if (sep == NameSeparator::Field) add(field);
                    add(word);
                    for (size_t k = 0; k < pathCount; ++k) add(paths[k]);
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

// The register from 0 after the `n` bytes before `end`, which may be read up
// to 7 bytes before their start; `Long` hashes those of more than 8.
template <class Long>
[[gnu::always_inline]] inline uint32_t crcSpan(const uint8_t* end, size_t n) {
    if (n > 8) return Long::crc(end, n);
    if (n > 4) return crcFromZero(end, n);
    // From 0, the zero bytes before a short span change nothing.
    const size_t cut = 4 - n;
    return crcWord(0, readU32le(end - 4) >> (8 * cut) << (8 * cut), 4);
}
struct LongByTable {
    static uint32_t crc(const uint8_t* end, size_t n) { return crcFromZero(end, n); }
};
static_assert(kMaxScannedName <= kMaxHashedSpan);

template <class Long>
[[gnu::always_inline]] inline void NameScanner::trySpansWith(const uint8_t* w, const Span* spans,
                                                             size_t count) {
    const uint8_t* f = folded_.data() + kFoldedBefore;
    // The names found are recorded after the rest are hashed, in the same
    // order, so that fetching their slots overlaps that work.
    struct Found {
        uint32_t slot;
        size_t at, len;
    };
    Found found[2 * kMaxSpans];
    size_t finds = 0;
    auto test = [&](uint32_t reg, size_t at, size_t len) {
        const SampleId id = reg ^ kCrcInit;
        if (mayBeId(id)) {
            const uint32_t slot = slotIndexOf(id);
            if (slot == kEmpty) return;
            __builtin_prefetch(&slots_[slot]);
            found[finds++] = {slot, at, len};
        }
    };
    for (size_t k = 0; k < count; ++k) {
        const size_t s = spans[k].start, n = spans[k].end - s;
        const uint32_t last4 = n > 4 ? readU32le(f + s + n - 4) : 0;
        if (last4 == kDotWav || last4 == kDotCau) {
            const uint32_t reg = crcSpan<Long>(f + s + n - 4, n - 4);
            test(reg ^ kCrcAfterZeros[n - 4], s, n - 4);
            test(crcWord(reg, last4, 4) ^ kCrcAfterZeros[n], s, n);
        } else {
            test(crcSpan<Long>(f + s + n, n) ^ kCrcAfterZeros[n], s, n);
        }
    }
    for (size_t k = 0; k < finds; ++k)
        record(slots_[found[k].slot], w + found[k].at, f + found[k].at, found[k].len);
}

void NameScanner::trySpans(const uint8_t* w, const Span* spans, size_t count) {
#if defined(PW_SPAN_CRC_CLMUL)
    if (kSpanCrcByClmul) return trySpansByClmul(w, spans, count);
#endif
    trySpansWith<LongByTable>(w, spans, count);
}

#if defined(PW_SPAN_CRC_CLMUL)
struct LongByClmul {
    PW_SPAN_CRC_CLMUL static uint32_t crc(const uint8_t* end, size_t n) {
        return crcFromZeroByClmul(end, n);
    }
};
PW_SPAN_CRC_CLMUL void NameScanner::trySpansByClmul(const uint8_t* w, const Span* spans,
                                                    size_t count) {
    trySpansWith<LongByClmul>(w, spans, count);
}
#endif

void NameScanner::record(Slot& s, const uint8_t* text, const uint8_t* fold, size_t len) {
    auto same = [&](const Cached& c) {
        if (c.length != len) return false;
        for (size_t i = 0; i < len; ++i)
            if (static_cast<uint8_t>(c.text[i]) != text[i]) return false;
        return true;
    };
    for (Cached& c : s.cached)
        if (same(c)) {
            ++c.repeats;
            return;
        }
    // Counted now; cached in place of the older entry once that one's finds
    // are added to the counts.
    auto counted = [&](size_t candidate, uint32_t spelling) {
        if (len > kCachedSpelling) return;
        Cached& c = s.cached[s.victim];
        s.victim ^= 1;
        countCached(s, c);
        c.candidate = static_cast<uint32_t>(candidate);
        c.spelling = spelling;
        c.length = static_cast<uint8_t>(len);
        std::memcpy(c.text, text, len);
    };
    const std::string_view spelled(reinterpret_cast<const char*>(text), len);
    for (size_t ci = 0; ci < s.candidates.size(); ++ci) {
        Candidate& c = s.candidates[ci];
        if (c.folded.size() != len || std::memcmp(c.folded.data(), fold, len) != 0) continue;
        ++c.count;
        for (size_t k = 0; k < c.spellings.size(); ++k)
            if (c.spellings[k].text == spelled) {
                ++c.spellings[k].count;
                return counted(ci, static_cast<uint32_t>(k));
            }
        if (c.spellings.size() < kMaxSpellings) {
            c.spellings.push_back({std::string(spelled), 1});
            return counted(ci, static_cast<uint32_t>(c.spellings.size() - 1));
        }
        limited_ = true;
        return counted(ci, kNoSpelling);
    }
    if (s.candidates.size() == kMaxCandidatesPerId) {
        ++s.dropped;
        limited_ = true;
        return;
    }
    Candidate c;
    c.folded = folded(spelled);
    c.spellings.push_back({std::string(spelled), 1});
    c.count = 1;
    s.candidates.push_back(std::move(c));
    counted(s.candidates.size() - 1, 0);
}

void NameScanner::countCached(Slot& s, Cached& c) {
    if (c.repeats) {
        Candidate& found = s.candidates[c.candidate];
        found.count += c.repeats;
        if (c.spelling != kNoSpelling) found.spellings[c.spelling].count += c.repeats;
    }
    c.repeats = 0;
}

void NameScanner::settle(Slot& s) {
    for (Cached& c : s.cached) {
        countCached(s, c);
        c = Cached{};
    }
}

void NameScanner::append(NameScanner& later) {
    for (size_t k = 0; k < slots_.size() && k < later.slots_.size(); ++k) {
        Slot& s = slots_[k];
        Slot& l = later.slots_[k];
        settle(s);
        settle(l);
        s.dropped += l.dropped;
        for (Candidate& c : l.candidates) {
            auto same = std::find_if(s.candidates.begin(), s.candidates.end(),
                                     [&](const Candidate& d) { return d.folded == c.folded; });
            if (same == s.candidates.end()) {
                // Kept in the order first found, within the same limit.
                if (s.candidates.size() < kMaxCandidatesPerId) {
                    s.candidates.push_back(std::move(c));
                } else {
                    s.dropped += c.count;
                    limited_ = true;
                }
                continue;
            }
            same->count += c.count;
            for (Spelling& sp : c.spellings) {
                auto known = std::find_if(same->spellings.begin(), same->spellings.end(),
                                          [&](const Spelling& t) { return t.text == sp.text; });
                if (known != same->spellings.end())
                    known->count += sp.count;
                else if (same->spellings.size() < kMaxSpellings)
                    same->spellings.push_back(std::move(sp));
                else
                    limited_ = true;
            }
        }
        l.candidates.clear();
        l.dropped = 0;
    }
}

const NameScanner::Slot* NameScanner::slotOf(SampleId id) const {
    const uint32_t slot = slotIndexOf(id);
    return slot == kEmpty ? nullptr : &slots_[slot];
}

std::vector<NameCandidate> NameScanner::candidates(SampleId id) const {
    std::vector<NameCandidate> out;
    const Slot* s = slotOf(id);
    if (!s) return out;
    for (size_t ci = 0; ci < s->candidates.size(); ++ci) {
        const Candidate& c = s->candidates[ci];
        // With the finds still in the cache.
        uint64_t count = c.count;
        for (const Cached& e : s->cached)
            if (e.candidate == ci) count += e.repeats;
        auto countOf = [&](size_t k) {
            uint64_t n = c.spellings[k].count;
            for (const Cached& e : s->cached)
                if (e.candidate == ci && e.spelling == k) n += e.repeats;
            return n;
        };
        size_t best = 0;
        for (size_t k = 1; k < c.spellings.size(); ++k)
            if (countOf(k) > countOf(best)) best = k;
        out.push_back({c.spellings[best].text, count});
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
