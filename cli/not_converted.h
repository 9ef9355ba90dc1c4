// Shared by wav2cau and dir2caus: one line on stderr for a file that was not
// converted, saying why.
#pragma once

#include <string>

#include "console.h"
#include "convert.h"

namespace pwcli {

void reportNotConverted(const Console& console, const std::string& name,
                        const pw::ConvertResult& r);

}  // namespace pwcli
