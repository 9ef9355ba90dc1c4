// The two WAV layouts written, the ones the probe reads back to the same CAU:
//
//   PCM (44-byte header)             IMA ADPCM (60-byte header)
//   0   "RIFF"                       0   "RIFF"
//   4   RIFF size = 36 + data (+pad) 4   RIFF size = 52 + data (+pad)
//   8   "WAVE"                       8   "WAVE"
//   12  "fmt ", 16                   12  "fmt ", 20
//   20  tag 1                        20  tag 0x11
//   22  channels                     22  channels
//   24  sample rate                  24  sample rate
//   28  byte rate                    28  byte rate = rate x block / samples per block,
//                                        rounded down as readers compute it
//   32  block align = ch x bits / 8  32  block alignment (from the CAU)
//   34  bits per sample              34  bits per sample, 4
//   36  "data", data size            36  extra size 2, samples per block
//   44  data                             = (block - 4 ch) x 2 / ch + 1
//                                    40  "fact", 4, frames = sampleCount / (2 ch)
//                                    52  "data", data size
//                                    60  data
//
// A RIFF chunk of odd size is followed by one pad byte.
#include "wav_writer.h"

#include <algorithm>

#include "byte_source.h"
#include "bytes.h"
#include "cau_reader.h"
#include "file_io.h"
#include "ima_adpcm.h"
#include "text.h"
#include "wav_probe.h"

