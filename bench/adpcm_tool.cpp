// Helper of adpcm_snr.sh: makes the test sounds and measures decoded output
// against them.
//
//   adpcm_tool gen DIR           writes the test sounds into DIR as 16-bit WAVs
//   adpcm_tool snr REF.wav RAW   SNR in dB of RAW (s16le, interleaved like
//                                REF) against REF's samples, or "exact"
//
// The sounds are made from a fixed seed so every run measures the same input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bytes.h"
#include "wav_probe.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// xorshift64*: the same numbers on every platform, unlike <random>'s
// distributions.
struct Noise {
    uint64_t s;
    explicit Noise(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next() {  // uniform in [-1, 1)
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return static_cast<double>((s * 0x2545F4914F6CDD1Dull) >> 11) / 4503599627370496.0 - 1.0;
    }
};

// A two-pole resonator, for formant-like colour.
struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    void tune(double freq, double bandwidth) {
        double r = std::exp(-kPi * bandwidth / kRate);
        a1 = 2 * r * std::cos(2 * kPi * freq / kRate);
        a2 = -r * r;
        gain = 1 - r;
    }
    double step(double x) {
        double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

using Channel = std::vector<double>;  // samples in [-1, 1]

// Syllable-long bursts of noise through two moving formants, with pauses.
Channel speech(size_t n, uint64_t seed) {
    Channel out(n);
    Noise noise(seed);
    Resonator f1, f2;
    size_t pos = 0;
    while (pos < n) {
        size_t len = static_cast<size_t>((0.12 + 0.2 * (noise.next() + 1) / 2) * kRate);
        size_t gap = static_cast<size_t>((0.03 + 0.15 * (noise.next() + 1) / 2) * kRate);
        double loud = 0.25 + 0.5 * (noise.next() + 1) / 2;
        double from1 = 400 + 300 * noise.next(), to1 = 500 + 300 * noise.next();
        double from2 = 1500 + 700 * noise.next(), to2 = 1700 + 700 * noise.next();
        for (size_t i = 0; i < len && pos < n; ++i, ++pos) {
            double t = static_cast<double>(i) / len;
            if (i % 64 == 0) {
                f1.tune(from1 + (to1 - from1) * t, 90);
                f2.tune(from2 + (to2 - from2) * t, 150);
            }
            double env = std::sin(kPi * t);
            double x = noise.next();
            out[pos] = loud * env * (2 * f1.step(x) + 1.3 * f2.step(x) + 0.02 * x);
        }
        for (size_t i = 0; i < gap && pos < n; ++i, ++pos) out[pos] = 0.002 * noise.next();
    }
    // Resonant bursts vary widely in peak; scale so none clips.
    double peak = 0;
    for (double v : out) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (double& v : out) v *= 0.7 / peak;
    return out;
}

// A logarithmic sweep from 50 Hz to `f1` at half of full scale.
Channel sweep(size_t n, double phase, double f1) {
    Channel out(n);
    const double f0 = 50, dur = static_cast<double>(n) / kRate;
    const double k = std::log(f1 / f0);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        out[i] = 0.5 * std::sin(phase + 2 * kPi * f0 * dur / k * (std::exp(t / dur * k) - 1));
    }
    return out;
}

// Hits twice a second: a falling low thump under a burst of decaying noise.
Channel drum(size_t n, uint64_t seed) {
    Channel out(n);
    Noise noise(seed);
    const size_t period = kRate / 2;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i % period) / kRate;
        double thump =
            std::sin(2 * kPi * (60 * t + 40 * (1 - std::exp(-t * 30)) / 30)) * std::exp(-t * 12);
        double hiss = noise.next() * std::exp(-t * 25);
        out[i] = 0.6 * thump + 0.35 * hiss;
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<Channel>& chans) {
    const uint16_t channels = static_cast<uint16_t>(chans.size());
    const size_t frames = chans[0].size();
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
    // The canonical 44-byte header: RIFF size WAVE, "fmt " 16 (tag 1,
    // channels, rate, byte rate, block align, 16 bits), "data" size.
    std::vector<uint8_t> b(44 + dataSize);
    std::copy_n("RIFF", 4, b.begin());
    pw::writeU32le(&b[4], 36 + dataSize);
    std::copy_n("WAVEfmt ", 8, b.begin() + 8);
    pw::writeU32le(&b[16], 16);
    pw::writeU16le(&b[20], 1);
    pw::writeU16le(&b[22], channels);
    pw::writeU32le(&b[24], kRate);
    pw::writeU32le(&b[28], kRate * channels * 2);
    pw::writeU16le(&b[32], static_cast<uint16_t>(channels * 2));
    pw::writeU16le(&b[34], 16);
    std::copy_n("data", 4, b.begin() + 36);
    pw::writeU32le(&b[40], dataSize);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c) {
            long v = std::lround(chans[c][i] * 32767.0);
            v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
            pw::writeU16le(&b[44 + (i * channels + c) * 2], static_cast<uint16_t>(v));
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

int gen(const std::string& dir) {
    const size_t n = 10 * kRate;
    const std::pair<const char*, std::vector<Channel>> sounds[] = {
        {"speech-mono", {speech(n, 1)}},
        {"speech-stereo", {speech(n, 2), speech(n, 3)}},
        {"sweep10k-mono", {sweep(n, 0, 10000)}},
        {"sweep10k-stereo", {sweep(n, 0, 10000), sweep(n, kPi / 2, 10000)}},
        {"drum-mono", {drum(n, 4)}},
        {"drum-stereo", {drum(n, 5), drum(n, 6)}},
        {"silence-mono", {Channel(n)}},
        {"silence-stereo", {Channel(n), Channel(n)}},
    };
    for (const auto& [name, chans] : sounds) {
        if (!writeWav(dir + "/" + name + ".wav", chans)) {
            std::fprintf(stderr, "cannot write %s/%s.wav\n", dir.c_str(), name);
            return 1;
        }
        std::printf("%s\n", name);
    }
    return 0;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int snr(const std::string& refPath, const std::string& rawPath) {
    pw::WavProbe p = pw::probeWav(refPath);
    if (p.kind != pw::WavKind::Pcm || p.bitsPerSample != 16) {
        std::fprintf(stderr, "%s: not a 16-bit PCM WAV\n", refPath.c_str());
        return 1;
    }
    std::vector<uint8_t> ref = readAll(refPath), raw = readAll(rawPath);
    const size_t count = p.dataSize / 2;
    if (raw.size() / 2 < count) {
        std::fprintf(stderr, "%s: %zu samples, %zu expected\n", rawPath.c_str(), raw.size() / 2,
                     count);
        return 1;
    }
    double signal = 0, noise = 0;
    for (size_t i = 0; i < count; ++i) {
        double a = static_cast<int16_t>(pw::readU16le(&ref[p.dataOffset + 2 * i]));
        double b = static_cast<int16_t>(pw::readU16le(&raw[2 * i]));
        signal += a * a;
        noise += (a - b) * (a - b);
    }
    if (noise == 0)
        std::printf("exact\n");
    else
        std::printf("%.2f\n", 10 * std::log10(signal / noise));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "gen" && argc == 3) return gen(argv[2]);
    if (cmd == "snr" && argc == 4) return snr(argv[2], argv[3]);
    std::fprintf(stderr, "usage: adpcm_tool gen DIR | adpcm_tool snr REF.wav RAW\n");
    return 2;
}
