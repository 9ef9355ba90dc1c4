// Small text helpers for names and messages. Names are byte strings: the game
// and the platform's name comparisons fold the ASCII letters only, so no
// locale may touch other bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pw {

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// `s` with A-Z lower-cased, as names are compared.
inline std::string foldedName(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

// Equal but for the case of A-Z.
constexpr bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// A count or size in a message.
inline std::string num(uint64_t v) { return std::to_string(v); }

// "1 entry", "2 entries": a count with its noun in the number it takes.
inline std::string counted(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace pw
