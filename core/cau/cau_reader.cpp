// CAU files read back from untrusted bytes, every value checked before use;
// the layout is in cau_format.h.
#include "cau_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bytes.h"
#include "text.h"

namespace pw {

namespace {
constexpr size_t kMinRecord = 5;  // tag and terminator of an empty line

std::string byteHex(uint8_t b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", b);
    return hex;
}

CauRead refuse(CauRead r, std::string code, std::string why) {
    r.code = std::move(code);
    r.why = std::move(why);
    return r;
}
}  // namespace

namespace {
// The caption block read through one window, so checking a block of any size
// costs the window's memory, not the block's.
class BlockReader {
public:
    static constexpr size_t kWindow = 1u << 20;
    static constexpr uint64_t kNone = ~uint64_t{0};

    BlockReader(ByteSource& src, uint64_t base, uint64_t length)
        : src_(src), base_(base), length_(length) {}
    bool failed() const { return failed_; }

    // The u32 at `pos` (pos + 4 <= length); 0 after a failed read.
    uint32_t u32(uint64_t pos) { return ensure(pos, 4) ? readU32le(at(pos)) : 0; }

    // Where the first zero in [pos, end) is, or kNone; the bytes before it go
    // to `text` when one is given, and the first byte before it that the game
    // cannot show to `unshown`, when one is given.
    // A byte past ASCII that a code page may hold gives way to a control
    // byte found later, which no game shows.
    // UTF-8 stored as it is is no code page's text: it settles too.
    struct Unshown {
        uint64_t pos = kNone;
        uint8_t byte = 0;
        bool utf8 = false;  // `byte` starts a whole UTF-8 sequence
        static bool paged(uint8_t b) { return b >= 0x80 && b <= 0xFE; }
        bool isPaged() const { return paged(byte) && !utf8; }
        bool settled() const { return pos != kNone && !isPaged(); }
    };
    // Whether p[0..n) starts with one UTF-8 sequence of two to four bytes.
    static bool startsUtf8(const uint8_t* p, size_t n) {
        const size_t len = (p[0] & 0xE0) == 0xC0   ? 2
                           : (p[0] & 0xF0) == 0xE0 ? 3
                           : (p[0] & 0xF8) == 0xF0 ? 4
                                                   : 0;
        if (len == 0 || p[0] < 0xC2 || len > n) return false;
        for (size_t k = 1; k < len; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        return true;
    }
    // At most `textCap` bytes go to `text`; `cut` is set when there were more.
    uint64_t findZero(uint64_t pos, uint64_t end, std::string* text, size_t textCap, bool& cut,
                      Unshown* unshown) {
        while (pos < end && ensure(pos, 1)) {
            const size_t avail = static_cast<size_t>(std::min(end, start_ + window_.size()) - pos);
            const uint8_t* p = at(pos);
            const auto* zero = static_cast<const uint8_t*>(std::memchr(p, 0, avail));
            const size_t n = zero ? static_cast<size_t>(zero - p) : avail;
            if (text && !cut) {
                const size_t room = textCap - std::min(textCap, text->size());
                text->append(reinterpret_cast<const char*>(p), std::min(n, room));
                if (n > room) {
                    cut = true;
                    *text = {};
                }
            }
            for (size_t k = 0; unshown && !unshown->settled() && k < n; ++k) {
                if (p[k] >= kFirstShownChar && p[k] <= kLastShownChar) continue;
                const Unshown here{pos + k, p[k], Unshown::paged(p[k]) && startsUtf8(p + k, n - k)};
                if (unshown->pos == kNone || !here.isPaged()) *unshown = here;
            }
            if (zero) return pos + n;
            pos += n;
        }
        return kNone;
    }

private:
    const uint8_t* at(uint64_t pos) const { return window_.data() + (pos - start_); }
    bool ensure(uint64_t pos, size_t n) {
        if (failed_) return false;
        if (pos >= start_ && pos + n <= start_ + window_.size()) return true;
        start_ = pos;
        window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, length_ - pos)));
        if (window_.size() < n || !src_.readAt(base_ + pos, window_.data(), window_.size())) {
            failed_ = true;
            window_.clear();
        }
        return !failed_;
    }

