/*
 * Turns a decoded WAV into the game's 16-bit PCM or IMA ADPCM. planReady fixes the output
 * channels, rate, dither, mix matrix and sizes from the format alone, so the CAU header can be
 * built by readyCauHeader before any sample is read. writeReadyData then reads floats, mixes by
 * plan.mix, resamples, optionally gathers the whole sound to level it, and hands it to ReadySink.
 * ReadySink quantizes, cuts or pads to plan.outFrames and writes PCM or whole IMA ADPCM blocks.
 * The plan is only read and must outlive the sink, which keeps a reference to it.
 */
#include "game_ready.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "bytes.h"
#include "ima_adpcm.h"
#include "resample.h"

namespace pw {

namespace {

constexpr float kMinus3dB = 0.70710678f;
constexpr size_t kChunkFrames = 4096;
constexpr uint64_t kDitherSeed = 0x9E3779B97F4A7C15u;

struct Share {
    float left, right;
};

// Each speaker position's share of left and right, by its bit in the channel
// mask: front left, front right, front centre, low frequency, back left, back
// right, front left and right of centre, back centre, side left and right,
// then the top positions (centre; front left, centre, right; back left,
// centre, right).
constexpr std::array<Share, 18> kSpeakerShare = {{
    {1, 0},
    {0, 1},
    {kMinus3dB, kMinus3dB},
    {0, 0},
    {kMinus3dB, 0},
    {0, kMinus3dB},
    {1, 0},
    {0, 1},
    {kMinus3dB, kMinus3dB},
    {kMinus3dB, 0},
    {0, kMinus3dB},
    {kMinus3dB, kMinus3dB},
    {kMinus3dB, 0},
    {kMinus3dB, kMinus3dB},
    {0, kMinus3dB},
    {kMinus3dB, 0},
    {kMinus3dB, kMinus3dB},
    {0, kMinus3dB},
}};

// The usual layouts when the file gives no mask, or one with too few
// positions: 3.0, quad, 5.0, 5.1, 6.1 and 7.1.
uint32_t defaultMask(unsigned channels) {
    // Indexed by channel count, so only counts up to eight have an entry here.
    constexpr uint32_t kMasks[9] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};
    return kMasks[channels];
}

// Builds the mix matrix for more than two channels: the left row first, then the right, as
// ReadyPlan::mix lays out output o. Channel c takes the c-th lowest set bit of the mask. A mask
// with fewer bits than channels is replaced by the default, and one with extra bits uses only its
// lowest ones. Positions past the table go to both sides at -3 dB.
std::vector<float> stereoMix(const WavFormat& f) {
    uint32_t mask = f.channelMask;
    if (static_cast<unsigned>(std::popcount(mask)) < f.channels) mask = defaultMask(f.channels);
    std::vector<float> mix(2 * f.channels);
    for (unsigned c = 0; c < f.channels; ++c) {
        const unsigned bit = static_cast<unsigned>(std::countr_zero(mask));
        mask &= mask - 1;
        const Share s =
            bit < kSpeakerShare.size() ? kSpeakerShare[bit] : Share{kMinus3dB, kMinus3dB};
        mix[c] = s.left;
        mix[f.channels + c] = s.right;
    }
    return mix;
}

// TPDF dither of +-1 step: the sum of two uniform values, both halves of one
// xorshift64* draw.
class Tpdf {
public:
    // Each 32-bit half over 2^32 is uniform in [0, 1), so their sum minus 1 lies in [-1, 1) with a
    // triangular spread. Each Tpdf starts from the same seed, so every conversion draws the same
    // sequence.
    float next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t r = state_ * 0x2545F4914F6CDD1Du;
        return (static_cast<float>(static_cast<uint32_t>(r)) +
                static_cast<float>(static_cast<uint32_t>(r >> 32))) *
                   (1.0f / 4294967296.0f) -
               1.0f;
    }

private:
    uint64_t state_ = kDitherSeed;
};

// Clipping counts only what lay beyond full scale before the dither; a dither
// step past +32767 is cut silently.
template <bool kDither>
void quantize(const float* in, size_t n, int16_t* out, Tpdf& tpdf, uint64_t& clipped) {
    for (size_t i = 0; i < n; ++i) {
        float v = in[i];
        // Full scale is taken as 32768 on the float side, so the floats arrive on the 16-bit
        // scale.
        clipped += (v > 32768.0f) | (v < -32768.0f);
        if constexpr (kDither) v += tpdf.next();
        v = std::clamp(v, -32768.0f, 32767.0f);
        // Truncating a positive value is rounding down, so this rounds half up.
        out[i] = static_cast<int16_t>(static_cast<int32_t>(v + 32768.5f) - 32768);
    }
}

}  // namespace

