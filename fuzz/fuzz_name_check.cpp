// Any bytes as a name from a listing: a name the check lets through must be a
// plain file name, and the escaped form of any name must show no control
// character to a terminal.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "paths.h"
#include "printable.h"
#include "sample_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    if (pw::unsafeNameReason(name).empty()) {
        if (name.empty() || name.find("..") != std::string_view::npos) std::abort();
        for (char c : name)
            if (pw::isSeparator(c) || c == ':') std::abort();
        if (pw::holdsControl(name)) std::abort();
    }
    if (pw::holdsControl(pw::printable(name))) std::abort();
    std::string kept = pw::printable(name, true);
    for (size_t i = 0; i < kept.size(); i += std::max<size_t>(1, pw::utf8Length(kept, i)))
        if (kept[i] != '\n' && pw::controlLength(kept, i)) std::abort();
    return 0;
}