    ByteSource& src_;
    uint64_t base_, length_;
    uint64_t start_ = 0;
    std::vector<uint8_t> window_;
    bool failed_ = false;
};
}  // namespace

CaptionParse parseCaptionBlock(const uint8_t* block, size_t length, bool keepLines) {
    MemorySource src(block, length);
    return parseCaptionBlock(src, 0, length, keepLines);
}

CaptionParse parseCaptionBlock(ByteSource& src, uint64_t offset, uint64_t length, bool keepLines) {
    CaptionParse out;
    if (length < 12) {
        out.why = "caption block of " + num(length) + " bytes is too short";
        return out;
    }
    BlockReader block(src, offset, length);
    auto readFailed = [&out] {
        out.why = "read failed";
        out.readFailed = true;
        out.lines.clear();
        return out;
    };
    const uint32_t blockLength = block.u32(0);
    const uint32_t lineCount = block.u32(4);
    if (block.failed()) return readFailed();
    if (blockLength != length - 4) {
        out.why = "caption block length " + num(blockLength) + ", expected " + num(length - 4);
        return out;
    }
    const uint64_t end = length - 4;  // where the end marker sits
    // Each record takes at least five bytes, so a huge count is refused before
    // anything is reserved for it.
    if (lineCount > (end - 8) / kMinRecord) {
        out.why = "caption line count " + num(lineCount) + " does not fit in the block";
        return out;
    }
    // A line costs far more kept than its five bytes in the block, so the
    // count is trusted only as far as the lines found bear it out.
    if (keepLines) out.lines.reserve(std::min<uint32_t>(lineCount, 1024));
    uint64_t pos = 8;
    size_t keptBytes = 0;
    for (uint32_t i = 0; i < lineCount; ++i) {
        if (end - pos < kMinRecord) {
            out.why = "caption line " + num(i + 1) + " runs past the block";
            out.lines.clear();
            return out;
        }
        CaptionLine line;
        line.tag = block.u32(pos);
        pos += 4;
        BlockReader::Unshown unshown;
        // Lines are looked at until one holds what no game shows.
        const bool settled = out.unshowable && !out.unshowable->pastAscii;
        // Kept while both caps hold; the text is cut at the byte cap and the
        // line then dropped, so no line is kept in part.
        const bool keep =
            keepLines && out.linesNotKept == 0 && out.lines.size() < kMaxKeptCaptionLines;
        bool cut = false;
        const uint64_t zero =
            block.findZero(pos, end, keep ? &line.text : nullptr, kMaxCaptionBytes - keptBytes, cut,
                           settled ? nullptr : &unshown);
        if (block.failed()) return readFailed();
        if (zero == BlockReader::kNone) {
            out.why = "caption line " + num(i + 1) + " has no terminator";
            out.lines.clear();
            return out;
        }
        // What no game shows comes first, then a line too long, then bytes
        // a translated game's code page may hold.
        const bool found = unshown.pos != BlockReader::kNone;
        const bool paged = found && unshown.isPaged();
        if (!settled && found && !paged) {
            out.unshowable = CaptionFault{i + 1,
                                          static_cast<size_t>(unshown.pos - pos + 1),
                                          "byte " + byteHex(unshown.byte),
                                          false,
                                          false,
                                          false};
        } else if (!settled && zero - pos > kMaxCaptionLineLength) {
            out.unshowable = CaptionFault{
                i + 1, kMaxCaptionLineLength + 1, num(zero - pos) + " characters", true, false,
                false};
        } else if (!out.unshowable && paged) {
            out.unshowable = CaptionFault{i + 1,
                                          static_cast<size_t>(unshown.pos - pos + 1),
                                          "byte " + byteHex(unshown.byte),
                                          false,
                                          false,
                                          true};
        }
        pos = zero + 1;
        if (keep && !cut) {
            keptBytes += line.text.size();
            out.lines.push_back(std::move(line));
        } else if (keepLines) {
            ++out.linesNotKept;
        }
    }
    if (pos != end) {
        out.why = num(end - pos) + " bytes after the last caption line";
        out.lines.clear();
        return out;
    }
    const uint32_t marker = block.u32(end);
    if (block.failed()) return readFailed();
    if (marker != 0) {
        out.why = "caption block does not end with its zero marker";
        out.lines.clear();
    }
    return out;
}

