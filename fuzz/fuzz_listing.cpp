// Any bytes as a listing, matched to an index whose ids come from the input's
// first bytes: every name handed out must hash to its entry's id, and a name
// must never be handed out twice.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "sample_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Up to 16 ids, each the id of one of the first names or a raw value.
    const size_t count = data[0] % 17;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> parsed = pw::parseSampleNames(text);
    std::vector<pw::SampleId> ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(parsed.empty() ? static_cast<pw::SampleId>(i)
                                     : pw::sampleIdOfName(parsed[i % parsed.size()]));
    std::vector<std::optional<std::string>> names = pw::matchSampleNames(text, ids);
    if (names.size() != ids.size()) std::abort();
    std::map<std::string, size_t> left;  // how often each name was listed
    for (const std::string& n : parsed) ++left[n];
    for (size_t i = 0; i < names.size(); ++i) {
        if (!names[i]) continue;
        if (pw::sampleIdOfName(*names[i]) != ids[i]) std::abort();
        if (left[*names[i]]-- == 0) std::abort();
    }
    return 0;
}
