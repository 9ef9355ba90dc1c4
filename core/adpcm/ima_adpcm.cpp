// IMA ADPCM block, `channels` C (1 or 2), `blockAlign` B bytes:
//
//   offset 4c  2  channel c's first sample, signed 16-bit little-endian; it is
//                 also the predictor the channel's nibbles start from
//   offset 4c+2 1 channel c's step index, 0..88
//   offset 4c+3 1 reserved, 0
//   offset 4C     groups of 4 bytes per channel in turn (channel 0, channel 1,
//                 channel 0, ...); each group holds the channel's next 8
//                 samples as nibbles, low nibble first
//
// So a block holds 1 + (B - 4C) * 2 / C frames: 2049 for 1028 bytes mono and
// 2056 bytes stereo. A nibble is a sign bit (8) and a magnitude m (0..7); it
// moves the predictor by (step >> 3) + m's bits weighted step, step/2, step/4,
// and the step index by kIndexShift[m].
//
// The encoder measures its error with exactly that sum, as the game and the
// reference decoder compute it; decoders that compute (2m+1) * step / 8 in one
// go round differently and are not what the game plays.
#include "ima_adpcm.h"

#include <algorithm>
#include <array>
#include <memory>

#include "bytes.h"

namespace pw {

namespace {

constexpr std::array<int32_t, 89> kStep = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

static_assert(kStep.size() == kImaMaxStepIndex + 1u, "one step per index, 0 to the maximum");

constexpr std::array<int8_t, 8> kIndexShift = {-1, -1, -1, -1, 2, 4, 6, 8};

// How far magnitude m moves the predictor at each step index, bit by bit as
// the decoders compute it (not (2m+1)*step/8, which rounds differently).
constexpr auto kDelta = [] {
    std::array<std::array<int32_t, 8>, 89> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        int32_t s = kStep[i];
        for (int m = 0; m < 8; ++m)
            t[i][m] =
                (s >> 3) + ((m & 4) ? s : 0) + ((m & 2) ? s >> 1 : 0) + ((m & 1) ? s >> 2 : 0);
    }
    return t;
}();

int32_t clamp16(int32_t v) { return std::clamp<int32_t>(v, -32768, 32767); }

// The largest magnitude that moves `pred` up without passing +32767, or -1.
// The game's mono decoder clamps upward moves to +32768 and stores it as
// -32768, so a move past the top would click there; one that stays below
// decodes the same in every decoder. Downward moves clamp alike everywhere.
int maxUpMagnitude(int32_t pred, int index) {
    int m = 7;
    while (m >= 0 && pred + kDelta[index][m] > 32767) --m;
    return m;
}

// The step index each magnitude leads to from each index.
constexpr auto kNextIndex = [] {
    std::array<std::array<uint8_t, 8>, 89> t{};
    for (int i = 0; i < 89; ++i)
        for (int m = 0; m < 8; ++m)
            t[i][m] =
                static_cast<uint8_t>(std::clamp(i + kIndexShift[m], 0, int{kImaMaxStepIndex}));
    return t;
}();

int nextIndex(int index, int magnitude) { return kNextIndex[index][magnitude]; }

// The textbook quantiser: the largest magnitude whose move does not pass |d|.
int greedyMagnitude(int32_t absDiff, int32_t step) {
    const bool b4 = absDiff >= step;
    absDiff -= b4 ? step : 0;
    const bool b2 = absDiff >= step >> 1;
    absDiff -= b2 ? step >> 1 : 0;
    const bool b1 = absDiff >= step >> 2;
    return (b4 ? 4 : 0) | (b2 ? 2 : 0) | (b1 ? 1 : 0);
}

// The nibble of an upward move that would pass +32767: the largest that does
// not, or the smallest downward one when none fits.
int cappedUpNibble(int32_t pred, int index) {
    const int upMax = maxUpMagnitude(pred, index);
    return upMax < 0 ? 8 : upMax;
}

// The textbook nibble from `pred` toward `target` at `index`, kept from
// passing +32767 as every move is.
int greedyNibble(int32_t pred, int index, int32_t target) {
    const int32_t d = target - pred;
    const int m = greedyMagnitude(d < 0 ? -d : d, kStep[index]);
    if (d < 0) return 8 | m;
    return pred + kDelta[index][m] <= 32767 ? m : cappedUpNibble(pred, index);
}

int32_t applyNibble(int32_t pred, int index, int nibble) {
    const int32_t delta = kDelta[index][nibble & 7];
    return clamp16((nibble & 8) ? pred - delta : pred + delta);
}

struct Node {
    int64_t cost;  // squared error of the block so far
    int32_t pred;
    uint8_t index;
    uint8_t parent;
    uint8_t nibble;
};

// The step index above the predictor's 16 bits, so that two states' keys
// differ by their predictors' distance when they share a step index and by
// far more than any alikeSpan() when they do not.
int32_t stateKey(int32_t pred, int index) { return index * (1 << 17) + pred; }

// How close two predictors at one step index must be to decode all but alike
// from there on, so that only the better state is worth a place in the beam;
// exact matches alone would let one path fill the beam with near copies of
// itself.
int32_t alikeSpan(int index) { return kStep[index] >> 6; }

// The error of the textbook encoder over `count` samples from (pred, index).
// It only ranks states, its nibbles are never written, so it skips the
// +32767 rule.
int64_t lookAheadError(int32_t pred, int index, const int32_t* ahead, int count) {
    int64_t sum = 0;
    for (int k = 0; k < count; ++k) {
        const int32_t d = ahead[k] - pred;
        const int m = greedyMagnitude(d < 0 ? -d : d, kStep[index]);
        pred = clamp16(d < 0 ? pred - kDelta[index][m] : pred + kDelta[index][m]);
        index = kNextIndex[index][m];
        const int64_t e = ahead[k] - pred;
        sum += e * e;
    }
    return sum;
}

constexpr int kMaxBeam = 32;
constexpr size_t kNibblesPerBlock = kImaGameSamplesPerBlock - 1;

// The best states of one step by rank, no two alike, in no order. Unsorted,
// a state enters in constant time; only the worst rank must be found again.
class Beam {
public:
    explicit Beam(int width) : width_(width) {}
    void clear() { count_ = 0; }
    int size() const { return count_; }
    const Node& operator[](int i) const { return nodes_[i]; }
    int best() const {
        int b = 0;
        for (int i = 1; i < count_; ++i) b = ranks_[i] < ranks_[b] ? i : b;
        return b;
    }

