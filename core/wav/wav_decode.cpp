// The decoder of every common WAV layout; the format chunk is laid out in
// wav_probe.h.
#include "wav_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "byte_source.h"
#include "bytes.h"
#include "ima_adpcm.h"

namespace pw {

namespace {

constexpr size_t kExtensibleSize = 40;

constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Two remedies: the first for a file whose layout is broken, the second for sound that is well
// formed but in a format this decoder does not read.
const char* const kRemedyBroken = "export it again from the editor";
const char* const kRemedyDecode = "save it as PCM or IMA ADPCM first";

// Always four uppercase hex digits after "0x", since a uint16_t never needs more than four: tag 85
// gives "0x0055".
std::string hexTag(uint16_t tag) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", tag);
    return buf;
}

// Compressed formats people meet, so the message can name what the file is.
std::string compressedName(uint16_t tag) {
    const char* name = nullptr;
    switch (tag) {
        case 0x0002:
            name = "MS ADPCM";
            break;
        case 0x0006:
            name = "A-law";
            break;
        case 0x0007:
            name = "mu-law";
            break;
        case 0x0031:
            name = "GSM 6.10";
            break;
        case 0x0050:
            name = "MPEG audio";
            break;
        case 0x0055:
            name = "MP3 audio";
            break;
        case 0x0161:
            name = "WMA audio";
            break;
        case 0x2000:
            name = "AC-3 audio";
            break;
        default:
            break;
    }
    // A known tag is named with its number, as in "MP3 audio (format tag 0x0055)"; any other tag
    // reads "audio of format tag 0x1234".
    return name ? std::string(name) + " (format tag " + hexTag(tag) + ")"
                : "audio of format tag " + hexTag(tag);
}

// Whether a "fmt " chunk follows the data chunk: the probe stops at the data,
// so a writer that puts the format last would otherwise read as having none.
bool formatChunkAfterData(ByteSource& src, const WavProbe& probe) {
    // With no data chunk there is no place after the data to search from.
    if (probe.dataOffset == 0) return false;
    bool found = false;
    // The search starts past the declared size and its pad byte, not the clamped size, so it lands
    // where the writer put the next chunk header; when that lies beyond the source, the walk
    // visits nothing.
    walkRiffChunks(src, probe.dataOffset + probe.declaredDataSize + riffPad(probe.declaredDataSize),
                   [&](const uint8_t* id, uint32_t, uint64_t) {
                       found = std::memcmp(id, "fmt ", 4) == 0;
                       // Stops the walk at the first "fmt " chunk and keeps going past any other.
                       return !found;
                   });
    return found;
}

// Takes the format by value and returns it with the refusal filled in, so the fields read before
// the refusal stay visible to the caller.
WavFormat refuse(WavFormat f, std::string what, const char* remedy) {
    f.refusal.what = std::move(what);
    f.refusal.remedy = remedy;
    return f;
}

}  // namespace

std::string channelsName(unsigned channels) {
    if (channels == 1) return "mono";
    if (channels == 2) return "stereo";
    return std::to_string(channels) + " channels";
}

// Int falls out of the switch to the common case: 20 valid bits in a 24-bit container give "20-bit
// (in 24)", and 16 in 16 give "16-bit".
std::string WavFormat::sampleName() const {
    switch (type) {
        case SampleType::Float:
            return std::to_string(containerBits) + "-bit float";
        case SampleType::ImaAdpcm:
            return "IMA ADPCM (blocks of " + std::to_string(blockAlign) + " bytes)";
        case SampleType::Int:
            break;
    }
    std::string s = std::to_string(validBits) + "-bit";
    if (validBits != containerBits) s += " (in " + std::to_string(containerBits) + ")";
    return s;
}

