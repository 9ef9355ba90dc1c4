// Any bytes as an archive: reading the model and checking the whole archive
// must end in problems and notes, never in a read outside the buffer or an
// allocation larger than the input.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "archive.h"
#include "tpa_verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pw::MemorySource src(data, size);
    const pw::ArchiveRead read = pw::readArchive(src);
    const pw::Archive& a = read.archive;
    if (!read.usable() && !a.ids.empty()) std::abort();
    if (a.ids.size() * pw::kTpaEntrySize > size) std::abort();
    for (const pw::Identifier& id : a.ids)
        if (id.sound >= a.sounds.size()) std::abort();
    // Effects.tpa gets every check there is.
    std::map<std::string, bool> noteOf;
    for (const pw::Problem& p : pw::verifyArchive(src, "Effects.tpa")) {
        if (p.note && p.breaksIndex) std::abort();
        // A code is a note's or a problem's, never both.
        if (auto [at, added] = noteOf.try_emplace(p.code, p.note); !added && at->second != p.note)
            std::abort();
    }
    return 0;
}