    // Offers the state reached by `nibble` with error `cost`; `ahead` holds
    // the next `aheadCount` targets, which the textbook encoder follows from
    // there to rank it. The look-ahead, the dearest part, runs only for
    // states that can still enter.
    void offer(int32_t pred, int index, int64_t cost, uint8_t parent, uint8_t nibble,
               const int32_t* ahead, int aheadCount) {
        const bool full = count_ == width_;
        if (full && cost >= ranks_[worst_]) return;
        // Half the look-ahead's error: the search beats the textbook encoder
        // it follows, and full weight ranks too much on its guess.
        const int64_t rank = cost + lookAheadError(pred, index, ahead, aheadCount) / 2;
        if (full && rank >= ranks_[worst_]) return;
        // |keys_[i] - key| <= span as one unsigned comparison.
        const uint32_t low = static_cast<uint32_t>(stateKey(pred, index) - alikeSpan(index));
        const uint32_t width = 2 * static_cast<uint32_t>(alikeSpan(index));
        bool any = false;
        for (int i = 0; i < count_; ++i) any |= static_cast<uint32_t>(keys_[i]) - low <= width;
        int same = -1;
        if (any)
            while (static_cast<uint32_t>(keys_[++same]) - low > width) {
            }
        int slot;
        if (same >= 0) {
            if (rank >= ranks_[same]) return;
            slot = same;
        } else {
            slot = full ? worst_ : count_++;
        }
        nodes_[slot] = {cost, pred, static_cast<uint8_t>(index), parent, nibble};
        ranks_[slot] = rank;
        keys_[slot] = stateKey(pred, index);
        if (count_ == width_) {
            int w = 0;
            for (int i = 1; i < count_; ++i) w = ranks_[i] > ranks_[w] ? i : w;
            worst_ = w;
        }
    }

private:
    int width_;
    int count_ = 0;
    int worst_ = 0;                        // the slot of the highest rank, once full
    std::array<int64_t, kMaxBeam> ranks_;  // cost plus half the look-ahead's error
    std::array<int32_t, kMaxBeam> keys_;
    std::array<Node, kMaxBeam> nodes_;
};

struct ChannelPlan {
    uint8_t index;  // the header's step index
    int64_t cost;
    std::array<uint8_t, kNibblesPerBlock> nibbles;
};

using BeamTable = std::array<std::array<uint8_t, kMaxBeam>, kNibblesPerBlock>;

// Beam search: the `width` best distinct (predictor, step index) states
// survive each sample, each extended by the textbook nibble and its
// neighbours, and ranked by their error so far plus that of the textbook
// encoder over the next `lookAhead` samples from there, which tells a state
// that fits the coming samples from one that has merely fitted the last. With
// width 1 it is the textbook encoder, starting from `carriedIndex`; wider,
// every step index is tried for the header, since the best start depends on
// how loud the block opens. At step 0 the parents are the header's step
// indices, so parents[0] holds those.
void planBeam(const int32_t* x, int width, int lookAhead, uint8_t carriedIndex, ChannelPlan& plan,
              BeamTable& parents, BeamTable& nibbles) {
    const bool greedy = width == 1;
    std::array<Node, kImaMaxStepIndex + 1> seeds;
    int seedCount = 0;
    for (int i = 0; i <= kImaMaxStepIndex; ++i)
        if (!greedy || i == carriedIndex)
            seeds[seedCount++] = {0, x[0], static_cast<uint8_t>(i), 0, 0};
    if (greedy) lookAhead = 0;

    Beam a(width), b(width);
    Beam *cur = &a, *next = &b;
    for (size_t t = 0; t < kNibblesPerBlock; ++t) {
        const int32_t target = x[t + 1];
        const int ahead = static_cast<int>(std::min<size_t>(lookAhead, kNibblesPerBlock - 1 - t));
        next->clear();
        const int parentCount = t == 0 ? seedCount : cur->size();
        for (int p = 0; p < parentCount; ++p) {
            const Node& from = t == 0 ? seeds[p] : (*cur)[p];
            const int index = from.index;
            const int n0 = greedyNibble(from.pred, index, target);
            const int m0 = n0 & 7, sign = n0 & 8;
            // The textbook nibble, then its neighbours that keep below +32767.
            int tries[3], count = 0;
            if (!greedy) {
                const int upMax = maxUpMagnitude(from.pred, index);
                if (m0 < 7 && (sign || m0 < upMax)) tries[count++] = sign | (m0 + 1);
                if (m0 > 0) tries[count++] = sign | (m0 - 1);
                if (m0 == 0 && (!sign || upMax >= 0)) tries[count++] = sign ^ 8;
            }
            const uint8_t parent = static_cast<uint8_t>(t == 0 ? index : p);
            for (int k = -1; k < count; ++k) {
                const int nibble = k < 0 ? n0 : tries[k];
                const int32_t v = applyNibble(from.pred, index, nibble);
                const int64_t e = target - v;
                next->offer(v, nextIndex(index, nibble & 7), from.cost + e * e, parent,
                            static_cast<uint8_t>(nibble), x + t + 2, ahead);
            }
        }
        for (int i = 0; i < next->size(); ++i) {
            parents[t][i] = (*next)[i].parent;
            nibbles[t][i] = (*next)[i].nibble;
        }
        std::swap(cur, next);
    }

    // The last sample has nothing ahead, so its best rank is the least error.
    int slot = cur->best();
    plan.cost = (*cur)[slot].cost;
    for (size_t t = kNibblesPerBlock; t-- > 0;) {
        plan.nibbles[t] = nibbles[t][slot];
        slot = parents[t][slot];
    }
    plan.index = static_cast<uint8_t>(slot);
}

constexpr int kIndexCount = kImaMaxStepIndex + 1;
// Far above any block's error (2049 x 65535^2 < 2^44), yet adding a sample's
// error cannot overflow it: marks a move that does not exist.
constexpr int64_t kDead = int64_t{1} << 60;
constexpr int kPad = 8;  // dead moves below index 0, so j - 8 needs no test

// Per sample and step index: the source step index (high bits) and nibble.
using TrellisTable = std::array<std::array<uint16_t, kIndexCount>, kNibblesPerBlock>;

struct Move {
    int64_t cost;
    int32_t pred;
    uint16_t code;  // source index << 4 | nibble
};

// moves[g][kPad + i]: index i's move of group g; one dead entry above 88
// serves j + 1 at j = 88.
using MoveTable = std::array<std::array<Move, kPad + kIndexCount + 1>, 5>;

// Trellis over the step index: for every index, the cheapest path that ends
// there. Unlike the beam, it keeps large steps alive through quiet passages,
// so that a sudden attack finds a state already able to follow it. An index
// i has five useful moves (groups), one per place they lead: magnitudes 0..3
// all go to i - 1, and the nearest of them is the textbook choice capped at
// 3; 4, 5, 6 and 7 go to i + 2, 4, 6, 8, each best in the direction of the
// target. So index j is reached from j + 1 and from j - 2, 4, 6, 8, besides
// the clamped moves into 0 and 88.
void planTrellis(const int32_t* x, ChannelPlan& plan, TrellisTable& back, MoveTable& moves) {
    std::array<int32_t, kIndexCount> pred;
    std::array<int64_t, kIndexCount> cost;
    for (auto& g : moves) g.fill({kDead, 0, 0});
    pred.fill(x[0]);
    cost.fill(0);
    for (size_t t = 0; t < kNibblesPerBlock; ++t) {
        const int32_t target = x[t + 1];
        for (int i = 0; i < kIndexCount; ++i) {
            const int32_t from = pred[i];
            const int32_t d = target - from;
            bool down = d < 0;
            int m = std::min(greedyMagnitude(down ? -d : d, kStep[i]), 3);
            const int upMax = maxUpMagnitude(from, i);
            if (!down && m > upMax) {
                m = upMax < 0 ? 0 : upMax;
                down = upMax < 0;
            }
            const uint16_t code = static_cast<uint16_t>(i << 4 | (down ? 8 : 0));
            auto make = [&](int mag) -> Move {
                if (!down && mag > upMax) return {kDead, 0, 0};
                int32_t v = clamp16(down ? from - kDelta[i][mag] : from + kDelta[i][mag]);
                int64_t e = target - v;
                return {cost[i] + e * e, v, static_cast<uint16_t>(code | mag)};
            };
            moves[0][kPad + i] = make(m);
            for (int g = 1; g < 5; ++g) moves[g][kPad + i] = make(3 + g);
        }
        auto& row = back[t];
        // Selects rather than a branch: which move wins is a coin toss to
        // the branch predictor.
        auto take = [](Move& best, const Move& m) {
            const bool better = m.cost < best.cost;
            best.cost = better ? m.cost : best.cost;
            best.pred = better ? m.pred : best.pred;
            best.code = better ? m.code : best.code;
        };
        for (int j = 0; j < kIndexCount; ++j) {
            Move best = moves[0][kPad + j + 1];
            for (int g = 1; g < 5; ++g) take(best, moves[g][kPad + j - 2 * g]);
            if (j == 0) take(best, moves[0][kPad]);
            if (j == kImaMaxStepIndex)
                for (int g = 1; g < 5; ++g)
                    for (int i = kIndexCount - 2 * g; i < kIndexCount; ++i)
                        take(best, moves[g][kPad + i]);
            cost[j] = best.cost;
            pred[j] = best.pred;
            row[j] = best.code;
        }
    }

    int j = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    for (size_t t = kNibblesPerBlock; t-- > 0;) {
        plan.nibbles[t] = back[t][j] & 0xF;
        j = back[t][j] >> 4;
    }
    plan.index = static_cast<uint8_t>(j);
}

// Whether the block holds an attack: a short stretch far louder than the one
// before it. Only there does the trellis find what the beam misses, so only
// there is it worth its time.
bool hasAttack(const int32_t* x) {
    constexpr size_t kWindow = 32;
    constexpr int64_t kRise = 256;                   // 24 dB louder than the stretch before
    constexpr int64_t kFloor = kWindow * 256 * 256;  // quieter than this is no attack
    int64_t before = -1;
    for (size_t start = 0; start + kWindow <= kImaGameSamplesPerBlock; start += kWindow) {
        int64_t energy = 0;
        for (size_t k = start; k < start + kWindow; ++k) energy += int64_t{x[k]} * x[k];
        if (before >= 0 && energy > kRise * before + kFloor) return true;
        before = energy;
    }
    return false;
}

// Squared error of a block decoded from `plan`.
int64_t planCost(const int32_t* x, const ChannelPlan& plan) {
    int32_t pred = x[0];
    int index = plan.index;
    int64_t cost = 0;
    for (size_t t = 0; t < kNibblesPerBlock; ++t) {
        const int nibble = plan.nibbles[t];
        pred = applyNibble(pred, index, nibble);
        index = nextIndex(index, nibble & 7);
        const int64_t e = x[t + 1] - pred;
        cost += e * e;
    }
    return cost;
}

}  // namespace