// For example, 24 valid bits in 32-bit containers reads "24-bit PCM in 32-bit samples". Only
// sounds of at most 16 bits in one or two channels get a note on the format chunk. An extensible
// chunk is noted in preference to its size.
std::string whatItIs(const WavFormat& f) {
    if (!f.ok()) return f.refusal.what;
    std::string s;
    switch (f.type) {
        case SampleType::Int:
            s = std::to_string(f.validBits) + "-bit PCM";
            if (f.validBits != f.containerBits)
                s += " in " + std::to_string(f.containerBits) + "-bit samples";
            break;
        case SampleType::Float:
            s = std::to_string(f.containerBits) + "-bit float";
            break;
        case SampleType::ImaAdpcm:
            s = "IMA ADPCM in blocks of " + std::to_string(f.blockAlign) + " bytes";
            break;
    }
    if (f.channels > 2 || f.type == SampleType::ImaAdpcm)
        return s + ", " + channelsName(f.channels);
    if (f.type == SampleType::Int && f.validBits <= 16) {
        if (f.extensible) return s + " in an extensible format chunk";
        if (f.fmtChunkSize != 16)
            return s + " with a format chunk of " + std::to_string(f.fmtChunkSize) + " bytes";
    }
    return s;
}

std::string whatTheGameTakes(const WavFormat& f) {
    if (f.ok() && f.type == SampleType::ImaAdpcm)
        return "the game plays IMA ADPCM in blocks of 1028 bytes (mono) or 2056 (stereo)";
    return "the game plays 8- or 16-bit PCM or IMA ADPCM, mono or stereo";
}

bool gameTakesAsIs(const WavProbe& probe, const WavFormat& f) {
    // An extensible chunk is never taken as it stands, even around plain 16-bit PCM.
    if (!f.ok() || f.channels < 1 || f.channels > 2 || f.extensible) return false;
    if (probe.kind == WavKind::Pcm)
        return f.formatTag == kWavFormatPcm && (f.containerBits == 8 || f.containerBits == 16) &&
               f.validBits == f.containerBits;
    if (probe.kind == WavKind::ImaAdpcm)
        return f.formatTag == kWavFormatImaAdpcm && f.blockAlign == imaGameBlockAlign(f.channels);
    return false;
}

bool reshapes(const WavFormat& format, const ReadyOptions& options) {
    // A rate equal to the file's own counts as no change.
    return (options.rate != 0 && options.rate != format.sampleRate) || options.level.any();
}

ReadyPlan planReady(const WavFormat& format, const ReadyOptions& options) {
    ReadyPlan p;
    p.in = format;
    p.options = options;
    // On refusal, outChannels, outRate and the sizes stay zero.
    if (!format.ok()) {
        p.refusal = format.refusal;
        return p;
    }
    p.outChannels = options.mono ? 1 : std::min(format.channels, 2u);
    p.outRate = options.rate != 0 ? options.rate : format.sampleRate;
    // Resampled or scaled samples fall between the 16-bit steps.
    p.dither = format.deeperThan16() || p.resample() || options.level.any();
    if (format.channels > 2) p.mix = stereoMix(format);
    // Mono averages the two stereo rows. Plain stereo becomes {0.5, 0.5}, and a surround file
    // averages its downmix rows. Mono input asking for mono keeps an empty mix and passes through.
    if (options.mono && format.channels > 1) {
        std::vector<float> stereo = format.channels > 2 ? p.mix : std::vector<float>{1, 0, 0, 1};
        p.mix.assign(format.channels, 0);
        for (unsigned c = 0; c < format.channels; ++c)
            p.mix[c] = 0.5f * (stereo[c] + stereo[format.channels + c]);
    }

    const uint64_t frames =
        p.resample() ? resampledFrames(format.frames, format.sampleRate, p.outRate) : format.frames;
    const uint64_t decoded = frames * p.outChannels * 2;
    uint64_t data = decoded;
    if (options.adpcm) {
        p.blockAlign = imaGameBlockAlign(p.outChannels);
        // A partial last block rounds the count up, so data covers whole blocks.
        p.blocks =
            static_cast<uint32_t>((frames + kImaGameSamplesPerBlock - 1) / kImaGameSamplesPerBlock);
        data = uint64_t{p.blocks} * p.blockAlign;
    }
    // The CAU header holds both sizes in 32 bits.
    if (decoded > 0xFFFFFFFFu - kCauHeaderSize) {
        p.refusal.what = "too long for one sound (over 4 GiB as 16-bit samples)";
        p.refusal.remedy = "split it into shorter files";
        return p;
    }
    // The casts cannot lose bits once decoded passed the check, since frames and data are no
    // larger than decoded.
    p.outFrames = static_cast<uint32_t>(frames);
    p.decodedBytes = static_cast<uint32_t>(decoded);
    p.dataSize = static_cast<uint32_t>(data);
    return p;
}

