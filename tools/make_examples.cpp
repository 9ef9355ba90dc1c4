// Writes a few example WAV files of the kinds modders bring, for the demo:
// stereo and mono PCM, one with a LIST chunk before its data (as many editors
// write them), and one the game cannot use.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, as RIFF fields are: 0x1234 is pushed as 0x34, then 0x12.
void putU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The size field counts the body only; an odd body gets one zero pad byte after it, so a 5-byte
// body takes 6 bytes while the 18-byte LIST body needs no pad.
void putChunk(Bytes& b, const char* id, const Bytes& body) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
    putU32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// Byte rate and block align are derived: 2 channels of 16 bits at 22050 Hz give 88200 and 4. A
// size above 16 pads with zero bytes, so 18 adds an empty extra-size field, as odd.wav has.
Bytes fmtChunk(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16) {
    Bytes f;
    putU16(f, 1);  // PCM
    putU16(f, channels);
    putU32(f, rate);
    putU32(f, rate * channels * bits / 8);
    putU16(f, static_cast<uint16_t>(channels * bits / 8));
    putU16(f, bits);
    f.resize(size, 0);
    return f;
}

Bytes wav(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Bytes body;
    for (const auto& [id, data] : chunks) putChunk(body, id, data);
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE" plus the chunks, hence the extra 4.
    putU32(b, static_cast<uint32_t>(body.size() + 4));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A decaying tone that glides from f0 to f1, as 16-bit samples.
Bytes tone16(uint32_t rate, double seconds, double f0, double f1, int channels) {
    Bytes d;
    // For door.wav, 22050 Hz times 0.6 s gives 13230 frames.
    const int frames = static_cast<int>(rate * seconds);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / frames;
        // Phase is summed step by step so that the gliding frequency has no jumps. The envelope
        // falls to e^-3, about 5%, by the end, and the scale of 12000 keeps samples inside 16
        // bits.
        phase += 2 * std::numbers::pi * (f0 + (f1 - f0) * t) / rate;
        double v = std::sin(phase) * std::exp(-3 * t) * 12000;
        // Every channel after the first is written at 0.8 of the first.
        for (int c = 0; c < channels; ++c)
            putU16(d, static_cast<uint16_t>(static_cast<int16_t>(v * (c ? 0.8 : 1))));
    }
    return d;
}

Bytes click8(uint32_t rate, double seconds) {
    Bytes d;
    // A fixed seed makes every run write the same bytes.
    uint32_t noise = 12345;
    const int frames = static_cast<int>(rate * seconds);
    for (int i = 0; i < frames; ++i) {
        noise = noise * 1103515245u + 12345u;
        double env = std::exp(-40.0 * i / rate);
        d.push_back(
            static_cast<uint8_t>(128 + static_cast<int>(((noise >> 16) % 200 - 100) * env)));
    }
    return d;
}

bool save(const std::string& path, const Bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // A failed fclose counts as a failed write, since buffered bytes are flushed there.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples DIR/\n");
        return 2;
    }
    // DIR is a prefix joined straight to the file names, so it must end in a separator.
    const std::string dir = argv[1];
    // A LIST chunk of type INFO with one INAM entry of 6 bytes: "creak" and its terminating zero.
    Bytes list = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M'};
    putU32(list, 6);
    list.insert(list.end(), {'c', 'r', 'e', 'a', 'k', 0});
    // The && chain stops at the first file that cannot be written, and main then returns 1.
    bool ok =
        save(dir + "door.wav",
             wav({{"fmt ", fmtChunk(2, 22050, 16)}, {"data", tone16(22050, 0.6, 440, 220, 2)}})) &&
        save(dir + "Step.WAV",
             wav({{"fmt ", fmtChunk(1, 11025, 8)}, {"data", click8(11025, 0.2)}})) &&
        save(dir + "creak.wav", wav({{"fmt ", fmtChunk(1, 22050, 16)},
                                     {"LIST", list},
                                     {"data", tone16(22050, 0.8, 120, 90, 1)}})) &&
        save(dir + "odd.wav", wav({{"fmt ", fmtChunk(1, 22050, 16, 18)},
                                   {"data", tone16(22050, 0.1, 300, 300, 1)}}));
    return ok ? 0 : 1;
}