// One block's search state, kept between blocks so that encoding allocates once.
struct ImaEncoder::Work {
    std::array<int32_t, kImaGameSamplesPerBlock> x;
    ChannelPlan beam, trellis;
    BeamTable parents, nibbles;
    TrellisTable back;
    MoveTable moves;
};

uint32_t imaSamplesPerBlock(uint32_t blockAlign, unsigned channels) {
    if (channels == 0 || blockAlign <= 4 * channels || (blockAlign - 4 * channels) % (4 * channels))
        return 0;
    return static_cast<uint32_t>(imaFramesInBlockBytes(blockAlign, channels));
}

ImaDecodeResult decodeImaBlock(const uint8_t* block, uint32_t blockAlign, unsigned channels,
                               int16_t* out, bool asGame) {
    const bool gameMono = asGame && channels == 1;
    const uint32_t frames = imaSamplesPerBlock(blockAlign, channels);
    if (frames == 0) return {false, "block size does not fit the channel count"};
    for (unsigned c = 0; c < channels; ++c) {
        const uint8_t* head = block + 4 * c;
        int32_t pred = static_cast<int16_t>(readU16le(head));
        int index = head[2];
        if (index > kImaMaxStepIndex) return {false, "step index above 88"};
        out[c] = static_cast<int16_t>(pred);
        const uint32_t groups = (frames - 1) / 8;
        for (uint32_t g = 0; g < groups; ++g) {
            const uint8_t* bytes = block + 4 * channels + (g * channels + c) * 4;
            for (int k = 0; k < 8; ++k) {
                const int nibble = (bytes[k / 2] >> (4 * (k & 1))) & 0xF;
                if (gameMono && !(nibble & 8))
                    pred = std::min<int32_t>(pred + kDelta[index][nibble & 7], 32768);
                else
                    pred = applyNibble(pred, index, nibble);
                index = nextIndex(index, nibble & 7);
                out[(1 + 8 * g + k) * channels + c] = static_cast<int16_t>(pred);
            }
        }
    }
    return {true, ""};
}

