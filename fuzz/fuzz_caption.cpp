// Any bytes as caption text: after normalising, the counted header length must
// match the bytes the encoder writes, or the sample data would start elsewhere
// than the header says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cau_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = pw::normalizeCaption(std::string(reinterpret_cast<const char*>(data), size));
    if (text.empty()) return 0;
    pw::CaptionLayout layout = pw::captionedHeaderSize(text);
    std::vector<uint8_t> block = pw::encodeCaptionBlock(text, layout);
    if (block.size() + pw::kCauHeaderSize != layout.headerSize) std::abort();
    return 0;
}
