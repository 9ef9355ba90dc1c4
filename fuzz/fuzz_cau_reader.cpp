// Any bytes as a CAU file, and as a bare caption block: the readers report
// what is wrong instead of reading past what they were given.
#include <cstdint>

#include "cau_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pw::MemorySource src(data, size);
    pw::readCau(src);
    pw::parseCaptionBlock(data, size);
    return 0;
}
