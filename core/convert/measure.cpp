/*
 * Measures the sample peak and integrated loudness of a sound stored in a WAV or CAU file by
 * streaming its samples through a LevelMeter. measureSoundFile tells the two apart by a leading
 * "RIFF". WAV files go through the probe and format reader. CAU files go through readCau and
 * measureCauSound, which builds a WavFormat describing the headerless sample data. Both paths end
 * in measureFormat, which seeks to the data, feeds chunks of float frames to the meter and reports
 * level, rate, channels and duration.
 */
#include "measure.h"

#include <cstring>
#include <vector>

#include "cau_reader.h"
#include "ima_adpcm.h"
#include "wav_decode.h"
#include "wav_probe.h"

namespace pw {

namespace {

// Frames per read; the sample buffer holds this many frames times the channel count in floats.
constexpr size_t kChunkFrames = 4096;

Result<SoundLevel> measureFormat(InFile& in, const WavFormat& format) {
    // A format the reader refused carries its own reason, which is passed on under the code
    // "not-measurable".
    if (!format.ok()) return Result<SoundLevel>::failure(format.refusal.what, "not-measurable");
    if (format.channels == 0 || format.sampleRate == 0)
        return Result<SoundLevel>::failure("no channels or no sample rate", "not-measurable");
    // The sample reader starts at the first data byte, so this seek must come before any read.
    if (Status s = in.seek(format.dataOffset); !s.ok()) return s;
    LevelMeter meter(format.channels, format.sampleRate);
    if (!meter.status().ok()) return meter.status();
    WavSampleReader reader(format);
    std::vector<float> samples(kChunkFrames * format.channels);
    uint64_t frames = 0;
    for (;;) {
        size_t got = 0;
        if (Status s = reader.read(in, samples.data(), kChunkFrames, got); !s.ok()) return s;
        // A read that yields no frames marks the end of the data.
        if (got == 0) break;
        meter.add(samples.data(), got);
        frames += got;
    }
    SoundLevel l;
    l.level = meter.result();
    l.rate = format.sampleRate;
    l.channels = format.channels;
    // The duration comes from the frames actually read, not from a header count; for example,
    // 88200 frames at 44100 Hz give 2.0 s.
    l.seconds = static_cast<double>(frames) / format.sampleRate;
    return Result<SoundLevel>::of(l);
}

}  // namespace

Result<SoundLevel> measureCauSound(FileSource& file, const CauHeader& h, uint64_t dataOffset) {
    // The sample data read as the headerless WAV data it is.
    WavFormat f;
    f.channels = h.channels;
    f.sampleRate = h.sampleRate;
    f.dataOffset = dataOffset;
    f.dataSize = h.dataSize;
    if (h.codec == 1) {
        f.type = SampleType::ImaAdpcm;
        f.formatTag = kWavFormatImaAdpcm;
        f.blockAlign = h.blockAlign;
        f.containerBits = f.validBits = 4;
        // The decoded length, in 16-bit frames.
        f.frames = h.channels ? h.sampleCount / (2u * h.channels) : 0;
        // A block size that holds no whole IMA block is refused here, before anything is read.
        if (imaSamplesPerBlock(h.blockAlign, h.channels) == 0)
            return Result<SoundLevel>::failure(
                "IMA ADPCM in blocks of " + std::to_string(h.blockAlign) + " bytes cannot be read",
                "not-measurable");
    } else if (h.codec == 0 && (h.bitsPerSample == 8 || h.bitsPerSample == 16)) {
        f.type = SampleType::Int;
        f.formatTag = 1;
        f.containerBits = f.validBits = h.bitsPerSample;
        f.blockAlign = h.channels * (h.bitsPerSample / 8u);
        // PCM frames are the data bytes divided by the frame size; any partial frame at the end is
        // dropped.
        f.frames = f.blockAlign ? h.dataSize / f.blockAlign : 0;
    } else {
        return Result<SoundLevel>::failure(codecName(h.codec) + " with " +
                                               std::to_string(h.bitsPerSample) +
                                               " bits per sample cannot be read",
                                           "not-measurable");
    }
    return measureFormat(file.file(), f);
}

Result<SoundLevel> measureSoundFile(const std::string& path) {
    FileSource src;
    if (Status s = src.open(path); !s.ok()) return s;
    uint8_t magic[4] = {};
    // A file shorter than four bytes fails readAt and is tried as CAU.
    if (src.readAt(0, magic, 4) && std::memcmp(magic, "RIFF", 4) == 0) {
        const WavProbe probe = probeWavSource(src);
        const WavFormat format = readWavFormat(src, probe);
        // The probe and format reader do not return read errors themselves, so the source's
        // failure flag is checked before measuring.
        if (src.failed()) return Result<SoundLevel>::failure(path + ": read failed", "read-failed");
        Result<SoundLevel> r = measureFormat(src.file(), format);
        if (!r.ok()) r.status.why = path + ": " + r.status.why;
        return r;
    }
    const CauRead cau = readCau(src);
    if (!cau.ok()) return Result<SoundLevel>::failure(path + ": " + cau.why, cau.code);
    Result<SoundLevel> r = measureCauSound(src, cau.info.header, cau.info.dataOffset);
    if (!r.ok()) r.status.why = path + ": " + r.status.why;
    return r;
}

}  // namespace pw