double CauInfo::durationSeconds() const { return pw::durationSeconds(header); }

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

CauRead readCau(const CauHeaderBytes& raw, ByteSource& src, bool keepCaptions) {
    CauRead r;
    r.info.fileSize = src.size();
    if (std::memcmp(raw.data(), kCauMagic.data(), 4) != 0)
        return refuse(r, "bad-cau-magic", "header does not start with WBOR; not a CAU sound");
    if (std::memcmp(raw.data() + 4, kCauMagic.data() + 4, 4) != 0)
        return refuse(r, "bad-cau-version", "header version bytes are not 6E 00 00 00");
    CauHeader& h = r.info.header;
    h = decodeCauHeader(raw.data());
    r.info.dataOffset = h.headerSize;
    if (h.headerSize < kCauHeaderSize)
        return refuse(r, "bad-header-size", "headerSize " + num(h.headerSize) + " is below 36");
    if (h.headerSize > src.size())
        return refuse(r, "header-past-end",
                      "headerSize " + num(h.headerSize) + " lies past the end of its " +
                          num(src.size()) + " bytes");
    if (h.captionOffset != 0) {
        if (h.captionOffset != kCauHeaderSize || h.headerSize <= kCauHeaderSize)
            return refuse(r, "bad-caption",
                          "captionOffset " + num(h.captionOffset) + " with headerSize " +
                              num(h.headerSize) + "; a caption block starts at 36");
        // Inside the file's length, checked above.
        CaptionParse captions =
            parseCaptionBlock(src, kCauHeaderSize, h.headerSize - kCauHeaderSize, keepCaptions);
        if (captions.readFailed) return refuse(r, "read-failed", "read failed");
        if (!captions.ok()) return refuse(r, "bad-caption", captions.why);
        r.info.captions = std::move(captions.lines);
        r.info.captionLinesNotKept = captions.linesNotKept;
        r.info.unshowableCaption = std::move(captions.unshowable);
    }
    if (h.dataSize > src.size() - h.headerSize)
        return refuse(r, "data-past-end",
                      "header announces " + num(h.dataSize) + " data bytes; " +
                          num(src.size() - h.headerSize) + " follow the header");
    return r;
}

std::string unshowableCaptionText(const CaptionFault& f) {
    return "caption line " + num(f.line) +
           (f.tooLong ? " is " + f.why + "; the game shows at most " + num(kMaxCaptionLineLength) +
                            " in a line"
                      : ", column " + num(f.column) + ": " + f.why +
                            "; the game shows only printable ASCII (" + num(kFirstShownChar) +
                            " to " + num(kLastShownChar) + ")");
}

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
    for (Problem& p : silentSoundProblems(h.sampleRate, h.sampleCount)) out.push_back(std::move(p));
    return out;
}

Problems silentSoundProblems(uint32_t sampleRate, uint32_t decodedBytes) {
    Problems out;
    if (sampleRate < kMinPlayRate || sampleRate > kMaxPlayRate)
        out.push_back({"bad-rate", num(sampleRate) + " Hz; the game plays " + num(kMinPlayRate) +
                                       " to " + num(kMaxPlayRate) + " Hz, so it stays silent"});
    if (decodedBytes < kMinPlayBytes)
        out.push_back({"short-sound", num(decodedBytes) + (decodedBytes == 1 ? " byte" : " bytes") +
                                          " of sound; the game plays no sound under " +
                                          num(kMinPlayBytes) + " bytes, so it stays silent"});
    return out;
}

std::string codecName(uint8_t codec) {
    if (codec == 0) return "pcm";
    if (codec == 1) return "ima-adpcm";
    return "codec " + num(codec);
}

}  // namespace pw
