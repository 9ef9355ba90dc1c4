// What the archive window shows of an archive: one row of texts per
// identifier, the columns they fall in, their order when sorted, and the
// status bar's line.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "archive.h"
#include "byte_source.h"
#include "progress.h"

namespace pw {

enum Column : int {
    kColName,
    kColId,
    kColCodec,
    kColRate,
    kColChannels,
    kColBits,
    kColDuration,
    kColSize,
    kColCaption,
    kColAttenuation,
    kColVolume,
    kColShared,
    kColumnCount
};

struct ColumnInfo {
    const wchar_t* title;
    int width;     // at 96 dots per inch
    bool numeric;  // sorts by value and stands right-aligned
};
extern const ColumnInfo kColumns[kColumnCount];

struct ArchiveRow {
    size_t identifier = 0;  // into Archive::ids
    std::array<std::wstring, kColumnCount> text;
    std::array<double, kColumnCount> value{};  // the numeric columns' sort keys
};

// A row for each identifier, in index order. Captions are read from `src`,
// the file the archive was read from. None once `cancel` is requested.
std::vector<ArchiveRow> archiveRows(const Archive& a, ByteSource& src,
                                    const ProgressFn& progress = {},
                                    const CancelFlag* cancel = nullptr);

// `order` (indexes into `rows`) sorted by `column`; rows that compare equal
// keep index order, so a second click gives the exact reverse.
void sortRows(std::vector<size_t>& order, const std::vector<ArchiveRow>& rows, int column,
              bool descending);

// "Effects.tpa: 12 identifiers, 10 sounds, 3 collision records; 1,234,567 bytes"
std::wstring archiveSummary(const std::string& path, const Archive& a);

// The shortest text that reads back as the same float ("0.1", "-6").
std::wstring floatText(FloatBits bits);

}  // namespace pw
