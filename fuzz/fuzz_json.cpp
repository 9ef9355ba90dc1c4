// Any bytes as a JSON string value, as the --json documents write names and
// messages (made UTF-8, dumped, made safe for a terminal): the literal must be
// valid JSON (quoted,
// escapes well formed, no raw control byte, every other high byte part of
// valid UTF-8) and show no C1 control to a terminal.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "../cli/json.h"
#include "printable.h"

namespace {
bool isHex(char c) { return std::strchr("0123456789abcdefABCDEF", c) != nullptr && c != 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string s =
        pwcli::terminalSafeJson(nlohmann::json(pwcli::validUtf8(std::string_view(
                                                   reinterpret_cast<const char*>(data), size)))
                                    .dump());
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') std::abort();
    for (size_t i = 1; i + 1 < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '"') std::abort();
        if (b == '\\') {
            if (i + 2 >= s.size()) std::abort();
            const char e = s[i + 1];
            if (e == 'u') {
                if (i + 6 >= s.size()) std::abort();
                for (size_t k = 2; k < 6; ++k)
                    if (!isHex(s[i + k])) std::abort();
                i += 6;
            } else if (std::strchr("\"\\/bfnrt", e) && e != 0) {
                i += 2;
            } else {
                std::abort();
            }
            continue;
        }
        if (b < 0x20 || b == 0x7F || pw::controlLength(s, i)) std::abort();
        if (b < 0x80) {
            ++i;
            continue;
        }
        const size_t n = pw::utf8Length(s, i);
        if (n == 0) std::abort();
        i += n;
    }
    return 0;
}
