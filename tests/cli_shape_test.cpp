// Resampling and level: the sample rate, length and pitch of what --rate
// writes, and the loudness and peaks of what --loudness, --peak and --gain
// write, checked with sox and ffmpeg as outside measures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "bytes.h"
#include "cau_format.h"
#include "fixtures.h"
#include "run_cli.h"

using fx::contains;
using fx::packwright;
using fx::RunResult;
using fx::shell;

namespace {

// The pitch of a steady tone: rising zero crossings over the middle half of
// the sound, where no filter edge reaches.
double toneHz(const fx::TempDir& tmp, const std::string& file, uint32_t rate) {
    // sox turns any input into raw signed 16-bit mono samples in dec.raw, overwriting it on each
    // call. EXPECT is used rather than ASSERT because gtest's fatal assertions need a function
    // that returns void.
    const RunResult dec = shell(tmp, "sox " + file + " -t raw -e signed -b 16 -c 1 dec.raw");
    EXPECT_EQ(dec.code, 0) << dec.err;
    const fx::Bytes raw = fx::readFile(tmp / "dec.raw");
    // Each mono 16-bit sample takes two bytes, and only the middle half is scanned: for 22050
    // samples, from is 5512 and to is 16537.
    const size_t n = raw.size() / 2, from = n / 4, to = 3 * n / 4;
    // The little-endian word is reinterpreted as a two's-complement sample, so 0xFFFF reads as -1.
    auto at = [&](size_t i) { return static_cast<int16_t>(pw::readU16le(&raw[2 * i])); };
    size_t first = 0, last = 0, rises = 0;
    // Starting at from + 1 keeps i - 1 inside the window.
    for (size_t i = from + 1; i < to; ++i)
        if (at(i - 1) < 0 && at(i) >= 0) {
            // Periods are counted from the first rise, not from the window's edge, so a partial
            // cycle at the start stays out of the measure.
            if (rises == 0) first = i;
            last = i;
            ++rises;
        }
    // Fewer than two rises span no whole period. Returning 0 then fails the caller's EXPECT_NEAR
    // instead of dividing by zero.
    if (rises < 2) return 0;
    // rises - 1 whole periods fill last - first samples. For example, 501 rises spread over 11025
    // samples at 22050 Hz give 500 × 22050 / 11025 = 1000 Hz.
    return static_cast<double>(rises - 1) * rate / static_cast<double>(last - first);
}

// The integrated loudness ffmpeg's ebur128 filter measures.
double ffmpegLufs(const fx::TempDir& tmp, const std::string& wav) {
    // ffmpeg prints its ebur128 summary on stderr, hence 2>&1. grep keeps the line after
    // "Integrated loudness", where the "I: … LUFS" value stands, and sed strips it to the bare
    // number. The braces make the pipeline one command.
    const RunResult r = shell(tmp, "{ ffmpeg -nostats -hide_banner -i " + wav +
                                       " -af ebur128 -f null - 2>&1 | grep -A1 'Integrated "
                                       "loudness' | sed -n 's/ *I: *\\(.*\\) LUFS/\\1/p'; }");
    EXPECT_EQ(r.code, 0) << r.err;
    // atof yields 0.0 when nothing was printed, and that value then fails the comparison with the
    // expected level.
    return std::atof(r.out.c_str());
}

// The highest sample in dBFS, as sox stats gives it.
double soxPeakDb(const fx::TempDir& tmp, const std::string& wav) {
    const RunResult r =
        shell(tmp, "{ sox " + wav + " -n stats 2>&1 | awk '/Pk lev dB/ {print $4; exit}'; }");
    EXPECT_EQ(r.code, 0) << r.err;
    return std::atof(r.out.c_str());
}

// The first column of `packwright loudness`' line for `name`.
double reportedLufs(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    // The name must end the line, and the line must be longer than the name so that a first column
    // exists. An indented name such as "  sine" therefore matches an archive entry but not
    // "sine.wav".
    for (std::string line; std::getline(lines, line);)
        if (line.size() > name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0) {
            std::istringstream words(line);
            std::string lufs;
            words >> lufs;
            // The report prints -inf for a sound with no loudness. It is mapped to -INFINITY so
            // callers can test it with isinf.
            return lufs == "-inf" ? -INFINITY : std::atof(lufs.c_str());
        }
    // ADD_FAILURE marks the test failed but lets the caller go on, so one missing line does not
    // hide the others.
    ADD_FAILURE() << "no line for " << name << " in:\n" << out;
    return 0;
}

TEST(Resampling, KeepsLengthRateAndPitch) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    // Each row makes an input with sox, converts it with packwright, and then checks the output's
    // header, length and pitch.
    struct Case {
        const char* name;
        std::string make;  // writes in.wav with sox
        uint32_t inRate, frames;
        double toneHz;
        std::string run;  // the packwright command, writing out.cau or out.wav
        std::string out;
        uint32_t outRate;
        unsigned outChannels;
        bool adpcm;
    };
    // Each input is a one-second tone at half scale, so its frame count equals its rate, as every
    // row's frames field shows.
    auto sine = [](uint32_t rate, int bits, int ch, double hz) {
        return "sox -D -n -r " + std::to_string(rate) + " -b " + std::to_string(bits) + " -c " +
               std::to_string(ch) + " in.wav synth 1 sine " + std::to_string(hz) + " vol 0.5";
    };
    const Case cases[] = {
        {"down, stereo", sine(44100, 16, 2, 1000), 44100, 44100, 1000,
         "wav2cau --rate 22050 in.wav -o out.cau", "out.cau", 22050, 2, false},
        {"up, mono", sine(11025, 16, 1, 440), 11025, 11025, 440,
         "wav2cau --rate 44100 in.wav -o out.cau", "out.cau", 44100, 1, false},
        {"8-bit", sine(22050, 8, 1, 300), 22050, 22050, 300,
         "wav2cau --rate 11025 in.wav -o out.cau", "out.cau", 11025, 1, false},
        {"24-bit 96 kHz to mono", sine(96000, 24, 2, 2000), 96000, 96000, 2000,
         "wav2cau --mono --rate 22050 in.wav -o out.cau", "out.cau", 22050, 1, false},
        {"odd ratio", sine(48000, 16, 1, 700), 48000, 48000, 700,
         "wav2cau --rate 44100 in.wav -o out.cau", "out.cau", 44100, 1, false},
        {"ADPCM in a CAU", sine(44100, 16, 1, 1000), 44100, 44100, 1000,
         "wav2cau --adpcm --rate 22050 in.wav -o out.cau", "out.cau", 22050, 1, true},
        {"ADPCM WAV", sine(48000, 16, 2, 500), 48000, 48000, 500,
         "adpcm in.wav --rate 22050 -o out.wav", "out.wav", 22050, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output is removed first so that a file left by the previous row cannot pass for this
        // row's result.
        std::filesystem::remove(tmp / c.out);
        ASSERT_EQ(shell(tmp, c.make).code, 0);
        const RunResult r = packwright(tmp, c.run);
        ASSERT_EQ(r.code, 0) << r.err;
        // The command reports the rate it wrote on stderr, for example "22050 Hz".
        EXPECT_TRUE(contains(r.err, std::to_string(c.outRate) + " Hz")) << r.err;

        std::string wav = c.out;
        uint64_t frames = 0;
        if (c.out == "out.cau") {
            const fx::Bytes cau = fx::readFile(tmp / "out.cau");
            ASSERT_GE(cau.size(), pw::kCauHeaderSize);
            const pw::CauHeader h = pw::decodeCauHeader(cau.data());
            EXPECT_EQ(h.sampleRate, c.outRate);
            EXPECT_EQ(h.channels, c.outChannels);
            EXPECT_EQ(h.codec, c.adpcm ? 1 : 0);
            // sampleCount is divided by two bytes per sample times the channels, for ADPCM too.
            // For example, 88200 for stereo gives 22050 frames.
            frames = h.sampleCount / (2u * h.channels);
            // The CAU is decoded back to WAV so that toneHz can read it with sox. --force lets
            // dec.wav from an earlier row be overwritten.
            ASSERT_EQ(packwright(tmp, "cau2wav out.cau -o dec.wav --force").code, 0);
            wav = "dec.wav";
        } else {
            const RunResult info = shell(tmp, "soxi -r " + c.out);
            ASSERT_EQ(info.code, 0) << info.err;
            const uint32_t rate = static_cast<uint32_t>(std::atol(info.out.c_str()));
            // soxi counts whole blocks; the fact chunk, which the command
            // reports, holds the length.
            const size_t at = r.out.find(" (");
            ASSERT_NE(at, std::string::npos) << r.out;
            // The frame count is the number right after " (" in the command's stdout.
            frames = std::strtoull(r.out.c_str() + at + 2, nullptr, 10);
            EXPECT_EQ(rate, c.outRate);
        }
        // The expected length scales by the rate ratio: the odd-ratio row gives 48000 × 44100 /
        // 48000 = 44100 frames, and one frame either way is allowed.
        const double want = static_cast<double>(c.frames) * c.outRate / c.inRate;
        EXPECT_NEAR(static_cast<double>(frames), want, 1.0);
        // The pitch must hold within 0.2%, for example 1000 ± 2 Hz. If the header's rate changed
        // without the samples being resampled, the pitch would move by the rate ratio.
        EXPECT_NEAR(toneHz(tmp, wav, c.outRate), c.toneHz, c.toneHz * 0.002);
    }
}

TEST(Resampling, ExactRefusesAnotherRateAndKeepsTheSameOne) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    // Half a second at 44100 Hz, 16-bit mono, is 22050 frames, or 44100 bytes of samples.
    ASSERT_EQ(shell(tmp, "sox -D -n -r 44100 -b 16 -c 1 in.wav synth 0.5 sine 440").code, 0);
    for (const std::string run : {"wav2cau --exact --rate 22050 in.wav -o out.cau",
                                  "adpcm --exact --rate 22050 in.wav -o out.wav"}) {
        SCOPED_TRACE(run);
        // Both commands must refuse with exit 1 and leave no output file behind.
        const RunResult r = packwright(tmp, run);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(contains(r.err, "44100 Hz, not the 22050 Hz asked")) << r.err;
        EXPECT_TRUE(contains(r.err, "drop --exact")) << r.err;
        EXPECT_FALSE(std::filesystem::exists(tmp / "out.cau"));
        EXPECT_FALSE(std::filesystem::exists(tmp / "out.wav"));
    }
    // Already at the rate: copied byte for byte.
    const RunResult same = packwright(tmp, "wav2cau --exact --rate 44100 in.wav -o out.cau");
    ASSERT_EQ(same.code, 0) << same.err;
    const fx::Bytes wav = fx::readFile(tmp / "in.wav"), cau = fx::readFile(tmp / "out.cau");
    // The CAU's bytes after its header must equal the WAV's last 44100 bytes, which are all of its
    // sample data.
    EXPECT_TRUE(std::equal(cau.begin() + pw::kCauHeaderSize, cau.end(), wav.end() - 44100));
    // Level options change every sample, which --exact forbids.
    EXPECT_EQ(packwright(tmp, "wav2cau --exact --peak -1 in.wav").code, 2);
}

