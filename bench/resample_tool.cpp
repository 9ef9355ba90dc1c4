// Stop-band rejection of the resampler as wav2cau --rate sets it up, measured
// in floats so that no 16-bit floor hides it: a full-scale sweep over the
// band that 44100 -> 22050 Hz must remove (11025 to 21000 Hz) goes in, and
// what comes out is set against it, window by window. Prints the worst
// window's rejection in dB.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "resample.h"

int main() {
    constexpr double kPi = 3.14159265358979323846;
    constexpr uint32_t kIn = 44100, kOut = 22050;
    constexpr double kFrom = 11025, kTo = 21000, kSeconds = 10;
    const size_t n = static_cast<size_t>(kIn * kSeconds);
    std::vector<float> in(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double hz = kFrom + (kTo - kFrom) * static_cast<double>(i) / n;
        phase += 2 * kPi * hz / kIn;
        in[i] = static_cast<float>(32768.0 * std::sin(phase));
    }
    pw::Resampler r(kIn, kOut, 1);
    if (!r.status().ok()) {
        std::fprintf(stderr, "%s\n", r.status().why.c_str());
        return 1;
    }
    std::vector<float> out;
    for (size_t done = 0; done < n; done += 4096)
        r.process(in.data() + done, std::min<size_t>(4096, n - done), out);
    r.flush(out);

    // A full-scale sine's power, against the loudest window of what is left;
    // the first and last tenth of a second hold the edges of the sweep.
    const double inPower = 32768.0 * 32768.0 / 2;
    const size_t window = 2205, skip = kOut / 10;
    double worst = 0;
    for (size_t at = skip; at + window + skip <= out.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(out[i]) * out[i];
        worst = std::max(worst, sum / window);
    }
    std::printf("%.1f\n", worst > 0 ? 10 * std::log10(inPower / worst) : 999.0);
    return 0;
}