WavFormat readWavFormat(ByteSource& src, const WavProbe& probe) {
    WavFormat f;
    // A probe that could not read the file passes its own message through, so the format is not
    // blamed.
    if (!probe.read.ok()) return refuse(f, probe.read.why, "check the file");
    uint8_t riff[12] = {};
    if (!src.readAt(0, riff, sizeof riff))
        return refuse(f, "not a WAV file (too short to be one)", "export it as a WAV file first");
    // The header is read again here rather than taken from the probe, so this function does not
    // depend on how the probe's kind was decided.
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return refuse(f, "not a WAV file (no RIFF WAVE header)", "export it as a WAV file first");
    // A zero offset means the probe found no format chunk before the data. A second walk tells a
    // format chunk that sits after the data apart from one that is missing.
    if (probe.fmtOffset == 0)
        return refuse(f,
                      formatChunkAfterData(src, probe)
                          ? "a broken WAV file (its format chunk comes after the data)"
                          : "a broken WAV file (no format chunk)",
                      kRemedyBroken);
    // These are copied before the format checks, so even a refused format carries where its chunks
    // are.
    f.fmtChunkSize = probe.fmtChunkSize;
    f.dataOffset = probe.dataOffset;
    f.dataSize = probe.dataSize;

    uint8_t fmt[kExtensibleSize] = {};
    const size_t want = std::min<size_t>(probe.fmtChunkSize, kExtensibleSize);
    // At most 40 bytes are read into a zeroed buffer, so fields past the end of a shorter chunk
    // read as 0. Under 16 bytes, the basic fields themselves are incomplete.
    if (probe.fmtChunkSize < 16 || !src.readAt(probe.fmtOffset, fmt, want))
        return refuse(f, "a broken WAV file (format chunk cut short)", kRemedyBroken);
    f.formatTag = readU16le(fmt + kFmtTagOffset);
    f.channels = readU16le(fmt + kFmtChannelsOffset);
    f.sampleRate = readU32le(fmt + kFmtRateOffset);
    f.blockAlign = readU16le(fmt + kFmtBlockAlignOffset);
    // Both start from the bits field. The extensible chunk may lower the valid bits, and plain PCM
    // rounds the container up below.
    f.containerBits = f.validBits = readU16le(fmt + kFmtBitsOffset);

    uint16_t tag = f.formatTag;
    // For the extensible chunk, the tag in the subformat replaces the written tag for the decision
    // below, while formatTag keeps 0xFFFE. A valid-bits field of 0 leaves all of the container's
    // bits valid.
    if (tag == kWavFormatExtensible) {
        if (probe.fmtChunkSize < kExtensibleSize)
            return refuse(f,
                          "a broken WAV file (extensible format chunk of " +
                              std::to_string(probe.fmtChunkSize) + " bytes, not 40)",
                          kRemedyBroken);
        f.extensible = true;
        const unsigned valid = readU16le(fmt + kFmtValidBitsOffset);
        if (valid != 0) f.validBits = valid;
        f.channelMask = readU32le(fmt + kFmtChannelMaskOffset);
        if (std::memcmp(fmt + kFmtSubformatOffset + 2, kGuidTail, sizeof kGuidTail) != 0)
            return refuse(f, "an extensible WAV file of an unknown subformat", kRemedyDecode);
        tag = readU16le(fmt + kFmtSubformatOffset);
    }

    if (tag == kWavFormatPcm) {
        f.type = SampleType::Int;
        // Without the extensible chunk, 20-bit samples sit in 24-bit containers.
        if (!f.extensible) f.containerBits = (f.validBits + 7) / 8 * 8;
        // Only these containers are decoded. A plain 40-bit file rounds to 40 and is refused here.
        if (f.containerBits != 8 && f.containerBits != 16 && f.containerBits != 24 &&
            f.containerBits != 32)
            return refuse(f, std::to_string(f.validBits) + "-bit PCM", kRemedyDecode);
    } else if (tag == kWavFormatFloat) {
        f.type = SampleType::Float;
        if (f.containerBits != 32 && f.containerBits != 64)
            return refuse(f, std::to_string(f.containerBits) + "-bit float", kRemedyDecode);
        f.validBits = f.containerBits;
    } else if (tag == kWavFormatImaAdpcm) {
        f.type = SampleType::ImaAdpcm;
        f.validBits = 16;  // what it decodes to
    } else {
        // Any other tag, including an extensible subformat other than these three, is refused by
        // the name compressedName gives it.
        return refuse(f, compressedName(tag), kRemedyDecode);
    }
    // Integer samples need 1 to containerBits valid bits: an extensible chunk claiming 24 valid
    // bits in a 16-bit container is refused.
    if (f.type == SampleType::Int && (f.validBits == 0 || f.validBits > f.containerBits))
        return refuse(f,
                      "a broken WAV file (" + std::to_string(f.validBits) + " valid bits in " +
                          std::to_string(f.containerBits) + ")",
                      kRemedyBroken);

    // The game's converter reads only the count's low byte: a count such as
    // 258 (bytes 02 01) whose block alignment fits the low byte is that many.
    if (const unsigned low = f.channels & 0xFFu; f.channels > 0xFF && low != 0) {
        // For example, 258 channels of 16-bit PCM with block alignment 4: the low byte is 2, and 2
        // * 16 / 8 = 4 fits, so the count becomes 2. When it does not fit, the count stays 258 and
        // is refused below.
        const bool fits = f.type == SampleType::ImaAdpcm
                              ? imaSamplesPerBlock(f.blockAlign, low) != 0
                              : f.blockAlign == low * f.containerBits / 8;
        if (fits) f.channels = low;
    }
    if (f.channels == 0) return refuse(f, "a broken WAV file (0 channels)", kRemedyBroken);
    if (f.channels > kMaxDecodedChannels)
        return refuse(f, std::to_string(f.channels) + " channels (at most 8 are mixed down)",
                      "mix it down to stereo first");
    if (f.sampleRate == 0) return refuse(f, "a broken WAV file (sample rate 0)", kRemedyBroken);
    // This is checked after the format, so a file with both problems is reported for its format.
    if (probe.dataOffset == 0) return refuse(f, "a broken WAV file (no data chunk)", kRemedyBroken);

    if (f.type == SampleType::ImaAdpcm) {
        // Zero samples per block means the block alignment is too small for this many channels.
        if (imaSamplesPerBlock(f.blockAlign, f.channels) == 0)
            return refuse(f,
                          "a broken IMA ADPCM file (blocks of " + std::to_string(f.blockAlign) +
                              " bytes cannot hold " + channelsName(f.channels) + ")",
                          kRemedyBroken);
        // imaFramesInData also counts what a final partial block holds.
        f.frames = imaFramesInData(f.dataSize, f.blockAlign, f.channels);
        // The fact chunk may trim the padding of the last block, never add to it.
        if (probe.hasFact) f.frames = std::min(f.frames, probe.sampleCount);
    } else {
        // For example, stereo 24-bit needs 2 * 24 / 8 = 6 bytes per frame, and the block alignment
        // must say exactly 6.
        const uint32_t frameBytes = f.channels * f.containerBits / 8;
        if (f.blockAlign != frameBytes)
            return refuse(f,
                          "a broken WAV file (block alignment " + std::to_string(f.blockAlign) +
                              " for " + channelsName(f.channels) + " of " +
                              std::to_string(f.containerBits) + " bits)",
                          kRemedyBroken);
        // A trailing partial frame is dropped: 1000 bytes of 6-byte frames are 166 frames, and the
        // last 4 bytes go unread.
        f.frames = f.dataSize / frameBytes;
    }
    return f;
}