TEST(Resampling, RateAdviceNamesTheFix) {
    fx::TempDir tmp;
    struct Case {
        uint32_t rate;
        std::string advice;
    };
    // The advice names 100000 and 100 as the nearest playable rates for rates above and below that
    // range.
    const Case cases[] = {
        {192000, "--rate 44100 (or --rate 100000, the nearest rate the game plays)"},
        {50, "--rate 44100 (or --rate 100, the nearest rate the game plays)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // The WAV is still converted (exit 0), and the advice appears both in wav2cau's warning
        // and in info's output.
        fx::writeFile(tmp / "in.wav", fx::pcmWav(fx::pattern(400), 1, c.rate, 16));
        const RunResult r = packwright(tmp, "wav2cau in.wav -o out.cau");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "stays silent; convert it with " + c.advice)) << r.err;
        const RunResult info = packwright(tmp, "info in.wav");
        EXPECT_TRUE(contains(info.out, c.advice)) << info.out;
    }
    // 4000 bytes of 16-bit mono are 2000 frames at 44100 Hz, so --rate 22050 makes 1000 of them.
    fx::writeFile(tmp / "in.wav", fx::pcmWav(fx::pattern(4000), 1, 44100, 16));
    EXPECT_TRUE(contains(packwright(tmp, "info in.wav").out,
                         "resampling      --rate 22050 makes it 1000 frames of 22050 Hz"));
}