ImaEncoder::ImaEncoder(unsigned channels, ImaEncoderSettings settings)
    : channels_(std::clamp(channels, 1u, 2u)),
      settings_(settings),
      work_(std::make_unique<Work>()) {
    settings_.beamWidth = std::clamp(settings_.beamWidth, 1u, unsigned{kMaxBeam});
}

ImaEncoder::~ImaEncoder() = default;

void ImaEncoder::encodeBlock(const int16_t* interleaved, size_t frames, uint8_t* out) {
    frames = std::clamp<size_t>(frames, 1, kImaGameSamplesPerBlock);
    Work* work = work_.get();
    for (unsigned c = 0; c < channels_; ++c) {
        for (size_t i = 0; i < kImaGameSamplesPerBlock; ++i)
            work->x[i] = interleaved[std::min(i, frames - 1) * channels_ + c];
        planBeam(work->x.data(), static_cast<int>(settings_.beamWidth),
                 static_cast<int>(settings_.lookAhead), lastIndex_[c], work->beam, work->parents,
                 work->nibbles);
        const ChannelPlan* plan = &work->beam;
        if (settings_.trellis && hasAttack(work->x.data())) {
            planTrellis(work->x.data(), work->trellis, work->back, work->moves);
            work->trellis.cost = planCost(work->x.data(), work->trellis);
            if (work->trellis.cost < plan->cost) plan = &work->trellis;
        }

        uint8_t* head = out + 4 * c;
        writeU16le(head, static_cast<uint16_t>(work->x[0]));
        head[2] = plan->index;
        head[3] = 0;
        int index = plan->index;
        for (size_t g = 0; g < kNibblesPerBlock / 8; ++g) {
            uint8_t* bytes = out + 4 * channels_ + (g * channels_ + c) * 4;
            for (int k = 0; k < 4; ++k) {
                uint8_t lo = plan->nibbles[8 * g + 2 * k], hi = plan->nibbles[8 * g + 2 * k + 1];
                bytes[k] = static_cast<uint8_t>(lo | (hi << 4));
                index = nextIndex(nextIndex(index, lo & 7), hi & 7);
            }
        }
        lastIndex_[c] = static_cast<uint8_t>(index);
    }
}

}  // namespace pw
