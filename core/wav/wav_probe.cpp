// The chunk walk and the probe; the layout is in wav_probe.h.
#include "wav_probe.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "byte_source.h"
#include "bytes.h"
#include "ima_adpcm.h"

namespace pw {

namespace {

// Marks the file Unsupported with the code and the reason, and keeps the fields already found.
WavProbe unsupported(WavProbe p, const char* code, std::string why) {
    p.kind = WavKind::Unsupported;
    p.refusal.code = code;
    p.refusal.why = std::move(why);
    return p;
}

}  // namespace

// The RIFF size in bytes 4 to 7 is not looked at.
bool hasRiffWaveMagic(const uint8_t* bytes, size_t count) {
    return count >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
           std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

namespace {

// Reads only the first format chunk and the first readable fact chunk, and stops at the first data
// chunk, so chunks after the data are never visited.
WavProbe walkChunks(ByteSource& src, uint64_t fileSize) {
    WavProbe p;
    uint8_t riff[12];
    if (!src.readAt(0, riff, 12))
        return unsupported(p, "wav-too-short", "too short to be a WAV file");
    if (!hasRiffWaveMagic(riff, sizeof riff))
        return unsupported(p, "not-riff-wave", "not a RIFF WAVE file");

    bool haveFmt = false, haveData = false, fmtCut = false;
    walkRiffChunks(src, 12, [&](const uint8_t* id, uint32_t size, uint64_t body) {
        // Only the first format chunk counts; any later one is ignored.
        if (std::memcmp(id, "fmt ", 4) == 0 && !haveFmt) {
            uint8_t fmt[16] = {};
            size_t want = std::min<uint32_t>(size, 16);
            // A failed read is noted, not returned at once. The fields still parse from the zeroed
            // buffer, and the cut is reported only after the size checks below.
            fmtCut = !src.readAt(body, fmt, want);
            haveFmt = true;
            p.fmtChunkSize = size;
            p.fmtOffset = body;
            p.formatTag = readU16le(fmt + kFmtTagOffset);
            // Only the low byte of the channels, and of the bits below, is kept, as the header
            // says the game reads them.
            p.channels = fmt[kFmtChannelsOffset];
            p.sampleRate = readU32le(fmt + kFmtRateOffset);
            p.blockAlign = readU16le(fmt + kFmtBlockAlignOffset);
            p.bitsPerSample = fmt[kFmtBitsOffset];
        } else if (std::memcmp(id, "fact", 4) == 0 && size >= 4 && !p.hasFact) {
            uint8_t fact[4];
            if (src.readAt(body, fact, 4)) {
                p.hasFact = true;
                p.sampleCount = readU32le(fact);
            }
        } else if (std::memcmp(id, "data", 4) == 0) {
            haveData = true;
            p.dataOffset = body;
            p.declaredDataSize = size;
            // The size is clamped to the bytes the file holds after the body starts: a data chunk
            // declaring 1000000 bytes, with its body at 44 in a 1044-byte file, gets 1000.
            // Returning false ends the walk.
            p.dataSize = static_cast<uint32_t>(std::min<uint64_t>(size, fileSize - body));
            return false;
        }
        return true;
    });

    if (!haveFmt) return unsupported(p, "no-fmt-chunk", "no format chunk");
    // The kind is decided by the chunk's size alone, not its format tag: 16 bytes is PCM, and 20
    // bytes is IMA ADPCM in blocks of 1028 or 2056.
    if (p.fmtChunkSize == 16) {
        p.kind = WavKind::Pcm;
    } else if (p.fmtChunkSize == 20) {
        if (p.blockAlign != 1028 && p.blockAlign != 2056) {
            p.kind = WavKind::BadBlockAlign;
            p.refusal.code = "bad-block-align";
            p.refusal.why =
                "block alignment " + std::to_string(p.blockAlign) + "; the game takes 1028 or 2056";
            return p;
        }
        p.kind = WavKind::ImaAdpcm;
    } else {
        return unsupported(p, "bad-fmt-size",
                           "format chunk of " + std::to_string(p.fmtChunkSize) +
                               " bytes; the game takes 16 (PCM) or 20 (IMA ADPCM)");
    }
    // A bad size or block alignment is reported before a cut-short chunk.
    if (fmtCut) return unsupported(p, "fmt-cut-short", "format chunk cut short");
    if (!haveData) return unsupported(p, "no-data-chunk", "no data chunk");
    // Without a fact chunk, the frame count comes from the blocks.
    if (p.kind == WavKind::ImaAdpcm && !p.hasFact)
        p.sampleCount = imaFramesInData(p.dataSize, p.blockAlign, p.channels);
    return p;
}

}  // namespace

uint32_t imaFramesInData(uint32_t dataSize, uint32_t blockAlign, uint32_t channels) {
    // Each block must be larger than 4 bytes per channel to hold any frames; otherwise the count
    // is 0.
    if (channels == 0 || blockAlign <= 4 * channels) return 0;
    // For 5000 bytes in 1028-byte blocks: 4 whole blocks times their frames, plus the frames in
    // the remaining 888 bytes.
    uint64_t frames = (dataSize / blockAlign) * imaFramesInBlockBytes(blockAlign, channels) +
                      imaFramesInBlockBytes(dataSize % blockAlign, channels);
    // The count is capped at the largest 32-bit value, not wrapped.
    return static_cast<uint32_t>(std::min<uint64_t>(frames, 0xFFFFFFFFu));
}

// Both the read status and the refusal carry the reason under the code read-failed, and the kind
// keeps its default of Unsupported.
WavProbe unreadableWav(std::string why) {
    WavProbe p;
    p.read = Status::failure(why, "read-failed");
    p.refusal.why = std::move(why);
    p.refusal.code = "read-failed";
    return p;
}

WavProbe probeWav(const std::string& path) {
    FileSource src;
    if (Status s = src.open(path); !s.ok()) return unreadableWav(s.why);
    WavProbe p = probeWavSource(src);
    // The path is put in front of both the read status and the refusal, which then hold the same
    // text.
    if (!p.read.ok()) p.read.why = p.refusal.why = path + ": " + p.read.why;
    return p;
}

WavProbe probeWavSource(ByteSource& src) {
    WavProbe p = walkChunks(src, src.size());
    // The chunk walk stops quietly on a failed read, so the failure is checked afterwards, and it
    // replaces the whole probe.
    if (src.failed()) return unreadableWav("read failed");
    return p;
}

// The file's length is passed apart from the bytes held, so the data size clamps against the whole
// file even when only its beginning is in memory.
WavProbe probeWavBytes(const uint8_t* bytes, size_t count, uint64_t fileSize) {
    MemorySource src(bytes, count);
    return walkChunks(src, fileSize);
}

}  // namespace pw