TEST(Resampling, AddIntoEffectsNotesRatesTooFastForImpacts) {
    fx::TempDir tmp;
    // door.wav is converted and then removed, so the folder packs only door.cau.
    std::filesystem::create_directory(tmp / "fx");
    fx::writeFile(tmp / "fx" / "door.wav", fx::pcmWav(fx::pattern(400), 1, 22050, 16));
    ASSERT_EQ(packwright(tmp, "wav2cau fx/door.wav").code, 0);
    std::filesystem::remove(tmp / "fx" / "door.wav");
    ASSERT_EQ(packwright(tmp, "pack fx -o Effects.tpa --placeholder " PLACEHOLDER_CAU).code, 0);
    fx::writeFile(tmp / "fast.wav", fx::pcmWav(fx::pattern(400), 1, 44100, 16));
    fx::writeFile(tmp / "slow.wav", fx::pcmWav(fx::pattern(400), 1, 22050, 16));
    // Other.tpa is a byte copy of Effects.tpa, so any difference in the note can come only from
    // the archive's name.
    std::filesystem::copy_file(tmp / "Effects.tpa", tmp / "Other.tpa");
    const RunResult fx1 = packwright(tmp, "add Effects.tpa fast.wav slow.wav");
    ASSERT_EQ(fx1.code, 0) << fx1.err;
    EXPECT_TRUE(contains(fx1.err, "fast.wav: 44100 Hz; as an impact")) << fx1.err;
    EXPECT_TRUE(contains(fx1.err, "--rate 22050 keeps it playing")) << fx1.err;
    // A file already at 22050 Hz draws no note.
    EXPECT_FALSE(contains(fx1.err, "slow.wav: 22050 Hz")) << fx1.err;
    const RunResult other = packwright(tmp, "add Other.tpa fast.wav");
    EXPECT_FALSE(contains(other.err, "as an impact")) << other.err;
    // Resampled on the way in, there is nothing to note.
    const RunResult fixed = packwright(tmp, "add Effects.tpa --replace --rate 22050 fast.wav");
    ASSERT_EQ(fixed.code, 0) << fixed.err;
    EXPECT_FALSE(contains(fixed.err, "as an impact")) << fixed.err;
}

