// Writes the seed inputs of each fuzz target: the well-formed and odd files the
// tests use, so the fuzzers start from the interesting shapes.
#include <cstdio>
#include <string>

#include "../tests/archive_fixture.h"

namespace {
void seed(const std::string& dir, const std::string& name, const fx::Bytes& b) {
    std::filesystem::create_directories(dir);
    fx::writeFile(dir + "/" + name, b);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string wav = root + "/wav_probe";
    seed(wav, "pcm", fx::pcmWav(fx::pattern(64)));
    seed(wav, "pcm8", fx::pcmWav(fx::pattern(9), 1, 11025, 8));
    seed(wav, "ima1028", fx::imaWav(fx::pattern(1028), 2049));
    seed(wav, "ima2056", fx::imaWav(fx::pattern(2056), 2049, 2056, 2));
    seed(wav, "ima512", fx::imaWav(fx::pattern(512), 1017, 512));
    fx::Bytes chunks;
    fx::putChunk(chunks, "fmt ", fx::fmtBody({}));
    fx::putChunk(chunks, "LIST", fx::pattern(25));
    fx::putChunk(chunks, "data", fx::pattern(30));
    seed(wav, "list", fx::riff(chunks));
    const std::string cap = root + "/caption";
    seed(cap, "one", {'H', 'i'});
    seed(cap, "two", {'H', 'i', '\r', '\n', 'Y', 'o'});
    seed(cap, "mixed", {'a', '\n', '\r', 'b', '\r', 0, '\n', 0xE9});
    const std::string tpa = root + "/tpa_reader";
    seed(tpa, "three", fx::tpaArchive(fx::threeSounds()));
    const std::string cau = root + "/cau_reader";
    seed(cau, "plain", fx::cauFile(fx::pcmHeader(), fx::pattern(40)));
    seed(cau, "captioned", fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(9), "Hi\r\n\r\nYo"));
    seed(cau, "ima", fx::cauFile(fx::imaHeader(1, 2049), fx::pattern(1028)));
    return 0;
}
