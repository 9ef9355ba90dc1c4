// PCM WAV files encoded as IMA ADPCM in the game's block sizes. The WAV file
// written is the 60-byte-header layout of wav_writer.cpp, its fact chunk
// counting the input's frames, not the padded blocks'.
#include "adpcm_convert.h"

#include <algorithm>
#include <vector>

#include "byte_source.h"
#include "bytes.h"
#include "game_ready.h"
#include "ima_adpcm.h"
#include "wav_writer.h"

namespace pw {

namespace {

// This text is the `why` of every refuse() here and ends the makeReady-off refusal message.
constexpr const char* kAccepted = "IMA ADPCM encoding takes 8- or 16-bit PCM, mono or stereo";

// Every refusal made here has the code "not-encodable".
AdpcmPlan refuse(std::string what) {
    AdpcmPlan p;
    p.refusal.what = std::move(what);
    p.refusal.why = kAccepted;
    p.refusal.code = "not-encodable";
    return p;
}

std::string formatName(uint16_t tag) {
    switch (tag) {
        case kWavFormatFloat:
            return "floating-point samples";
        case kWavFormatImaAdpcm:
            return "IMA ADPCM";
        case kWavFormatExtensible:
            return "an extensible format chunk";
        default:
            return "format tag " + std::to_string(tag);
    }
}

}  // namespace

// The checks run in order: readable, not already IMA ADPCM, a 16- or 18-byte PCM format chunk with
// data found, PCM tag, 8 or 16 bits, 1 or 2 channels, a nonzero rate. After that the output sizes
// are derived.
AdpcmPlan planAdpcm(const WavProbe& probe) {
    // An unreadable WAV keeps the probe's own reason and gets the code "read-failed"; no `why` is
    // added.
    if (!probe.read.ok()) {
        AdpcmPlan p;
        p.refusal.what = probe.read.why;
        p.refusal.code = "read-failed";
        return p;
    }
    // An 18-byte format chunk is PCM with an empty extension, as some tools
    // write it; the game would refuse it, but its samples encode fine.
    const bool pcmChunk = probe.fmtChunkSize == 16 || probe.fmtChunkSize == 18;
    if (probe.kind == WavKind::ImaAdpcm)
        return refuse("already IMA ADPCM (the game takes it as it is)");
    // A missing data chunk or an unusual chunk size is reported by format name for a 20-byte chunk
    // or a non-PCM tag, and otherwise with the probe's own reason.
    if (!pcmChunk || probe.dataOffset == 0) {
        if (probe.fmtChunkSize == 20 || probe.formatTag != kWavFormatPcm)
            return refuse(formatName(probe.formatTag));
        return refuse(probe.refusal.why.empty() ? "not a PCM WAV file" : probe.refusal.why);
    }
    if (probe.formatTag != kWavFormatPcm) return refuse(formatName(probe.formatTag));
    if (probe.bitsPerSample != 8 && probe.bitsPerSample != 16)
        return refuse(std::to_string(probe.bitsPerSample) + "-bit samples");
    if (probe.channels != 1 && probe.channels != 2)
        return refuse(std::to_string(probe.channels) + " channels");
    if (probe.sampleRate == 0) return refuse("a sample rate of 0");

    AdpcmPlan p;
    p.channels = probe.channels;
    p.bitsPerSample = probe.bitsPerSample;
    p.sampleRate = probe.sampleRate;
    p.dataOffset = probe.dataOffset;
    // A trailing partial frame is dropped. For example, 16-bit stereo has 4-byte frames, so
    // dataSize 10 gives 2 frames.
    p.frames = probe.dataSize / (p.channels * p.bitsPerSample / 8);
    p.blockAlign = imaGameBlockAlign(p.channels);
    // Rounds up, so a sound whose frames do not fill the last block still gets one more block.
    p.blocks = (p.frames + kImaGameSamplesPerBlock - 1) / kImaGameSamplesPerBlock;
    // Each block is at most half the PCM it holds, so the size fits in 32 bits.
    p.dataSize = p.blocks * p.blockAlign;
    // The decoded size is counted at 16 bits whatever the input's width. For example, 1000 frames
    // of 8-bit mono give 2000 bytes.
    p.decodedBytes = p.frames * p.channels * 2;
    return p;
}

// headerSize and captionOffset keep their defaults, 36 and 0; a caller adding a caption sets them.
CauHeader makeImaCauHeader(const AdpcmPlan& plan) {
    CauHeader h;
    h.blockAlign = plan.blockAlign;
    h.dataSize = plan.dataSize;
    h.sampleCount = plan.decodedBytes;
    h.sampleRate = plan.sampleRate;
    // IMA ADPCM decodes to 16-bit samples, so the header states 16 whatever the input's width.
    h.bitsPerSample = 16;
    h.channels = static_cast<uint8_t>(plan.channels);
    h.codec = 1;
    return h;
}

Status writeImaAdpcmData(InFile& wav, const AdpcmPlan& plan, AtomicOutFile& out,
                         ImaStreamOptions encode) {
    // Seeking to the plan's dataOffset makes the file's current position irrelevant.
    if (Status s = wav.seek(plan.dataOffset); !s.ok()) return s;
    const size_t frameBytes = plan.channels * plan.bitsPerSample / 8;
    std::vector<uint8_t> raw(kImaGameSamplesPerBlock * frameBytes);
    std::vector<int16_t> samples(kImaGameSamplesPerBlock * plan.channels);
    // The block total is overwritten with the plan's, so progress counts against the blocks
    // actually written.
    encode.blocks = plan.blocks;
    ImaStreamEncoder encoder(
        plan.channels, [&out](const uint8_t* block, size_t size) { return out.write(block, size); },
        std::move(encode));
    // Each pass reads up to one block's frames, widens them to int16 and pushes them; the last
    // pass may be shorter.
    for (uint32_t done = 0; done < plan.frames;) {
        const size_t frames = std::min<uint32_t>(plan.frames - done, kImaGameSamplesPerBlock);
        if (Status s = wav.readExact(raw.data(), frames * frameBytes); !s.ok()) return s;
        for (size_t i = 0; i < frames * plan.channels; ++i)
            samples[i] = plan.bitsPerSample == 16 ? static_cast<int16_t>(readU16le(&raw[2 * i]))
                                                  // 8-bit WAV samples are unsigned around 128.
                                                  : static_cast<int16_t>((raw[i] - 128) * 256);
        if (Status s = encoder.push(samples.data(), frames); !s.ok()) return s;
        done += static_cast<uint32_t>(frames);
    }
    // Anything still held by the encoder is written by finish, and its status is returned.
    return encoder.finish();
}

namespace {

// The encoding of a WAV planAdpcm refuses, made game-ready; the plan's
// fields describe the output so that the same header serves.
AdpcmPlan readyAdpcmPlan(const ReadyPlan& ready) {
    // The refusal stays empty, so ok() is true; bitsPerSample is 16 because the ready samples are
    // 16-bit.
    AdpcmPlan p;
    p.channels = ready.outChannels;
    p.bitsPerSample = 16;
    p.sampleRate = ready.outRate;
    p.dataOffset = ready.in.dataOffset;
    p.frames = ready.outFrames;
    p.blockAlign = ready.blockAlign;
    p.blocks = ready.blocks;
    p.dataSize = ready.dataSize;
    p.decodedBytes = ready.decodedBytes;
    return p;
}

}  // namespace

AdpcmWavResult convertWavToImaWav(const std::string& wavPath, const std::string& outPath,
                                  const ImaWavOptions& options) {
    AdpcmWavResult r;
    FileSource source;
    if (r.status = source.open(wavPath); !r.status.ok()) return r;
    r.probe = probeWavSource(source);
    r.plan = planAdpcm(r.probe);
    // Files the encoder takes as they stand keep today's bytes; IMA ADPCM is
    // taken only in another block size than the game's, and re-encoded.
    ReadyPlan ready;
    WavFormat format;
    bool remake = false, onlyRate = false;
    // An unreadable probe leaves remake false, and the read refusal carried by the plan is
    // reported below.
    if (r.probe.read.ok()) {
        format = readWavFormat(source, r.probe);
        const bool toMono = options.mono && format.channels == 2;
        const bool reshape =
            format.ok() && reshapes(format, {options.mono, true, options.rate, options.level});
        // IMA ADPCM input is remade when the game would not take it or a change is asked; PCM
        // input is remade when planAdpcm refuses it or a change is asked.
        remake = r.probe.kind == WavKind::ImaAdpcm
                     ? !gameTakesAsIs(r.probe, format) || toMono || reshape
                     : !r.plan.ok() || toMono || reshape;
        // onlyRate marks a file that would be taken as it stands and that only the rate or level
        // asked would change; it chooses the wording of the refusal.
        onlyRate =
            reshape && !toMono &&
            (r.probe.kind == WavKind::ImaAdpcm ? gameTakesAsIs(r.probe, format) : r.plan.ok());
    }
    // format.ok() is required here; an unreadable format falls through to the plan's own refusal.
    if (remake && !options.makeReady && format.ok()) {
        r.refusedAsItStands = true;
        r.status = Status::failure(onlyRate ? std::to_string(format.sampleRate) + " Hz, not the " +
                                                  std::to_string(options.rate) + " Hz asked"
                                            : whatItIs(format) + "; " + kAccepted);
        return r;
    }
    if (remake) {
        ready = planReady(format, {options.mono, true, options.rate, options.level});
        if (!ready.ok()) {
            r.status = Status::failure(ready.refusal.what + "; " + whatTheGameTakes(format) + "; " +
                                       ready.refusal.remedy);
            return r;
        }
        // The plan is replaced so that the WAV header and the sizes describe the ready output.
        r.plan = readyAdpcmPlan(ready);
        r.changes = ready.changes();
    }
    if (!r.plan.ok()) {
        r.status = Status::failure(r.plan.refusal.text(), r.plan.refusal.code);
        return r;
    }
    InFile& wav = source.file();
    AtomicOutFile out;
    // The output is opened only after every refusal, so a refused input leaves `outPath`
    // untouched.
    if (r.status = out.open(outPath); !r.status.ok()) return r;
    ImaWavLayout layout;
    layout.channels = r.plan.channels;
    layout.sampleRate = r.plan.sampleRate;
    layout.blockAlign = r.plan.blockAlign;
    layout.samplesPerBlock = kImaGameSamplesPerBlock;
    layout.frames = r.plan.frames;
    layout.dataSize = r.plan.dataSize;
    const std::vector<uint8_t> header = imaWavHeader(layout);
    ImaStreamOptions encode;
    encode.threads = options.threads;
    encode.progress = options.progress;
    if (r.status = out.write(header.data(), header.size()); !r.status.ok()) return r;
    // A non-empty list of changes selects the game-ready writer, which also reports clipping and
    // level.
    if (!r.changes.empty()) {
        ReadyStats stats;
        if (r.status = writeReadyData(wav, ready, out, stats, encode); !r.status.ok()) return r;
        r.clipped = stats.clipped;
        r.levelled = ready.options.level.any();
        r.level = stats.level;
    } else if (r.status = writeImaAdpcmData(wav, r.plan, out, encode); !r.status.ok()) {
        return r;
    }
    r.status = out.commit();
    return r;
}

}  // namespace pw
