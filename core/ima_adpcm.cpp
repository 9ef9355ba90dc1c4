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
// Not every decoder sums those parts: some compute (2m+1) * step / 8 in one
// go, which rounds differently, and the difference accumulates through a
// block. The beam counts the error under both, so that its choice sounds as
// close to the input whichever the player uses; it costs the reference
// decoder a few hundredths of a dB and saves the other one up to 2 dB.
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

constexpr int kMaxBeam = 32;
constexpr size_t kNibblesPerBlock = kImaGameSamplesPerBlock - 1;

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

int nextIndex(int index, int magnitude) {
    return std::clamp(index + kIndexShift[magnitude], 0, int{kImaMaxStepIndex});
}

// The textbook quantiser: the largest magnitude whose move does not pass |d|.
int greedyMagnitude(int32_t absDiff, int32_t step) {
    const bool b4 = absDiff >= step;
    absDiff -= b4 ? step : 0;
    const bool b2 = absDiff >= step >> 1;
    absDiff -= b2 ? step >> 1 : 0;
    const bool b1 = absDiff >= step >> 2;
    return (b4 ? 4 : 0) | (b2 ? 2 : 0) | (b1 ? 1 : 0);
}

struct Node {
    int32_t pred;
    int32_t index;
    int64_t cost;  // squared error of the block so far, under both roundings
    uint8_t parent;
    uint8_t nibble;
    int32_t predRounded;  // the predictor of a decoder that rounds the other way
};

// Two states this close decode all but alike from here on, so only the
// cheaper is worth a place in the beam; exact matches alone would let one
// path fill the beam with near copies of itself.
bool alike(const Node& a, const Node& b) {
    if (a.index != b.index) return false;
    int32_t d = a.pred - b.pred;
    return (d < 0 ? -d : d) <= (kStep[a.index] >> 5);
}

// The best states of one step, cheapest first, no two alike.
class Beam {
public:
    explicit Beam(int width) : width_(width) {}
    void clear() { count_ = 0; }
    int size() const { return count_; }
    const Node& operator[](int i) const { return nodes_[i]; }

    void offer(const Node& n) {
        if (count_ == width_ && n.cost >= nodes_[count_ - 1].cost) return;
        int pos = 0;
        while (pos < count_ && nodes_[pos].cost <= n.cost) {
            if (alike(nodes_[pos], n)) return;
            ++pos;
        }
        int end = count_ < width_ ? count_ : width_ - 1;  // the slot freed by the shift
        for (int i = pos; i < count_; ++i)
            if (alike(nodes_[i], n)) {
                end = i;
                break;
            }
        if (end == count_) ++count_;
        for (int i = end; i > pos; --i) nodes_[i] = nodes_[i - 1];
        nodes_[pos] = n;
    }

private:
    int width_;
    int count_ = 0;
    std::array<Node, kMaxBeam> nodes_;
};

struct ChannelPlan {
    uint8_t index;  // the header's step index
    int64_t cost;
    std::array<uint8_t, kNibblesPerBlock> nibbles;
};

using BeamTable = std::array<std::array<uint8_t, kMaxBeam>, kNibblesPerBlock>;

// Beam search: the `width` cheapest distinct (predictor, step index) states
// survive each sample, each extended by the textbook nibble and its
// neighbours. With width 1 it is the textbook encoder, starting from
// `carriedIndex`; wider, every step index is tried for the header, since the
// best start depends on how loud the block opens. At step 0 the parents are
// the seeds, so parents[0] holds step indices.
void planBeam(const int32_t* x, int width, uint8_t carriedIndex, ChannelPlan& plan,
              BeamTable& parents, BeamTable& nibbles) {
    const bool greedy = width == 1;
    std::array<Node, 89> seeds;
    int seedCount = 0;
    if (greedy) {
        seeds[seedCount++] = {x[0], carriedIndex, 0, 0, 0, x[0]};
    } else {
        for (int i = 0; i <= kImaMaxStepIndex; ++i) seeds[seedCount++] = {x[0], i, 0, 0, 0, x[0]};
    }

    Beam cur(width), next(width);
    for (size_t t = 0; t < kNibblesPerBlock; ++t) {
        const int32_t target = x[t + 1];
        next.clear();
        const int parentCount = t == 0 ? seedCount : cur.size();
        for (int p = 0; p < parentCount; ++p) {
            const Node& from = t == 0 ? seeds[p] : cur[p];
            const auto& delta = kDelta[from.index];
            const int32_t d = target - from.pred;
            int32_t sign = d < 0 ? 8 : 0;
            int m0 = greedyMagnitude(d < 0 ? -d : d, kStep[from.index]);
            const int upMax = maxUpMagnitude(from.pred, from.index);
            if (!sign && m0 > upMax) {
                // No upward move fits: the smallest downward one always does.
                m0 = upMax < 0 ? 0 : upMax;
                sign = upMax < 0 ? 8 : 0;
            }
            const uint8_t parent = static_cast<uint8_t>(t == 0 ? from.index : p);
            auto tryNibble = [&](int m, int32_t s) {
                if (!s && m > upMax) return;
                int32_t v = clamp16(s ? from.pred - delta[m] : from.pred + delta[m]);
                int32_t r = (kStep[from.index] * (2 * m + 1)) >> 3;
                int32_t w = clamp16(s ? from.predRounded - r : from.predRounded + r);
                int64_t e = target - v, f = target - w;
                next.offer({v, nextIndex(from.index, m), from.cost + e * e + f * f, parent,
                            static_cast<uint8_t>(s | m), w});
            };
            tryNibble(m0, sign);
            if (greedy) continue;
            if (m0 < 7) tryNibble(m0 + 1, sign);
            if (m0 > 0) tryNibble(m0 - 1, sign);
            if (m0 == 0) tryNibble(0, sign ^ 8);
        }
        for (int i = 0; i < next.size(); ++i) {
            parents[t][i] = next[i].parent;
            nibbles[t][i] = next[i].nibble;
        }
        std::swap(cur, next);
    }

    plan.cost = cur[0].cost;
    int slot = 0;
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
    constexpr int64_t kRise = 16;                    // 12 dB louder than the stretch before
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

// Squared error of a block decoded from `plan`, summed over both roundings.
int64_t planCost(const int32_t* x, const ChannelPlan& plan) {
    int32_t pred = x[0], predRounded = x[0];
    int index = plan.index;
    int64_t cost = 0;
    for (size_t t = 0; t < kNibblesPerBlock; ++t) {
        int nibble = plan.nibbles[t], m = nibble & 7;
        int32_t r = (kStep[index] * (2 * m + 1)) >> 3;
        pred = clamp16((nibble & 8) ? pred - kDelta[index][m] : pred + kDelta[index][m]);
        predRounded = clamp16((nibble & 8) ? predRounded - r : predRounded + r);
        index = nextIndex(index, m);
        int64_t e = x[t + 1] - pred, f = x[t + 1] - predRounded;
        cost += e * e + f * f;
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
                               int16_t* out) {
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
                int nibble = (bytes[k / 2] >> (4 * (k & 1))) & 0xF;
                int m = nibble & 7;
                pred = clamp16((nibble & 8) ? pred - kDelta[index][m] : pred + kDelta[index][m]);
                index = nextIndex(index, m);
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
        planBeam(work->x.data(), static_cast<int>(settings_.beamWidth), lastIndex_[c], work->beam,
                 work->parents, work->nibbles);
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
