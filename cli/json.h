// JSON for the --json outputs: quoted strings and numbers written by hand,
// and what a document from the JSON library needs.
#pragma once

#include <string>
#include <string_view>

namespace pwcli {

// A JSON string literal. Names are bytes in the system's code page, not
// necessarily UTF-8: valid UTF-8 passes through, any other byte is taken as
// Latin-1 and written as \u00XX, so the output is always valid JSON.
std::string jsonString(std::string_view s);

// `s` as valid UTF-8, for the JSON library: valid sequences pass through, any
// other byte is taken as Latin-1 (0xE9 becomes U+00E9).
std::string validUtf8(std::string_view s);

// A document the JSON library wrote (any strings in it valid UTF-8) with DEL
// and the C1 controls, which the library leaves as they are, written as
// \u00XX, so that no terminal acts on a name from a file.
std::string terminalSafeJson(std::string_view dumped);

// A fixed three-decimal number, for durations.
std::string jsonSeconds(double s);

}  // namespace pwcli
