/*
 * Two byte-level passes for the --json output: validUtf8 runs on strings before they reach the
 * JSON library, and terminalSafeJson runs on the text the library dumped.
 */
#include "json.h"

#include <cstdio>

#include "printable.h"

namespace pwcli {

namespace {
void putEscape(std::string& out, unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04X", v);
    out += buf;
}
}  // namespace

std::string validUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (size_t n = pw::utf8Length(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            // A stray byte is encoded as Latin-1: 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
            ++i;
        }
    }
    return out;
}

std::string terminalSafeJson(std::string_view dumped) {
    std::string out;
    out.reserve(dumped.size());
    for (size_t i = 0; i < dumped.size(); ++i) {
        const auto b = static_cast<unsigned char>(dumped[i]);
        if (b == 0x7F) {
            putEscape(out, b);
        } else if (b == 0xC2 && pw::controlLength(dumped, i) == 2) {
            putEscape(out, static_cast<unsigned char>(dumped[i + 1]));
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace pwcli