// The reader starts with every frame left and unstarted, so the first read seeks to the data.
WavSampleReader::WavSampleReader(const WavFormat& format)
    : format_(format), framesLeft_(format.frames) {}

Status WavSampleReader::nextImaBlock(InFile& in) {
    const uint32_t align = format_.blockAlign;
    // Refilled with zeros on every block, so bytes a short read leaves untouched are zero, not
    // left over from the previous block.
    raw_.assign(align, 0);
    // A last block cut short is decoded from zeros; only its frames are used.
    const uint64_t at = uint64_t{blocksRead_} * align;
    const size_t have = static_cast<size_t>(std::min<uint64_t>(align, format_.dataSize - at));
    if (Status s = in.readExact(raw_.data(), have); !s.ok()) return s;
    // One block's samples, interleaved, for every channel.
    block_.resize(size_t{imaSamplesPerBlock(align, format_.channels)} * format_.channels);
    ImaDecodeResult d = decodeImaBlock(raw_.data(), align, format_.channels, block_.data());
    // The message names the file and the zero-based index of the damaged block.
    if (!d.ok)
        return Status::failure(in.path() + ": IMA ADPCM block " + std::to_string(blocksRead_) +
                               " is damaged: " + d.why);
    ++blocksRead_;
    blockFrames_ = block_.size() / format_.channels;
    blockPos_ = 0;
    return Status::success();
}

