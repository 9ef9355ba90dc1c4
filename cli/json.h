// Just enough JSON for the --json outputs: quoted strings and numbers.
#pragma once

#include <string>
#include <string_view>

namespace pwcli {

// A JSON string literal. Names are bytes in the system's code page, not
// necessarily UTF-8: valid UTF-8 passes through, any other byte is taken as
// Latin-1 and written as \u00XX, so the output is always valid JSON.
std::string jsonString(std::string_view s);

// A fixed three-decimal number, for durations.
std::string jsonSeconds(double s);

}  // namespace pwcli