// Files sox makes the same on every run (-D, no dither; -R, a fixed seed),
// with the loudness ffmpeg's ebur128 filter measured on them once.
struct Fixture {
    const char* name;
    std::string make;
    double lufs;  // -INFINITY: too short to have one
};
const Fixture kFixtures[] = {
    {"sine.wav", "sox -D -n -r 22050 -b 16 -c 1 sine.wav synth 3 sine 1000 vol 0.1", -23.0},
    {"pink.wav", "sox -D -R -n -r 44100 -b 16 -c 2 pink.wav synth 4 pinknoise vol 0.3", -21.1},
    {"low8.wav", "sox -D -n -r 11025 -b 8 -c 1 low8.wav synth 2 sine 300 vol 0.5", -9.7},
    {"deep.wav", "sox -D -n -r 48000 -b 24 -c 2 deep.wav synth 3 sine 200 sine 3000 vol 0.05",
     -24.5},
    {"short.wav", "sox -D -n -r 22050 -b 16 -c 1 short.wav synth 0.2 sine 500", -INFINITY},
};

TEST(Loudness, MeasuresAsEbuR128Does) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    // Each name is prefixed with a space so the string can be appended to the command as it is.
    std::string files;
    for (const Fixture& f : kFixtures) {
        ASSERT_EQ(shell(tmp, f.make).code, 0) << f.make;
        files += std::string(" ") + f.name;
    }
    // The same sounds as CAU files and inside an archive.
    ASSERT_EQ(packwright(tmp, "wav2cau sine.wav low8.wav").code, 0);
    ASSERT_EQ(shell(tmp, "mkdir pack && cp sine.cau low8.cau pack/").code, 0);
    // The archive is written into the packed folder, which is why the command below reads
    // pack/sounds.tpa.
    ASSERT_EQ(packwright(tmp, "pack pack sounds.tpa --placeholder " PLACEHOLDER_CAU).code, 0);

    const RunResult r = packwright(tmp, "loudness" + files + " sine.cau low8.cau pack/sounds.tpa");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const double got = reportedLufs(r.out, f.name);
        // short.wav must come out as negative infinity, not as a finite number.
        if (std::isinf(f.lufs))
            EXPECT_TRUE(std::isinf(got) && got < 0) << got;
        else
            EXPECT_NEAR(got, f.lufs, 0.1);
    }
    EXPECT_NEAR(reportedLufs(r.out, "sine.cau"), -23.0, 0.1);
    EXPECT_NEAR(reportedLufs(r.out, "low8.cau"), -9.7, 0.1);
    // Archive entries are listed indented and without their extension. Converting and packing must
    // keep their loudness within 0.1 LU of the WAVs'.
    EXPECT_NEAR(reportedLufs(r.out, "  sine"), -23.0, 0.1);
    EXPECT_NEAR(reportedLufs(r.out, "  low8"), -9.7, 0.1);

    // The missing file makes the exit code 1 and is named on stderr, yet sine.wav after it is
    // still measured on stdout.
    const RunResult bad = packwright(tmp, "loudness nothing.cau sine.wav");
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(contains(bad.err, "nothing.cau")) << bad.err;
    EXPECT_TRUE(contains(bad.out, "sine.wav")) << bad.out;
}

