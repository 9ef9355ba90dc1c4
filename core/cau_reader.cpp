// CAU file, as read back (every value checked before use):
//
//   offset 0   36          CauHeader (layout in cau_format.h); bytes 0-3 are
//                          "WBOR", bytes 4-7 the version "n\0\0\0"
//   offset 36  H - 36      caption block, when captionOffset is 36:
//                            +0 blockLength (4) = H - 40
//                            +4 lineCount (4)
//                            +8 lineCount records: lineTag (4), text, 0
//                            H-40 end marker (4) = 0
//   offset H   dataSize    sample data; H is headerSize
#include "cau_reader.h"

#include <cstring>

#include "bytes.h"
#include "text.h"

namespace pw {

namespace {
// The smallest caption record is a 4-byte tag plus the zero that ends an empty line, so five
// bytes; this limits the line count and the room each record needs.
constexpr size_t kMinRecord = 5;  // tag and terminator of an empty line

// Takes the CauRead by value and fills in its code and reason. Whatever was already gathered, such
// as fileSize, dataOffset or the decoded header, goes back with the refusal.
CauRead refuse(CauRead r, std::string code, std::string reason) {
    r.code = std::move(code);
    r.reason = std::move(reason);
    return r;
}
}  // namespace

// `block` holds the bytes from offset 36 up to H. The records are read in order from offset 8 to
// the end marker, and any error fills `out.error` and returns at once.
CaptionParse parseCaptionBlock(const uint8_t* block, size_t length) {
    CaptionParse out;
    // Twelve bytes is the block with no lines: blockLength (4), lineCount (4) and the end marker
    // (4).
    if (length < 12) {
        out.error = "caption block of " + num(length) + " bytes is too short";
        return out;
    }
    const uint32_t blockLength = readU32le(block);
    // blockLength counts every byte after its own field. For example, a 20-byte block must say 16.
    if (blockLength != length - 4) {
        out.error = "caption block length " + num(blockLength) + ", expected " + num(length - 4);
        return out;
    }
    const uint32_t lineCount = readU32le(block + 4);
    // length is at least 12 here, so end is at least 8 and `end - 8` cannot wrap.
    const size_t end = length - 4;  // where the end marker sits
    // Each record takes at least five bytes, so a huge count is refused before
    // anything is reserved for it.
    if (lineCount > (end - 8) / kMinRecord) {
        out.error = "caption line count " + num(lineCount) + " does not fit in the block";
        return out;
    }
    out.lines.reserve(lineCount);
    size_t pos = 8;
    for (uint32_t i = 0; i < lineCount; ++i) {
        // Fewer than five bytes left before the end marker leaves no room for a tag and a
        // terminator.
        if (end - pos < kMinRecord) {
            out.error = "caption line " + num(i + 1) + " runs past the block";
            return out;
        }
        CaptionLine line;
        line.tag = readU32le(block + pos);
        pos += 4;
        // The search stops at `end`, so the zero bytes of the end marker are never taken as a
        // line's terminator.
        const void* zero = std::memchr(block + pos, 0, end - pos);
        if (!zero) {
            out.error = "caption line " + num(i + 1) + " has no terminator";
            return out;
        }
        // len leaves out the terminator, so the text holds no zero byte; pos then moves past the
        // text and its zero.
        size_t len = static_cast<const uint8_t*>(zero) - (block + pos);
        line.text.assign(reinterpret_cast<const char*>(block + pos), len);
        pos += len + 1;
        out.lines.push_back(std::move(line));
    }
    // The records must fill the block exactly up to the end marker; bytes left over void every
    // line already read.
    if (pos != end) {
        out.error = num(end - pos) + " bytes after the last caption line";
        out.lines.clear();
        return out;
    }
    if (readU32le(block + end) != 0) {
        out.error = "caption block does not end with its zero marker";
        out.lines.clear();
    }
    return out;
}

// Works out the duration from the decoded header alone.
double CauInfo::durationSeconds() const { return pw::durationSeconds(header); }

// A short read counts as "short-file" unless the source reports a failure, in which case it is
// "read-failed". fileSize is set first so the refusal can report it.
CauRead readCau(ByteSource& src) {
    CauHeaderBytes raw;
    if (!src.readAt(0, raw.data(), raw.size())) {
        CauRead r;
        r.info.fileSize = src.size();
        return refuse(r, src.failed() ? "read-failed" : "short-file",
                      src.failed()
                          ? "read failed"
                          : "file is " + num(src.size()) + " bytes; a CAU header takes 36");
    }
    return readCau(raw, src);
}

// The checks run in order: magic, version, headerSize range, caption block, then dataSize. The
// header is decoded only after the magic and version pass.
CauRead readCau(const CauHeaderBytes& raw, ByteSource& src) {
    CauRead r;
    r.info.fileSize = src.size();
    if (std::memcmp(raw.data(), kCauMagic.data(), 4) != 0)
        return refuse(r, "bad-cau-magic", "header does not start with WBOR; not a CAU sound");
    if (std::memcmp(raw.data() + 4, kCauMagic.data() + 4, 4) != 0)
        return refuse(r, "bad-cau-version", "header version bytes are not 6E 00 00 00");
    CauHeader& h = r.info.header;
    h = decodeCauHeader(raw.data());
    // dataOffset is set before the range checks, so a refusal still reports it.
    r.info.dataOffset = h.headerSize;
    if (h.headerSize < kCauHeaderSize)
        return refuse(r, "bad-header-size", "headerSize " + num(h.headerSize) + " is below 36");
    // With headerSize at most the file size, `src.size() - h.headerSize` below cannot wrap, and
    // the caption vector stays bounded by the file.
    if (h.headerSize > src.size())
        return refuse(r, "header-past-end",
                      "headerSize " + num(h.headerSize) + " lies past the end of its " +
                          num(src.size()) + " bytes");
    if (h.captionOffset != 0) {
        // A caption block may only start at 36, and H must leave at least one byte for it.
        if (h.captionOffset != kCauHeaderSize || h.headerSize <= kCauHeaderSize)
            return refuse(r, "bad-caption",
                          "captionOffset " + num(h.captionOffset) + " with headerSize " +
                              num(h.headerSize) + "; a caption block starts at 36");
        // Bounded by the file's length, checked above.
        std::vector<uint8_t> block(h.headerSize - kCauHeaderSize);
        if (!src.readAt(kCauHeaderSize, block.data(), block.size()))
            return refuse(r, "read-failed", "read failed");
        CaptionParse captions = parseCaptionBlock(block.data(), block.size());
        if (!captions.ok()) return refuse(r, "bad-caption", captions.error);
        r.info.captions = std::move(captions.lines);
    }
    // The check compares against the bytes that remain rather than adding, so headerSize plus
    // dataSize never overflows. For example, a 1000-byte file with H = 36 allows at most 964 data
    // bytes.
    if (h.dataSize > src.size() - h.headerSize)
        return refuse(r, "data-past-end",
                      "header announces " + num(h.dataSize) + " data bytes; " +
                          num(src.size() - h.headerSize) + " follow the header");
    return r;
}

// Separate from readCau, this collects every field the game would not play instead of stopping at
// the first one. An empty result means all three fields are acceptable.
Problems cauPlayProblems(const CauHeaderBytes& raw) {
    Problems out;
    const CauHeader h = decodeCauHeader(raw.data());
    if (h.codec > 1)
        out.push_back({"bad-codec", "codec " + num(h.codec) +
                                        "; the game plays 0 (PCM) or 1 "
                                        "(IMA ADPCM)"});
    if (h.channels != 1 && h.channels != 2)
        out.push_back({"bad-channels", num(h.channels) + " channels; the game plays 1 or 2"});
    if (h.bitsPerSample != 8 && h.bitsPerSample != 16)
        out.push_back(
            {"bad-bits", num(h.bitsPerSample) + " bits per sample; the game plays 8 or 16"});
    return out;
}

// Codecs 0 and 1 get names; any other value is shown as its number.
std::string codecName(uint8_t codec) {
    if (codec == 0) return "pcm";
    if (codec == 1) return "ima-adpcm";
    return "codec " + num(codec);
}

}  // namespace pw
