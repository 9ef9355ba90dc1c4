// CauHeader, 36 bytes, little-endian:
//
//   offset 0   8  magic "WBORn\0\0\0"
//   offset 8   4  headerSize: 36, or H in a captioned file (sample data start)
//   offset 12  4  blockAlign: 0 for PCM, the WAV's 1028 or 2056 for IMA ADPCM
//   offset 16  4  dataSize: bytes of sample data
//   offset 20  4  sampleCount: decoded length in bytes (PCM: dataSize; IMA
//                 ADPCM: frames x channels x 2)
//   offset 24  4  sampleRate
//   offset 28  1  bitsPerSample: the WAV's for PCM, always 16 for IMA ADPCM
//   offset 29  1  channels
//   offset 30  1  codec: 0 PCM, 1 IMA ADPCM
//   offset 31  1  reserved, 0
//   offset 32  4  captionOffset: 0, or 36 when a caption block follows
//
// Caption block, from offset 36 up to H:
//
//   +0  4  blockLength: H - 40
//   +4  4  lineCount: line breaks + 1
//   +8     lineCount records: lineTag (4; 10 for the first line, 14 after),
//          the line's bytes, a zero terminator
//   H-4 4  end marker, 0
//
// H = L + 53 + 3 x r for L bytes of text with r CR LF pairs: 53 covers the
// header, the two counts, the first tag, the last terminator and the marker;
// each CR LF (2 bytes) becomes a terminator and a tag (5 bytes).
#include "cau_format.h"

#include <algorithm>

#include "bytes.h"

namespace pw {

namespace {
constexpr size_t kOffHeaderSize = 8;
constexpr size_t kOffBlockAlign = 12;
constexpr size_t kOffDataSize = 16;
constexpr size_t kOffSampleCount = 20;
constexpr size_t kOffSampleRate = 24;
constexpr size_t kOffBits = 28;
constexpr size_t kOffChannels = 29;
constexpr size_t kOffCodec = 30;
constexpr size_t kOffReserved = 31;
constexpr size_t kOffCaptionOffset = 32;

constexpr uint32_t kFirstLineTag = 10;
constexpr uint32_t kNextLineTag = 14;
}  // namespace

const std::array<uint8_t, 8> kCauMagic = {'W', 'B', 'O', 'R', 'n', 0, 0, 0};

CauHeader makeCauHeader(const WavProbe& probe) {
    CauHeader h;
    h.dataSize = probe.dataSize;
    h.sampleRate = probe.sampleRate;
    h.channels = probe.channels;
    if (probe.kind == WavKind::ImaAdpcm) {
        h.blockAlign = probe.blockAlign;
        // The game sizes its playback buffer from this field, in decoded bytes.
        uint64_t bytes = uint64_t{probe.sampleCount} * probe.channels * 2;
        h.sampleCount = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        h.bitsPerSample = 16;
        h.codec = 1;
    } else {
        h.sampleCount = probe.dataSize;
        h.bitsPerSample = probe.bitsPerSample;
    }
    return h;
}

CauHeaderBytes encodeCauHeader(const CauHeader& h) {
    CauHeaderBytes b{};
    std::copy(kCauMagic.begin(), kCauMagic.end(), b.begin());
    writeU32le(&b[kOffHeaderSize], h.headerSize);
    writeU32le(&b[kOffBlockAlign], h.blockAlign);
    writeU32le(&b[kOffDataSize], h.dataSize);
    writeU32le(&b[kOffSampleCount], h.sampleCount);
    writeU32le(&b[kOffSampleRate], h.sampleRate);
    b[kOffBits] = h.bitsPerSample;
    b[kOffChannels] = h.channels;
    b[kOffCodec] = h.codec;
    b[kOffReserved] = h.reserved;
    writeU32le(&b[kOffCaptionOffset], h.captionOffset);
    return b;
}

CauHeader decodeCauHeader(const uint8_t* b) {
    CauHeader h;
    h.headerSize = readU32le(b + kOffHeaderSize);
    h.blockAlign = readU32le(b + kOffBlockAlign);
    h.dataSize = readU32le(b + kOffDataSize);
    h.sampleCount = readU32le(b + kOffSampleCount);
    h.sampleRate = readU32le(b + kOffSampleRate);
    h.bitsPerSample = b[kOffBits];
    h.channels = b[kOffChannels];
    h.codec = b[kOffCodec];
    h.reserved = b[kOffReserved];
    h.captionOffset = readU32le(b + kOffCaptionOffset);
    return h;
}

std::string normalizeCaption(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') continue;
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

CaptionLayout captionedHeaderSize(std::string_view text) {
    uint64_t r = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\r'));
    CaptionLayout layout;
    layout.lineCount = static_cast<uint32_t>(r + 1);
    layout.headerSize = static_cast<uint32_t>(text.size() + 53 + 3 * r);
    return layout;
}

std::vector<uint8_t> encodeCaptionBlock(std::string_view text, const CaptionLayout& layout) {
    std::vector<uint8_t> out;
    out.reserve(layout.headerSize - kCauHeaderSize);
    auto putU32 = [&out](uint32_t v) {
        uint8_t b[4];
        writeU32le(b, v);
        out.insert(out.end(), b, b + 4);
    };
    putU32(layout.headerSize - 40);
    putU32(layout.lineCount);
    putU32(kFirstLineTag);
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (c == '\n') {
            out.push_back(0);  // terminator of the line that ends here
            putU32(kNextLineTag);
        } else if (c != '\r' && c != 0) {
            out.push_back(c);
        }
    }
    out.push_back(0);  // terminator of the last line
    putU32(0);         // end marker
    return out;
}

}  // namespace pw