TEST(Loudness, LevelOptionsReachTheirTarget) {
    fx::TempDir tmp;
    ASSERT_TRUE(fx::haveDecoders(tmp));
    for (const Fixture& f : kFixtures) ASSERT_EQ(shell(tmp, f.make).code, 0) << f.make;
    struct Case {
        const char* name;
        std::string args;  // of wav2cau, writing out.cau
        double lufs;       // ffmpeg's measure of the result; NAN: not checked
        double peakAtMost;
        double peak;  // sox's peak of the result; NAN: not checked
        // This flag says whether stderr must report the limiter holding peaks at -1.0 dBFS.
        bool limited;
    };
    // Gain case: sine.wav at -23 LUFS with -6 dB gives -29 LUFS, and its 0.1 amplitude peak of -20
    // dBFS drops to -26. The "louder, limited" case expects the limiter, so only its peak ceiling
    // is checked.
    const Case cases[] = {
        {"quieter", "--loudness -30 pink.wav", -30.0, -1.0, NAN, false},
        {"louder, limited", "--loudness -10 pink.wav", NAN, -1.0, NAN, true},
        {"resampled first", "--rate 22050 --loudness -18 deep.wav", -18.0, -1.0, NAN, false},
        {"peak", "--peak -3 deep.wav", NAN, 0.0, -3.0, false},
        {"peak of 8-bit", "--peak -1 low8.wav", NAN, 0.0, -1.0, false},
        {"gain", "--gain -6 sine.wav", -29.0, 0.0, -26.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = packwright(tmp, "wav2cau " + c.args + " -o out.cau");
        ASSERT_EQ(r.code, 0) << r.err;
        // Each level option reports its result after "; now " on stderr.
        EXPECT_TRUE(contains(r.err, "; now ")) << r.err;
        EXPECT_EQ(contains(r.err, "peaks limited to -1.0 dBFS"), c.limited) << r.err;
        ASSERT_EQ(packwright(tmp, "cau2wav out.cau -o out.wav --force").code, 0);
        if (!std::isnan(c.lufs)) {
            EXPECT_NEAR(ffmpegLufs(tmp, "out.wav"), c.lufs, 0.1);
        }
        const double peak = soxPeakDb(tmp, "out.wav");
        // The 0.01 dB margin absorbs rounding in sox's two-decimal report.
        EXPECT_LE(peak, c.peakAtMost + 0.01);
        if (!std::isnan(c.peak)) {
            EXPECT_NEAR(peak, c.peak, 0.1);
        }
    }
    // A sound too short for a loudness keeps its level, and says so.
    const RunResult shortOne = packwright(tmp, "wav2cau --loudness -20 short.wav -o out.cau");
    ASSERT_EQ(shortOne.code, 0) << shortOne.err;
    EXPECT_TRUE(contains(shortOne.err, "loudness -inf LUFS")) << shortOne.err;
    EXPECT_TRUE(contains(shortOne.err, "gain +0.0 dB")) << shortOne.err;
}

TEST(Loudness, LevelOptionsAreCheckedBeforeAnyWork) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "in.wav", fx::pcmWav(fx::pattern(400), 1, 22050, 16));
    // Each argument set must be refused with exit 2 and no in.cau written. The sets cover a peak
    // or loudness above 0, two level options together, rates outside 100 to 100000, and NaN
    // values.
    for (const std::string args :
         {"--peak 1", "--loudness 3", "--peak -1 --gain 2", "--loudness -20 --peak -1", "--rate 99",
          "--rate 100001", "--gain nan", "--peak nan"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(packwright(tmp, "wav2cau " + args + " in.wav").code, 2);
        EXPECT_FALSE(std::filesystem::exists(tmp / "in.cau"));
    }
}

}  // namespace
