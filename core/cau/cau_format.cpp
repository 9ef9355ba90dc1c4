// The writer of the CAU header and caption block; their layout is in
// cau_format.h.
#include "cau_format.h"

#include <algorithm>

#include "bytes.h"
#include "caption_text.h"

namespace pw {

double durationSeconds(const CauHeader& h) {
    // Codec 1 counts two bytes per sample whatever bitsPerSample says; e.g. sampleCount 88200 at
    // 22050 Hz, one channel, codec 1 gives 88200 / 44100 = 2.0 seconds.
    const uint64_t bytesPerSample = h.codec == 1 ? 2 : h.bitsPerSample / 8;
    const uint64_t bytesPerSecond = uint64_t{h.sampleRate} * h.channels * bytesPerSample;
    // A zero rate, channel count or byte width gives 0.0 rather than dividing by zero.
    return bytesPerSecond ? static_cast<double>(h.sampleCount) / bytesPerSecond : 0.0;
}

CauHeader decodeCauHeader(const uint8_t* b) {
    CauHeader h;
    h.headerSize = readU32le(b + cau::kOffHeaderSize);
    h.blockAlign = readU32le(b + cau::kOffBlockAlign);
    h.dataSize = readU32le(b + cau::kOffDataSize);
    h.sampleCount = readU32le(b + cau::kOffSampleCount);
    h.sampleRate = readU32le(b + cau::kOffSampleRate);
    h.bitsPerSample = b[cau::kOffBits];
    h.channels = b[cau::kOffChannels];
    h.codec = b[cau::kOffCodec];
    h.reserved = b[cau::kOffReserved];
    h.captionOffset = readU32le(b + cau::kOffCaptionOffset);
    return h;
}

std::string normalizeCaption(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    bool first = true;
    // Rejoins the lines with CRLF and drops NUL bytes, so the text has the form
    // captionedHeaderSize and encodeCaptionBlock count.
    forEachCaptionLine(text, [&](std::string_view line) {
        if (!first) out += "\r\n";
        first = false;
        for (char c : line)
            if (c != '\0') out += c;
    });
    return out;
}

CaptionLayout captionedHeaderSize(std::string_view text) {
    // Lines are counted by '\r', so the text needs CRLF separators; e.g. "ab\r\ncd" has r = 1,
    // giving 2 lines and headerSize 6 + 53 + 3 = 62.
    uint64_t r = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\r'));
    CaptionLayout layout;
    layout.lineCount = static_cast<uint32_t>(r + 1);
    layout.headerSize = static_cast<uint32_t>(text.size() + 53 + 3 * r);
    return layout;
}

std::vector<uint8_t> encodeCaptionBlock(std::string_view text, const CaptionLayout& layout,
                                        std::span<const uint32_t> fifths) {
    std::vector<uint8_t> out;
    out.reserve(layout.headerSize - kCauHeaderSize);
    auto putU32 = [&out](uint32_t v) {
        uint8_t b[4];
        writeU32le(b, v);
        out.insert(out.end(), b, b + 4);
    };
    putU32(layout.headerSize - 40);
    putU32(layout.lineCount);
    // Lines past the end of `fifths` take defaultCaptionFifths for their index.
    auto lineTime = [&fifths](size_t i) {
        return i < fifths.size() ? fifths[i] : defaultCaptionFifths(i);
    };
    size_t line = 0;
    putU32(lineTime(line));
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        // Each '\n' closes the current line with a NUL and starts the next with its time, while
        // '\r' and NUL bytes are dropped.
        if (c == '\n') {
            out.push_back(0);  // terminator of the line that ends here
            putU32(lineTime(++line));
        } else if (c != '\r' && c != 0) {
            out.push_back(c);
        }
    }
    out.push_back(0);  // terminator of the last line
    putU32(0);         // end marker
    return out;
}

std::vector<uint8_t> captionedHead(const CauHeaderBytes& head, std::span<const std::string> lines,
                                   std::span<const uint32_t> fifths) {
    std::vector<uint8_t> out(head.begin(), head.end());
    // Without lines the header shrinks to its fixed size and the caption offset becomes 0.
    if (lines.empty()) {
        writeU32le(&out[cau::kOffHeaderSize], kCauHeaderSize);
        writeU32le(&out[cau::kOffCaptionOffset], 0);
        return out;
    }
    std::string text;
    // CRLF separators keep the '\r' count used for sizing in step with the '\n' splits in the
    // block.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    const CaptionLayout layout = captionedHeaderSize(text);
    writeU32le(&out[cau::kOffHeaderSize], layout.headerSize);
    // The caption block is appended right after the fixed header.
    writeU32le(&out[cau::kOffCaptionOffset], kCauHeaderSize);
    const std::vector<uint8_t> block = encodeCaptionBlock(text, layout, fifths);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

}  // namespace pw
