
#include "cmd_hash.h"

#include "sample_names.h"

namespace pwcli {

int runHash(const HashOptions& opt, const Console& console) {
    for (const std::string& name : opt.names)
        console.result(pw::sampleIdHex(pw::computeSampleId(name)) + "  " + name);
    return kExitOk;
}

}  // namespace pwcli