namespace pw {

namespace {
// A source that is no CAU sound, as against a file that could not be written.
constexpr const char* kNotCauCode = "not-cau";
}  // namespace

namespace {
void putTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
void putU16(std::vector<uint8_t>& b, uint16_t v) {
    uint8_t x[2];
    writeU16le(x, v);
    b.insert(b.end(), x, x + 2);
}
void putU32(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t x[4];
    writeU32le(x, v);
    b.insert(b.end(), x, x + 4);
}

WavHeader refuse(std::string why) { return WavHeader{std::move(why), {}}; }
}  // namespace

std::vector<uint8_t> imaWavHeader(const ImaWavLayout& l) {
    std::vector<uint8_t> b;
    b.reserve(60);
    putTag(b, "RIFF");
    putU32(b, 52 + l.dataSize + riffPad(l.dataSize));
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    putU32(b, 20);
    putU16(b, kWavFormatImaAdpcm);
    putU16(b, static_cast<uint16_t>(l.channels));
    putU32(b, l.sampleRate);
    putU32(b, static_cast<uint32_t>(uint64_t{l.sampleRate} * l.blockAlign / l.samplesPerBlock));
    putU16(b, static_cast<uint16_t>(l.blockAlign));
    putU16(b, 4);
    putU16(b, 2);
    putU16(b, static_cast<uint16_t>(l.samplesPerBlock));
    putTag(b, "fact");
    putU32(b, 4);
    putU32(b, l.frames);
    putTag(b, "data");
    putU32(b, l.dataSize);
    return b;
}

WavHeader wavHeaderForCau(const CauHeader& cau) {
    const uint32_t ch = cau.channels;
    if (cau.codec > 1) return refuse("codec " + num(cau.codec) + " is neither PCM nor IMA ADPCM");
    if (ch == 0) return refuse("the header gives 0 channels");
    if (cau.sampleRate == 0) return refuse("the header gives a sample rate of 0");
    const uint64_t pad = riffPad(cau.dataSize);
    const uint64_t headerLength = cau.codec == 0 ? 44 : 60;
    if (headerLength - 8 + cau.dataSize + pad > 0xFFFFFFFFu)
        return refuse(num(cau.dataSize) + " data bytes do not fit in a WAV file");
    const uint32_t riffSize = static_cast<uint32_t>(headerLength - 8 + cau.dataSize + pad);

    if (cau.codec == 1) {
        // Each block starts with a 4-byte header per channel; the rest holds
        // two samples per byte.
        if (cau.blockAlign <= 4 * ch || cau.blockAlign > 0xFFFF)
            return refuse("block alignment " + num(cau.blockAlign) + " cannot hold IMA ADPCM for " +
                          num(ch) + " channels");
        ImaWavLayout l;
        l.channels = ch;
        l.sampleRate = cau.sampleRate;
        l.blockAlign = cau.blockAlign;
        l.samplesPerBlock = static_cast<uint32_t>(imaFramesInBlockBytes(cau.blockAlign, ch));
        // The CAU field is the decoded length in bytes of 16-bit samples.
        l.frames = cau.sampleCount / (2 * ch);
        l.dataSize = cau.dataSize;
        return WavHeader{{}, imaWavHeader(l)};
    }

    if (cau.bitsPerSample == 0 || cau.bitsPerSample % 8 != 0)
        return refuse(num(cau.bitsPerSample) + " bits per sample is not a whole byte count");
    WavHeader out;
    std::vector<uint8_t>& b = out.bytes;
    b.reserve(headerLength);
    putTag(b, "RIFF");
    putU32(b, riffSize);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    const uint32_t blockAlign = ch * (cau.bitsPerSample / 8u);
    putU32(b, 16);
    putU16(b, 1);
    putU16(b, static_cast<uint16_t>(ch));
    putU32(b, cau.sampleRate);
    putU32(b, static_cast<uint32_t>(
                  std::min<uint64_t>(uint64_t{cau.sampleRate} * blockAlign, 0xFFFFFFFFu)));
    putU16(b, static_cast<uint16_t>(blockAlign));
    putU16(b, cau.bitsPerSample);
    putTag(b, "data");
    putU32(b, cau.dataSize);
    return out;
}

Result<WavPlan> planCauToWav(ByteSource& src) {
    WavPlan plan;
    CauRead cau = readCau(src);
    if (!cau.ok()) return Status::failure(cau.why);
    plan.header = wavHeaderForCau(cau.info.header);
    if (!plan.header.ok()) return Status::failure(plan.header.why);
    plan.dataOffset = cau.info.dataOffset;
    plan.dataSize = cau.info.header.dataSize;
    plan.pad = riffPad(plan.dataSize) != 0;
    return plan;
}

Status cauToWav(const std::string& cauPath, const std::string& wavPath) {
    FileSource src;
    if (Status s = src.open(cauPath); !s.ok()) return s;
    Status s = cauToWav(src, 0, src.size(), wavPath);
    if (s.code == kNotCauCode) s.why = cauPath + ": " + s.why;
    return s;
}

Status cauToWav(FileSource& src, uint64_t offset, uint64_t size, const std::string& wavPath) {
    SliceSource cau(src, offset, size);
    const Result<WavPlan> planned = planCauToWav(cau);
    if (!planned.ok()) return Status::failure(planned.status.why, kNotCauCode);
    const WavPlan& plan = planned.value;

    AtomicOutFile out;
    if (Status s = out.open(wavPath); !s.ok()) return s;
    if (Status s = out.write(plan.header.bytes.data(), plan.header.bytes.size()); !s.ok()) return s;
    if (Status s = src.file().seek(offset + plan.dataOffset); !s.ok()) return s;
    std::vector<uint8_t> buffer;
    if (Status s = copyBytes(src.file(), out, plan.dataSize, buffer); !s.ok()) return s;
    if (plan.pad) {
        const uint8_t pad = 0;
        if (Status s = out.write(&pad, 1); !s.ok()) return s;
    }
    return out.commit();
}

Status writeArchivedSound(FileSource& src, uint64_t offset, uint64_t size, bool wav,
                          const std::string& target, std::vector<uint8_t>& buffer) {
    if (wav) return cauToWav(src, offset, size, target);
    AtomicOutFile out;
    if (Status s = out.open(target); !s.ok()) return s;
    if (Status s = src.file().seek(offset); !s.ok()) return s;
    if (Status s = copyBytes(src.file(), out, size, buffer); !s.ok()) return s;
    return out.commit();
}

}  // namespace pw
