// Any bytes as an archive: reading the index and checking the whole archive
// must end in problems, never in a read outside the buffer or an allocation
// larger than the input.
#include <cstdint>
#include <cstdlib>

#include "tpa_reader.h"
#include "tpa_verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pw::MemorySource src(data, size);
    pw::TpaIndex index = pw::readTpaIndex(src);
    if (!index.entries.empty() && index.entries.size() * pw::kTpaEntrySize > size) std::abort();
    pw::verifyArchive(src);
    return 0;
}
