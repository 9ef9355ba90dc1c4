/*
 * Tells which kind of file some bytes begin: the WAV, CAU and TPA magic checks are asked in that
 * order, then the listing test, and the first match wins. The path form reads at most kSniffBytes
 * from the start of the file and passes them to the byte form; a file it cannot open or read is
 * Other.
 */
#include "file_kind.h"

#include <algorithm>

#include "byte_source.h"
#include "cau_format.h"
#include "sample_names.h"
#include "tpa_format.h"
#include "wav_probe.h"

namespace pw {

FileKind sniffFileKind(const uint8_t* bytes, size_t count) {
    if (hasRiffWaveMagic(bytes, count)) return FileKind::Wav;
    if (hasCauMagic(bytes, count)) return FileKind::Cau;
    if (hasTpaMagic(bytes, count)) return FileKind::Archive;
    if (looksLikeListing(std::string_view(reinterpret_cast<const char*>(bytes), count)))
        return FileKind::Listing;
    return FileKind::Other;
}

FileKind sniffFileKind(const std::string& path) {
    FileSource src;
    if (!src.open(path).ok()) return FileKind::Other;
    uint8_t head[kSniffBytes] = {};
    // Files shorter than kSniffBytes are read whole. A 10-byte file reads 10 bytes, and the byte
    // form is given only those 10.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(src.size(), sizeof head));
    if (!src.readAt(0, head, n)) return FileKind::Other;
    return sniffFileKind(head, n);
}

std::string_view kindName(FileKind kind) {
    switch (kind) {
        case FileKind::Wav:
            return "a WAV file";
        case FileKind::Cau:
            return "a CAU sound";
        case FileKind::Archive:
            return "a TPA archive";
        case FileKind::Listing:
            return "a listing";
        case FileKind::Other:
            break;
    }
    return "";
}

}  // namespace pw
