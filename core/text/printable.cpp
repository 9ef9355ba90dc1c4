#include "printable.h"

#include <algorithm>
#include <cstdio>

namespace pw {

size_t utf8Length(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (b >= 0xF5 || n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    const auto c1 = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 >= 0xA0) || (b == 0xF0 && c1 < 0x90) ||
        (b == 0xF4 && c1 >= 0x90))
        return 0;
    return n;
}

size_t controlLength(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return 1;
    if (b < 0x80) return 0;
    if (size_t n = utf8Length(s, i))
        return b == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F ? n : 0;
    return b <= 0x9F ? 1 : 0;
}

bool holdsControl(std::string_view s) {
    // Step over whole UTF-8 sequences: a continuation byte such as the 0x94
    // of U+0414 is not a lone C1 control.
    for (size_t i = 0; i < s.size();) {
        if (controlLength(s, i)) return true;
        i += std::max<size_t>(1, utf8Length(s, i));
    }
    return false;
}

std::string printable(std::string_view s, bool keepLineBreaks) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = controlLength(s, i);
        if (n == 0 || (keepLineBreaks && s[i] == '\n')) {
            // A whole UTF-8 sequence at once, so its bytes are never split.
            size_t take = n ? 1 : std::max<size_t>(1, utf8Length(s, i));
            out.append(s.substr(i, take));
            i += take;
            continue;
        }
        for (size_t k = 0; k < n; ++k) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(s[i + k]));
            out += buf;
        }
        i += n;
    }
    return out;
}

}  // namespace pw
