/*
 * Turns a read archive into the archive window's table. archiveRows builds one ArchiveRow per
 * identifier, holding display text for every column and a numeric sort key for each numeric
 * column. Each sound's first caption line is read from the archive file at most once, however many
 * identifiers share the sound. sortRows reorders a permutation of row indexes by one column,
 * choosing numeric or case-insensitive text comparison from kColumns, and keeps tied rows in index
 * order so that descending is exactly ascending reversed. archiveSummary and floatText format the
 * status line and the float cells.
 */
#include "archive_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cau_reader.h"
#include "paths.h"
#include "sample_names.h"
#include "wide_text.h"

namespace pw {

// Indexed by Column, so these entries must stay in the enum's order. Numeric columns sort by
// ArchiveRow::value, the others by their text.
const ColumnInfo kColumns[kColumnCount] = {
    {L"Name", 150, false},
    {L"Id", 80, false},
    {L"Codec", 72, false},
    {L"Rate", 56, true},
    {L"Channels", 66, true},
    {L"Bits", 40, true},
    {L"Duration (s)", 80, true},
    {L"Size", 72, true},
    {L"Caption", 160, false},
    {L"Attenuation (dB/m)", 110, true},
    {L"Master volume (dB)", 110, true},
    {L"Shared with", 140, false},
};

namespace {
std::wstring numberText(uint64_t n) { return std::to_wstring(n); }

// With thousands separators, for the status bar.
std::wstring groupedText(uint64_t n) {
    // A comma goes before each digit that has a multiple of three digits after it. 1234567 has
    // seven digits, so commas go before index 1 (six follow) and index 4 (three follow), giving
    // 1,234,567.
    std::wstring digits = std::to_wstring(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += L',';
        out += digits[i];
    }
    return out;
}

std::wstring counted(size_t n, const wchar_t* one, const wchar_t* many) {
    // Only exactly 1 takes the singular, so 0 reads "0 sounds".
    return groupedText(n) + L" " + (n == 1 ? one : many);
}

// The first caption line of sound `s`, read once however many ids play it.
std::wstring firstCaptionLine(const Archive& a, const Identifier& id, ByteSource& src) {
    // Decoded from the identifier's own copy of the header, so captionOffset is what that
    // identifier's header says.
    const CauHeader h = decodeCauHeader(id.header.data());
    const ArchiveSound& s = a.sounds[id.sound];
    // A sound with no caption offset, or one not yet stored in the archive file, shows an empty
    // caption without anything being read from src.
    if (h.captionOffset == 0 || s.origin != SoundOrigin::Archive) return {};
    // Reads are confined to the sound's own byte range within the file.
    SliceSource sound(src, s.offset, s.size);
    CauRead r = readCau(id.header, sound, true);
    // A caption that cannot be read becomes cell text instead of failing the whole table.
    if (!r.ok()) return L"(unreadable caption)";
    if (r.info.captions.empty()) return {};
    return wideOfUtf8(r.info.captions.front().text);
}
}  // namespace

// NaN is spelled out. Otherwise to_chars without a precision gives the shortest text that reads
// back as the same float: 0.1f prints as 0.1 and -6.0f as -6.
std::wstring floatText(FloatBits bits) {
    const float f = floatOfBits(bits);
    if (std::isnan(f)) return L"nan";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return wideOfUtf8(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

std::vector<ArchiveRow> archiveRows(const Archive& a, ByteSource& src, const ProgressFn& progress,
                                    const CancelFlag* cancel) {
    // bySound[s] lists, in index order, every identifier that plays sound s; it feeds the Shared
    // with column.
    std::vector<std::vector<size_t>> bySound(a.sounds.size());
    for (size_t i = 0; i < a.ids.size(); ++i) bySound[a.ids[i].sound].push_back(i);
    // A per-sound cache with captionRead marking the filled entries, so a sound shared by several
    // identifiers is read from src only once.
    std::vector<std::wstring> captionOfSound(a.sounds.size());
    std::vector<bool> captionRead(a.sounds.size(), false);

    std::vector<ArchiveRow> rows(a.ids.size());
    for (size_t i = 0; i < a.ids.size(); ++i) {
        // A cancel throws away every row built so far: the caller gets an empty vector.
        if (cancelRequested(cancel)) return {};
        if (progress) progress(i, a.ids.size());
        const Identifier& id = a.ids[i];
        const CauHeader h = decodeCauHeader(id.header.data());
        ArchiveRow& row = rows[i];
        row.identifier = i;
        auto& t = row.text;
        auto& v = row.value;
        // An identifier with no recorded name shows the name generated from its id.
        t[kColName] = wideOfUtf8(id.name.value_or(sampleIdName(id.id)));
        t[kColId] = wideOfUtf8(sampleIdHex(id.id));
        t[kColCodec] = wideOfUtf8(codecName(h.codec));
        t[kColRate] = numberText(h.sampleRate);
        v[kColRate] = h.sampleRate;
        t[kColChannels] = numberText(h.channels);
        v[kColChannels] = h.channels;
        t[kColBits] = numberText(h.bitsPerSample);
        v[kColBits] = h.bitsPerSample;
        const double seconds = durationSeconds(h);
        wchar_t buf[32];
        // Three decimals in the text; the sort key keeps full precision.
        std::swprintf(buf, 32, L"%.3f", seconds);
        t[kColDuration] = buf;
        v[kColDuration] = seconds;
        // The stored sound's byte count, the same for every identifier that shares the sound.
        t[kColSize] = numberText(a.sounds[id.sound].size);
        v[kColSize] = a.sounds[id.sound].size;
        if (!captionRead[id.sound]) {
            captionOfSound[id.sound] = firstCaptionLine(a, id, src);
            captionRead[id.sound] = true;
        }
        t[kColCaption] = captionOfSound[id.sound];
        t[kColAttenuation] = floatText(id.attenuation);
        v[kColAttenuation] = floatOfBits(id.attenuation);
        t[kColVolume] = floatText(id.volume);
        v[kColVolume] = floatOfBits(id.volume);
        std::wstring shared;
        // Names of the other identifiers on the same sound, separated by commas; a sound played by
        // one identifier leaves this cell empty.
        for (size_t j : bySound[id.sound]) {
            if (j == i) continue;
            if (!shared.empty()) shared += L", ";
            shared += wideOfUtf8(a.ids[j].name.value_or(sampleIdName(a.ids[j].id)));
        }
        t[kColShared] = shared;
    }
    return rows;
}

void sortRows(std::vector<size_t>& order, const std::vector<ArchiveRow>& rows, int column,
              bool descending) {
    // Starting from ascending indexes makes stable_sort break ties by row index, whatever the
    // previous sort was. An out-of-range column, such as the -1 of no sort yet, leaves that index
    // order.
    std::sort(order.begin(), order.end());
    if (column < 0 || column >= kColumnCount) return;
    const bool numeric = kColumns[column].numeric;
    auto less = [&](size_t x, size_t y) {
        // For descending the operands are swapped, which reverses the comparison; stable_sort
        // still leaves tied rows in ascending index order.
        const ArchiveRow& a = rows[descending ? y : x];
        const ArchiveRow& b = rows[descending ? x : y];
        if (numeric) return a.value[column] < b.value[column];
        return _wcsicmp(a.text[column].c_str(), b.text[column].c_str()) < 0;
    };
    std::stable_sort(order.begin(), order.end(), less);
    // Equal rows in descending order come out in index order too; reverse
    // them within each run of equals so that descending is ascending reversed.
    if (!descending) return;
    // Walks each run of mutually equal rows (neither is less than the other) and reverses it. Rows
    // 2, 5 and 7 tied in a descending sort come out 7, 5, 2: ascending order read backwards.
    for (size_t at = 0; at < order.size();) {
        size_t end = at + 1;
        while (end < order.size() && !less(order[at], order[end]) && !less(order[end], order[at]))
            ++end;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(at),
                     order.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
}

std::wstring archiveSummary(const std::string& path, const Archive& a) {
    // Sounds are counted with soundsUsed rather than sounds.size(), and the byte count is the
    // archive file's size.
    return wideOfPath(fileNameOf(path)) + L": " +
           counted(a.ids.size(), L"identifier", L"identifiers") + L", " +
           counted(a.soundsUsed(), L"sound", L"sounds") + L", " +
           counted(a.collisions.size(), L"collision record", L"collision records") + L"; " +
           counted(a.fileSize, L"byte", L"bytes");
}

}  // namespace pw
