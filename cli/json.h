// What the --json documents, written by the JSON library, need around it:
// names and messages as valid UTF-8, and nothing a terminal would act on.
#pragma once

#include <string>
#include <string_view>

namespace pwcli {

// `s` as valid UTF-8, for the JSON library: valid sequences pass through, any
// other byte is taken as Latin-1 (0xE9 becomes U+00E9).
std::string validUtf8(std::string_view s);

// A document the JSON library wrote (any strings in it valid UTF-8) with DEL
// and the C1 controls, which the library leaves as they are, written as
// \u00XX, so that no terminal acts on a name from a file.
std::string terminalSafeJson(std::string_view dumped);

}  // namespace pwcli
