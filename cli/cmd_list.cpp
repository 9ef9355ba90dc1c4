#include "cmd_list.h"

#include <cstdio>

#include "archive_names.h"
#include "cau_reader.h"
#include "json.h"
#include "printable.h"
#include "sample_names.h"

namespace pwcli {

int runList(const ListOptions& opt, const Console& console) {
    NamedArchive archive;
    if (!openNamedArchive(opt.archive, opt.names, console, archive)) return kExitFailed;
    const pw::TpaIndex& index = archive.index;
    const auto& names = archive.names;

    if (opt.json) {
        std::string out = "{\"entryCount\": " + std::to_string(index.header.entryCount) +
                          ", \"archiveLength\": " + std::to_string(index.header.archiveLength) +
                          ", \"entries\": [";
        for (size_t i = 0; i < index.entries.size(); ++i) {
            const pw::TpaEntry& e = index.entries[i];
            const pw::CauHeader h = pw::decodeCauHeader(e.cauHeader.data());
            out += i ? ",\n  " : "\n  ";
            out += "{\"index\": " + std::to_string(i) +
                   ", \"sampleId\": " + std::to_string(e.sampleId) +
                   ", \"name\": " + (names[i] ? jsonString(*names[i]) : "null") +
                   ", \"offset\": " + std::to_string(e.fileOffset) +
                   ", \"size\": " + std::to_string(e.fileSize) +
                   ", \"codec\": " + jsonString(pw::codecName(h.codec)) +
                   ", \"sampleRate\": " + std::to_string(h.sampleRate) +
                   ", \"channels\": " + std::to_string(h.channels) +
                   ", \"bitsPerSample\": " + std::to_string(h.bitsPerSample) +
                   ", \"duration\": " + jsonSeconds(pw::durationSeconds(h)) +
                   ", \"hasCaption\": " + (h.captionOffset != 0 ? "true" : "false") + "}";
        }
        console.result(out + "\n]}");
        return kExitOk;
    }

    console.result(opt.archive + ": " + std::to_string(index.header.entryCount) + " entries, " +
                   std::to_string(index.header.archiveLength) + " bytes");
    console.result(
        "index  sample id     offset       size  codec       rate  ch  bits  duration  caption  "
        "name");
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const pw::TpaEntry& e = index.entries[i];
        const pw::CauHeader h = pw::decodeCauHeader(e.cauHeader.data());
        char row[128];
        std::snprintf(row, sizeof row, "%5u  %s  %10u %10u  %-9s %6u  %2u  %4u  %8.3f  %-7s  ",
                      static_cast<unsigned>(i), pw::sampleIdHex(e.sampleId).c_str(),
                      static_cast<unsigned>(e.fileOffset), static_cast<unsigned>(e.fileSize),
                      pw::codecName(h.codec).c_str(), static_cast<unsigned>(h.sampleRate),
                      static_cast<unsigned>(h.channels), static_cast<unsigned>(h.bitsPerSample),
                      pw::durationSeconds(h), h.captionOffset ? "yes" : "no");
        console.result(row + pw::printable(names[i].value_or(pw::sampleIdHex(e.sampleId))));
    }
    return kExitOk;
}

}  // namespace pwcli