Status WavSampleReader::read(InFile& in, float* out, size_t maxFrames, size_t& got) {
    got = 0;
    if (!started_) {
        // Only the first call seeks. Later calls read on from wherever the previous read left the
        // file.
        if (Status s = in.seek(format_.dataOffset); !s.ok()) return s;
        started_ = true;
    }
    // Once no frames are left, want is 0, so got stays 0 and marks the end.
    const size_t want = std::min<size_t>(maxFrames, framesLeft_);
    const unsigned ch = format_.channels;
    if (format_.type == SampleType::ImaAdpcm) {
        while (got < want) {
            // Both counters start at 0, so the first pass decodes a block before copying.
            if (blockPos_ == blockFrames_)
                if (Status s = nextImaBlock(in); !s.ok()) return s;
            const size_t n = std::min(want - got, blockFrames_ - blockPos_);
            const int16_t* from = block_.data() + blockPos_ * ch;
            // Decoded IMA ADPCM samples are already on the 16-bit scale and are copied as they
            // are.
            for (size_t i = 0; i < n * ch; ++i) out[got * ch + i] = from[i];
            got += n;
            blockPos_ += n;
        }
        // Frames past framesLeft_ in the last block, whether padding or trimmed by the fact chunk,
        // are never handed out.
        framesLeft_ -= static_cast<uint32_t>(got);
        return Status::success();
    }

    const size_t bytesPer = format_.containerBits / 8;
    const size_t samples = want * ch;
    raw_.resize(samples * bytesPer);
    // All the frames asked for are read in one call, into a buffer that grows to fit.
    if (Status s = in.readExact(raw_.data(), raw_.size()); !s.ok()) return s;
    const uint8_t* p = raw_.data();
    if (format_.type == SampleType::Float) {
        for (size_t i = 0; i < samples; ++i) {
            double v;
            if (bytesPer == 4) {
                // The little-endian bits are reassembled and copied into the float, so the result
                // does not depend on the host's byte order.
                uint32_t bits = readU32le(p + 4 * i);
                float x;
                std::memcpy(&x, &bits, 4);
                v = x;
            } else {
                // A 64-bit float is assembled from two 32-bit halves, low half first.
                uint64_t bits = readU32le(p + 8 * i) | uint64_t{readU32le(p + 8 * i + 4)} << 32;
                std::memcpy(&v, &bits, 8);
            }
            // NaN carries no level; it is silence rather than a full-scale click.
            out[i] = v == v ? static_cast<float>(v * 32768.0) : 0.0f;
        }
    } else {
        switch (bytesPer) {
            case 1:
                // 8-bit samples are unsigned around 128: byte 0 gives -32768, 128 gives 0, and 255
                // gives 127 * 256 = 32512.
                for (size_t i = 0; i < samples; ++i) out[i] = (p[i] - 128) * 256.0f;
                break;
            case 2:
                for (size_t i = 0; i < samples; ++i)
                    out[i] = static_cast<int16_t>(readU16le(p + 2 * i));
                break;
            case 3:
                for (size_t i = 0; i < samples; ++i) {
                    const uint8_t* s = p + 3 * i;
                    // The three bytes fill the top 24 bits of a 32-bit value, so the sign comes
                    // from the top byte. Dividing by 65536 then brings the value to the 16-bit
                    // scale: bytes 00 00 80 give -2147483648 / 65536 = -32768.
                    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 |
                                                           static_cast<uint32_t>(s[1]) << 16 |
                                                           static_cast<uint32_t>(s[2]) << 24);
                    out[i] = static_cast<float>(v) * (1.0f / 65536.0f);
                }
                break;
            default:
                // readWavFormat admits only containers of 8, 16, 24 and 32 bits, so this branch
                // handles 32-bit signed samples, scaled down by 65536.
                for (size_t i = 0; i < samples; ++i)
                    out[i] = static_cast<float>(static_cast<int32_t>(readU32le(p + 4 * i))) *
                             (1.0f / 65536.0f);
                break;
        }
    }
    got = want;
    framesLeft_ -= static_cast<uint32_t>(got);
    return Status::success();
}

}  // namespace pw