// Compares the input's format with what the sink writes.
std::string ReadyPlan::changes() const {
    std::string from =
        in.sampleName() + " " + std::to_string(in.sampleRate) + " Hz " + channelsName(in.channels);
    // When the samples stay as they are, the header is what changes.
    if (in.type == SampleType::Int && in.validBits == 16 && in.channels == outChannels) {
        if (in.extensible)
            from += ", extensible format chunk";
        else if (in.fmtChunkSize != 16)
            from += ", " + std::to_string(in.fmtChunkSize) + "-byte format chunk";
        else if (in.formatTag != kWavFormatPcm)
            from += ", format tag " + std::to_string(in.formatTag);
    }
    std::string to =
        std::string(options.adpcm ? "IMA ADPCM " : "16-bit ") + channelsName(outChannels);
    if (resample()) to += " " + std::to_string(outRate) + " Hz";
    return from + " -> " + to + (dither ? " (dithered)" : "");
}

CauHeader readyCauHeader(const ReadyPlan& plan) {
    CauHeader h;
    h.dataSize = plan.dataSize;
    // sampleCount takes the decoded byte count, not a frame count.
    h.sampleCount = plan.decodedBytes;
    h.sampleRate = plan.outRate;
    // Stays 16 for IMA ADPCM too; codec 1 marks the ADPCM output.
    h.bitsPerSample = 16;
    h.channels = static_cast<uint8_t>(plan.outChannels);
    if (plan.options.adpcm) {
        h.blockAlign = plan.blockAlign;
        h.codec = 1;
    }
    return h;
}

namespace {

// Takes the sound as floats, in pieces, and writes it as the plan's 16-bit
// PCM or IMA ADPCM: cut or padded with silence to plan.outFrames, since the
// header already gave that length.
class ReadySink {
public:
    // The encoder writes each finished block straight to `out` and is told the plan's block count.
    // pending_ holds one game block of frames.
    ReadySink(const ReadyPlan& plan, AtomicOutFile& out, uint64_t& clipped, ImaStreamOptions encode)
        : plan_(plan), out_(out), clipped_(clipped), ch_(plan.outChannels) {
        if (plan.options.adpcm) {
            pending_.resize(size_t{kImaGameSamplesPerBlock} * ch_);
            encode.blocks = plan.blocks;
            encoder_ = std::make_unique<ImaStreamEncoder>(
                ch_, [&out](const uint8_t* block, size_t size) { return out.write(block, size); },
                std::move(encode));
        }
    }

    Status put(const float* samples, size_t frames) {
        // Frames beyond outFrames, such as a resampler's surplus, are dropped here. This keeps the
        // data at the size the header already states.
        frames = std::min<size_t>(frames, plan_.outFrames - written_);
        for (size_t done = 0; done < frames;) {
            // Chunks of kChunkFrames bound the size of pcm_ and bytes_ whatever `frames` is.
            const size_t n = std::min(frames - done, kChunkFrames);
            if (Status s = putChunk(samples + done * ch_, n); !s.ok()) return s;
            done += n;
        }
        return Status::success();
    }

    Status finish() {
        const std::vector<float> silence(kChunkFrames * ch_, 0.0f);
        // put caps the last chunk of silence, so written_ ends exactly at outFrames.
        while (written_ < plan_.outFrames)
            if (Status s = put(silence.data(), kChunkFrames); !s.ok()) return s;
        if (!encoder_) return Status::success();
        // Padding ends at outFrames, not at a block boundary, so a partial last block can remain
        // here. It is pushed before the encoder is finished.
        if (pendingFrames_ > 0) {
            if (Status s = encoder_->push(pending_.data(), pendingFrames_); !s.ok()) return s;
            pendingFrames_ = 0;
        }
        return encoder_->finish();
    }

private:
    Status putChunk(const float* samples, size_t got) {
        pcm_.resize(got * ch_);
        if (plan_.dither)
            quantize<true>(samples, got * ch_, pcm_.data(), tpdf_, clipped_);
        else
            quantize<false>(samples, got * ch_, pcm_.data(), tpdf_, clipped_);
        written_ += got;
        // PCM output is written as little-endian 16-bit values.
        if (!plan_.options.adpcm) {
            bytes_.resize(got * ch_ * 2);
            for (size_t i = 0; i < got * ch_; ++i)
                writeU16le(&bytes_[2 * i], static_cast<uint16_t>(pcm_[i]));
            return out_.write(bytes_.data(), bytes_.size());
        }
        // IMA ADPCM output goes out in whole blocks of the game's size.
        for (size_t f = 0; f < got;) {
            const size_t n = std::min(got - f, kImaGameSamplesPerBlock - pendingFrames_);
            std::copy_n(&pcm_[f * ch_], n * ch_, &pending_[pendingFrames_ * ch_]);
            pendingFrames_ += n;
            f += n;
            if (pendingFrames_ == kImaGameSamplesPerBlock) {
                if (Status s = encoder_->push(pending_.data(), pendingFrames_); !s.ok()) return s;
                pendingFrames_ = 0;
            }
        }
        return Status::success();
    }

