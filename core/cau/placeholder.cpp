#include "placeholder.h"

#include "cau_format.h"

namespace pw {

namespace {
constexpr int kRate = 22050;
constexpr int kTone = 1000;
constexpr int kFrames = 22050;
constexpr double kPeak = 16423.0;
constexpr double kPi = 3.14159265358979323846;

// sin(2*pi*k/kRate) for an integer phase k in [0, kRate): reduced to
// [-pi/2, pi/2] and summed as a Taylor series, which is exact to far below
// one sample step there. std::sin cannot run at compile time.
constexpr double sinOfPhase(int k) {
    double x = 2.0 * kPi * k / kRate;
    if (x > kPi) x -= 2.0 * kPi;   // [-pi, pi]
    if (x > kPi / 2) x = kPi - x;  // fold to [-pi/2, pi/2]
    if (x < -kPi / 2) x = -kPi - x;
    double term = x, sum = x;
    for (int n = 1; n < 12; ++n) {
        term *= -x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

constexpr int roundToInt(double v) {
    return v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5);
}

constexpr PlaceholderImage makeImage() {
    PlaceholderImage img{};
    CauHeader h;  // plain PCM, no caption
    h.dataSize = kPlaceholderSize - kCauHeaderSize;
    h.sampleCount = h.dataSize;
    h.sampleRate = kRate;
    h.bitsPerSample = 16;
    h.channels = 2;
    const CauHeaderBytes head = encodeCauHeader(h);
    for (size_t i = 0; i < head.size(); ++i) img[i] = head[i];
    for (int f = 0; f < kFrames; ++f) {
        int phase = static_cast<int>((static_cast<long long>(f) * kTone) % kRate);
        int s = roundToInt(kPeak * sinOfPhase(phase));
        auto u = static_cast<uint16_t>(static_cast<int16_t>(s));
        size_t at = kCauHeaderSize + static_cast<size_t>(f) * 4;
        img[at + 0] = static_cast<uint8_t>(u);  // left
        img[at + 1] = static_cast<uint8_t>(u >> 8);
        img[at + 2] = static_cast<uint8_t>(u);  // right, the same tone
        img[at + 3] = static_cast<uint8_t>(u >> 8);
    }
    return img;
}

constexpr PlaceholderImage kImage = makeImage();
}  // namespace

const PlaceholderImage& placeholderImage() { return kImage; }

}  // namespace pw
