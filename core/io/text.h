// Small text helpers for names and messages. Names are byte strings: the game
// and the platform's name comparisons fold the ASCII letters only, so no
// locale may touch other bytes.
#pragma once

#include <cstdint>
#include <string>

namespace pw {

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// A count or size in a message.
inline std::string num(uint64_t v) { return std::to_string(v); }

}  // namespace pw