    // A reference, so the plan given to the constructor must outlive the sink.
    const ReadyPlan& plan_;
    AtomicOutFile& out_;
    // Refers to the caller's ReadyStats::clipped, which quantize adds to.
    uint64_t& clipped_;
    const unsigned ch_;
    Tpdf tpdf_;
    uint64_t written_ = 0;
    std::vector<int16_t> pcm_;
    std::vector<uint8_t> bytes_;
    std::vector<int16_t> pending_;
    size_t pendingFrames_ = 0;
    std::unique_ptr<ImaStreamEncoder> encoder_;
};

}  // namespace

// Every output frame passes through the same sink, which cuts or pads to outFrames. The bytes
// written therefore match the header whatever the reader or resampler yields. An error from
// reading, the resampler, the encoder or the file stops the run and is returned as it came.
Status writeReadyData(InFile& in, const ReadyPlan& plan, AtomicOutFile& out, ReadyStats& stats,
                      ImaStreamOptions encode) {
    const unsigned inCh = plan.in.channels, outCh = plan.outChannels;
    WavSampleReader reader(plan.in);
    std::vector<float> samples(kChunkFrames * inCh), mixed(kChunkFrames * outCh), resampled;
    std::unique_ptr<Resampler> resampler;
    if (plan.resample()) {
        resampler = std::make_unique<Resampler>(plan.in.sampleRate, plan.outRate, outCh);
        // Checked before the sink exists, so a failing resampler starts no encoder.
        if (!resampler->status().ok()) return resampler->status();
    }
    ReadySink sink(plan, out, stats.clipped, std::move(encode));
    // With a level the whole sound is gathered here first, to be measured.
    const bool gather = plan.options.level.any();
    std::vector<float> whole;
    // Either streams each piece to the sink or appends it to `whole` for measuring.
    auto emit = [&](const float* s, size_t frames) {
        if (!gather) return sink.put(s, frames);
        whole.insert(whole.end(), s, s + frames * outCh);
        return Status::success();
    };

    for (;;) {
        size_t got = 0;
        if (Status s = reader.read(in, samples.data(), kChunkFrames, got); !s.ok()) return s;
        if (got == 0) break;
        const float* level = samples.data();
        // The mix is a matrix product per frame. For example, mono from stereo gives 0.5 times
        // left plus 0.5 times right.
        if (!plan.mix.empty()) {
            for (size_t f = 0; f < got; ++f)
                for (unsigned o = 0; o < outCh; ++o) {
                    float acc = 0;
                    for (unsigned c = 0; c < inCh; ++c)
                        acc += plan.mix[o * inCh + c] * samples[f * inCh + c];
                    mixed[f * outCh + o] = acc;
                }
            level = mixed.data();
        }
        if (resampler) {
            resampled.clear();
            resampler->process(level, got, resampled);
            // The resampler returns interleaved samples, so their count over outCh gives the
            // frames.
            if (Status s = emit(resampled.data(), resampled.size() / outCh); !s.ok()) return s;
        } else if (Status s = emit(level, got); !s.ok()) {
            return s;
        }
    }
    if (resampler) {
        resampled.clear();
        // Returns the resampler's held-back tail, which would otherwise be lost from the end.
        resampler->flush(resampled);
        if (Status s = emit(resampled.data(), resampled.size() / outCh); !s.ok()) return s;
    }
    if (gather) {
        // Measured at the length the header gives, so silence padded on is
        // measured too.
        whole.resize(size_t{plan.outFrames} * outCh, 0.0f);
        // Peak and Gain targets can push samples past full scale. The sink then cuts them and
        // counts them in clipped.
        stats.level = applyLevel(whole, outCh, plan.outRate, plan.options.level);
        if (Status s = sink.put(whole.data(), plan.outFrames); !s.ok()) return s;
    }
    return sink.finish();
}

}  // namespace pw
