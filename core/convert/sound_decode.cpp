/*
 * Turns a CAU sound into the PCM bytes the game holds once the sound is loaded. decodeCauSound
 * reads the header it is given and refuses sounds the game would not play or that would decode to
 * more than kMaxDecodedSoundBytes. PCM data is then copied as it is, while IMA ADPCM is decoded
 * block by block through decodeIma. The one-argument overload reads the header from the file's own
 * first bytes and delegates to the other.
 */
#include "sound_decode.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "ima_adpcm.h"

namespace pw {

namespace {
std::string num(uint64_t v) { return std::to_string(v); }

// IMA ADPCM blocks decoded to 16-bit samples, `wanted` bytes of them: the
// decoded length sizes the game's buffer, so a short last block is decoded
// whole (its missing bytes as zeros) and cut there, and silence fills the rest.
Status decodeIma(ByteSource& cau, uint64_t offset, const CauHeader& h, std::vector<uint8_t>& out) {
    const uint32_t align = h.blockAlign;
    // The number of frames in one block; 0 means the block cannot hold the per-channel block
    // headers.
    const uint32_t frames = imaSamplesPerBlock(align, h.channels);
    if (frames == 0)
        return Status::failure("block alignment " + num(align) + " cannot hold IMA ADPCM for " +
                               num(h.channels) + " channels");
    // The output is sized to the header's decoded length and zero-filled up front. Blocks missing
    // at the end therefore leave silence, and decoded samples beyond this length are dropped.
    out.assign(h.sampleCount, 0);
    std::vector<uint8_t> block(align);
    std::vector<int16_t> samples(size_t{frames} * h.channels);
    const size_t blockBytes = samples.size() * 2;
    size_t at = 0;
    // Stops at the end of the data or as soon as the output is full, whichever comes first.
    for (uint64_t done = 0; done < h.dataSize && at < out.size(); done += align) {
        // The last block may be short; n is only the bytes that remain.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(align, h.dataSize - done));
        // The decoder always reads align bytes, so the buffer is zeroed each time to make a short
        // block's missing bytes zeros.
        std::fill(block.begin(), block.end(), 0);
        if (!cau.readAt(offset + done, block.data(), n)) return Status::failure("read failed");
        const ImaDecodeResult d =
            decodeImaBlock(block.data(), align, h.channels, samples.data(), true);
        if (!d.ok) return Status::failure("block at data byte " + num(done) + ": " + d.why);
        // One block's decoded bytes, cut at the end of the output.
        const size_t take = std::min(blockBytes, out.size() - at);
        for (size_t i = 0; i < take / 2; ++i)
            writeU16le(&out[at + 2 * i], static_cast<uint16_t>(samples[i]));
        at += take;
    }
    return Status::success();
}
}  // namespace

Result<DecodedSound> decodeCauSound(const CauHeaderBytes& header, ByteSource& cau) {
    CauRead read = readCau(header, cau);
    if (!read.ok()) return Result<DecodedSound>::failure(read.why, read.code);
    // Playability is judged by the header passed in, and only the first problem found is reported.
    if (Problems p = cauPlayProblems(header); !p.empty())
        return Result<DecodedSound>::failure(p.front().message, p.front().code);
    const CauHeader& h = read.info.header;
    DecodedSound s;
    s.sampleRate = h.sampleRate;
    s.channels = h.channels;
    // IMA ADPCM always decodes to 16-bit samples.
    s.bits = h.codec == 1 ? 16 : h.bitsPerSample;
    s.captions = std::move(read.info.captions);
    // The decoded length is sampleCount for IMA ADPCM, and the stored data size for PCM.
    const uint64_t decoded = h.codec == 1 ? h.sampleCount : h.dataSize;
    if (decoded > kMaxDecodedSoundBytes)
        return Result<DecodedSound>::failure(num(decoded) + " decoded bytes; too long to play here",
                                             "too-long");
    if (h.codec == 1) {
        if (Status st = decodeIma(cau, read.info.dataOffset, h, s.pcm); !st.ok()) return st;
        return s;
    }
    s.pcm.resize(h.dataSize);
    if (!cau.readAt(read.info.dataOffset, s.pcm.data(), s.pcm.size()))
        return Result<DecodedSound>::failure("read failed", "read-failed");
    return s;
}

Result<DecodedSound> decodeCauSound(ByteSource& cau) {
    CauHeaderBytes header{};
    // A file too small for a full header fails before anything is parsed.
    if (cau.size() < kCauHeaderSize || !cau.readAt(0, header.data(), header.size()))
        return Result<DecodedSound>::failure("shorter than a CAU header", "too-short");
    return decodeCauSound(header, cau);
}

}  // namespace pw
