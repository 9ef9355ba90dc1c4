#include "not_converted.h"

namespace pwcli {

void reportNotConverted(const Console& console, const std::string& name,
                        const pw::ConvertResult& r) {
    if (!r.status.ok()) {
        console.error(name + ": not converted: " + r.status.error);
        return;
    }
    std::string line = name + ": " + pw::wavKindMessage(r.kind);
    if (!r.probe.reason.empty()) line += "\n  (" + r.probe.reason + ")";
    console.error(line);
}

}  // namespace pwcli
