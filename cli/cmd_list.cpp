/*
 * Lists a TPA archive's identifiers or its collision records, as aligned text rows or as a JSON
 * object streamed a piece at a time. runList opens the archive together with its names via
 * openNamedArchive. It loads material names only when JSON output or collisions need them, then
 * picks printJson, printCollisions or printIdentifiers. idsOfSounds groups identifier indices by
 * sound once, so finding the identifiers that share a sound costs only the size of that sound's
 * group. Floats are printed from their stored bits as the shortest text that reads back to the
 * same value.
 */
#include "cmd_list.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "archive_names.h"
#include "cau_reader.h"
#include "json.h"
#include "manifest.h"
#include "printable.h"
#include "sample_names.h"

namespace pwcli {

namespace {
using Json = nlohmann::ordered_json;

// The shortest text that reads back as the same float, so a value shows as
// it was written ("0.1", not "0.100000001").
std::string floatText(pw::FloatBits bits) {
    // NaN gets its own text; to_chars with no format gives the shortest round-trip form, writes
    // infinities as "inf" or "-inf", and fits well within 32 bytes.
    const float f = pw::floatOfBits(bits);
    if (std::isnan(f)) return "nan";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// The float as a JSON number with the same digits; null where JSON has none.
Json floatJson(pw::FloatBits bits) {
    const float f = pw::floatOfBits(bits);
    // JSON has no NaN or infinity, so those become null.
    if (!std::isfinite(f)) return nullptr;
    // Parsing the shortest text into a double keeps the written digits: 0.1f becomes the JSON
    // number 0.1, not 0.10000000149011612.
    return std::strtod(floatText(bits).c_str(), nullptr);
}

// The identifiers that play each sound, found once: an archive of 100,000
// ids must not cost a pass over all of them for each.
std::vector<std::vector<size_t>> idsOfSounds(const pw::Archive& a) {
    // Each identifier is appended to its sound's group in index order, so every group is
    // ascending. Each id's sound must be below sounds.size().
    std::vector<std::vector<size_t>> out(a.sounds.size());
    for (size_t i = 0; i < a.ids.size(); ++i) out[a.ids[i].sound].push_back(i);
    return out;
}

// The other identifiers that play the sound of identifier i.
std::vector<size_t> sharedWith(const std::vector<std::vector<size_t>>& bySound,
                               const pw::Archive& a, size_t i) {
    std::vector<size_t> others;
    // Returns the group for i's sound with i itself removed, still in ascending order.
    for (size_t j : bySound[a.ids[i].sound])
        if (j != i) others.push_back(j);
    return others;
}

// A sound a collision record plays, by name where the archive knows it.
std::string soundLabel(const pw::Archive& a, pw::SampleId id) {
    // A record may name an id the archive lacks; that case is marked, and a found id with no name
    // falls back to its id name.
    const size_t i = a.find(id);
    if (i == pw::Archive::npos) return pw::sampleIdName(id) + " (not in the archive)";
    return a.ids[i].name.value_or(pw::sampleIdName(id));
}

// Slot order matches both r.sounds and r.transfers, indexed by the same slot.
constexpr const char* kSlotNames[pw::kCollisionSounds] = {"impact 1", "impact 2", "slide"};

std::string flagsText(const pw::CollisionRecord& r) {
    char hex[16];
    // Flags print as at least two hex digits, e.g. 0x05.
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(r.flags));
    const unsigned n = r.impactCount();
    std::string what = n == 0 ? "no impact" : counted(n, "impact", "impacts");
    // More than two impacts are still shown, with a note that the game refuses them.
    if (n > 2) what += ", which the game refuses";
    if (r.slides()) what += ", slide";
    return std::string(hex) + " (" + what + ")";
}

std::string transferText(const pw::Transfer& t) {
    // The fields are joined in Transfer index order, each as its shortest float text.
    auto f = [&t](size_t k) { return floatText(t[k]); };
    return "volume " + f(pw::kVolumeMax) + " " + f(pw::kVolumeMin) + " " + f(pw::kVolumeSlope) +
           " " + f(pw::kVolumeIntercept) + "  pitch " + f(pw::kPitchMax) + " " + f(pw::kPitchMin) +
           " " + f(pw::kPitchSlope) + " " + f(pw::kPitchIntercept) + "  attenuation " +
           f(pw::kTransferAttenuation) + "  min velocity " + f(pw::kMinVelocity);
}

Json transferJson(const pw::Transfer& t) {
    Json j = Json::object();
    // Keys follow the Transfer index order, one per kTransferFloats entry.
    const char* keys[pw::kTransferFloats] = {
        "volumeMax", "volumeMin",  "volumeSlope",    "volumeIntercept", "pitchMax",
        "pitchMin",  "pitchSlope", "pitchIntercept", "attenuation",     "minVelocity"};
    for (size_t k = 0; k < pw::kTransferFloats; ++k) j[keys[k]] = floatJson(t[k]);
    return j;
}

Json nameJson(const std::optional<std::string>& name) {
    return name ? Json(validUtf8(*name)) : Json(nullptr);
}

// The document is written an entry at a time, so memory follows one entry,
// not the index.
void printJson(const pw::Archive& a, const std::unordered_map<uint32_t, std::string>& materials,
               const Console& console) {
    // ordered_json keeps the keys in insertion order, so the counts always print in this order.
    Json doc = Json::object();
    doc["entryCount"] = a.ids.size();
    doc["archiveLength"] = a.fileSize;
    doc["identifiers"] = a.ids.size();
    doc["sounds"] = a.soundsUsed();
    doc["collisionRecords"] = a.collisions.size();
    std::string head = doc.dump();
    // Dropping the final "}" leaves the object open, so the two arrays printed after it join into
    // one object that the closing "]}" ends.
    head.pop_back();  // the closing brace: the lists follow
    console.result(terminalSafeJson(head) + ", \"entries\": [");
    const std::vector<std::vector<size_t>> bySound = idsOfSounds(a);
    for (size_t i = 0; i < a.ids.size(); ++i) {
        const pw::Identifier& id = a.ids[i];
        const pw::ArchiveSound& s = a.sounds[id.sound];
        const pw::CauHeader h = pw::decodeCauHeader(id.header.data());
        Json e = Json::object();
        e["index"] = i;
        e["sampleId"] = id.id;
        // The numeric id is given for programs and the hex form for matching against the text
        // table.
        e["id"] = pw::sampleIdHex(id.id);  // as the table shows it
        e["name"] = nameJson(id.name);
        e["offset"] = s.offset;
        e["size"] = s.size;
        e["codec"] = pw::codecName(h.codec);
        e["sampleRate"] = h.sampleRate;
        e["channels"] = h.channels;
        e["bitsPerSample"] = h.bitsPerSample;
        // Duration is rounded to milliseconds, as in info.
        e["duration"] = std::round(pw::durationSeconds(h) * 1000) / 1000;
        e["hasCaption"] = h.captionOffset != 0;
        e["attenuation"] = floatJson(id.attenuation);
        e["masterVolume"] = floatJson(id.volume);
        e["sharedWith"] = sharedWith(bySound, a, i);
        // Every entry but the last ends in a comma, so the result lines join into a valid array.
        console.result("  " + terminalSafeJson(e.dump()) + (i + 1 < a.ids.size() ? "," : ""));
    }
    console.result("], \"collisions\": [");
    for (size_t k = 0; k < a.collisions.size(); ++k) {
        const pw::CollisionRecord& r = a.collisions[k];
        Json c = Json::object();
        // Materials are given as the low one then the high one, each followed by its name in
        // names.
        const uint32_t m[2] = {r.lowMaterial(), r.highMaterial()};
        c["materials"] = {m[0], m[1]};
        Json names = Json::array();
        for (uint32_t x : m) {
            auto it = materials.find(x);
            // A material missing from the names file becomes null.
            names.push_back(it != materials.end() ? Json(validUtf8(it->second)) : Json(nullptr));
        }
        c["names"] = std::move(names);
        c["flags"] = r.flags;
        c["sounds"] = r.sounds;
        Json soundNames = Json::array();
        for (pw::SampleId s : r.sounds) {
            // An id of 0 is not looked up; it and any id the archive lacks both give null.
            const size_t i = s ? a.find(s) : pw::Archive::npos;
            soundNames.push_back(i == pw::Archive::npos ? Json(nullptr) : nameJson(a.ids[i].name));
        }
        c["soundNames"] = std::move(soundNames);
        c["minDelay"] = floatJson(r.minDelay);
        Json transfers = Json::array();
        for (const pw::Transfer& t : r.transfers) transfers.push_back(transferJson(t));
        c["transfers"] = std::move(transfers);
        console.result("  " + terminalSafeJson(c.dump()) +
                       (k + 1 < a.collisions.size() ? "," : ""));
    }
    // Closes the collisions array and the object opened by the head.
    console.result("]}");
}

void printCollisions(const pw::Archive& a,
                     const std::unordered_map<uint32_t, std::string>& materials,
                     const Console& console) {
    for (size_t k = 0; k < a.collisions.size(); ++k) {
        const pw::CollisionRecord& r = a.collisions[k];
        console.result("record " + std::to_string(k) + ": " +
                       pw::printable(materialLabel(materials, r.lowMaterial())) + " + " +
                       pw::printable(materialLabel(materials, r.highMaterial())) + ", flags " +
                       flagsText(r) + ", minimum delay " + floatText(r.minDelay) + " s");
        for (size_t slot = 0; slot < pw::kCollisionSounds; ++slot) {
            const pw::SampleId s = r.sounds[slot];
            // A slot shows its sound if the id is nonzero or the flags use the slot, and "-"
            // otherwise. A nonzero id in a slot the flags do not use is marked as not played.
            std::string sound = s || pw::collisionSlotUsed(r, slot)
                                    ? pw::printable(soundLabel(a, s))
                                    : std::string("-");
            if (s && !pw::collisionSlotUsed(r, slot)) sound += " (not played)";
            char head[160];
            // A sound label longer than the column pushes the row right, and snprintf cuts the
            // head at 160 bytes.
            std::snprintf(head, sizeof head, "  %-8s  %-12s  ", kSlotNames[slot], sound.c_str());
            console.result(head + transferText(r.transfers[slot]));
        }
    }
}

void printIdentifiers(const pw::Archive& a, const Console& console) {
    char title[160];
    // The last four column titles are padded through the format string so they match the widths of
    // the row format.
    std::snprintf(title, sizeof title,
                  "index  sample id     offset       size  codec       rate  ch  bits  duration  "
                  "%-7s  %6s  %6s  %-6s  name",
                  "caption", "atten", "volume", "shared");
    console.result(title);
    const std::vector<std::vector<size_t>> bySound = idsOfSounds(a);
    for (size_t i = 0; i < a.ids.size(); ++i) {
        const pw::Identifier& id = a.ids[i];
        const pw::ArchiveSound& s = a.sounds[id.sound];
        const pw::CauHeader h = pw::decodeCauHeader(id.header.data());
        // The first other entry on the sound, and how many more.
        const std::vector<size_t> others = sharedWith(bySound, a, i);
        // Shows the first other identifier and a count of the rest: others {4, 9, 12} gives
        // "4,+2".
        std::string shared = others.empty() ? "-" : std::to_string(others[0]);
        if (others.size() > 1) shared += ",+" + std::to_string(others.size() - 1);
        char row[256];
        // Offset is cast to unsigned long long for %llu; the other numbers are cast to unsigned.
        std::snprintf(row, sizeof row,
                      "%5u  %s  %10llu %10u  %-9s %6u  %2u  %4u  %8.3f  %-7s  %6s  %6s  %-6s  ",
                      static_cast<unsigned>(i), pw::sampleIdHex(id.id).c_str(),
                      static_cast<unsigned long long>(s.offset), static_cast<unsigned>(s.size),
                      pw::codecName(h.codec).c_str(), static_cast<unsigned>(h.sampleRate),
                      static_cast<unsigned>(h.channels), static_cast<unsigned>(h.bitsPerSample),
                      pw::durationSeconds(h), h.captionOffset ? "yes" : "no",
                      floatText(id.attenuation).c_str(), floatText(id.volume).c_str(),
                      shared.c_str());
        // An identifier without a name shows its hex id in the name column.
        console.result(row + pw::printable(id.name.value_or(pw::sampleIdHex(id.id))));
    }
}
}  // namespace

void setupList(CLI::App& cmd, ListOptions& opt) {
    cmd.footer(
        "The counts and the file's size, then a row per identifier: its sample id, its\n"
        "sound's offset, size, codec, rate, channels, bits, duration (s) and caption\n"
        "flag; atten (dB per metre) and volume (dB), which the game reads only from\n"
        "Effects.tpa, for dinosaur vocals; shared, the other identifiers on that sound.\n"
        "Names come from the listing beside the archive (sounds.tpa ->\n"
        "sounds_SampleIDs.txt) or --names FILE; an identifier without one shows its id.\n"
        "--collisions shows the collision records instead: the two materials (named from\n"
        "sounds_Materials.txt beside the archive), flags, minimum delay, and each\n"
        "sound's volume and pitch transfer.\n\n"
        "  packwright list sounds/sounds.tpa\n"
        "  packwright list Effects.tpa --collisions\n"
        "  packwright list sounds.tpa --names names.txt --json");
    cmd.add_option("ARCHIVE", opt.archive, "TPA archive")->required();
    cmd.add_option("--names", opt.names, "Names to match to the entries' ids")->type_name("FILE");
    cmd.add_flag("--json", opt.json, "Print one JSON object");
    cmd.add_flag("--collisions", opt.collisions, "Show the collision records");
}

int runList(const ListOptions& opt, const Console& console) {
    NamedArchive named;
    // openNamedArchive reports its own errors, so a false return just ends the command with
    // failure.
    if (!openNamedArchive(opt.archive, opt.names, console, named)) return kExitFailed;
    const pw::Archive& a = named.archive;
    std::unordered_map<uint32_t, std::string> materials;
    // Material names are needed only by the JSON output and the collision view, so the plain list
    // skips loading them.
    if (opt.json || opt.collisions) materials = pw::loadMaterialNames(opt.archive);
    if (opt.json) {
        printJson(a, materials, console);
        return kExitOk;
    }
    // The summary line comes first in both text views.
    console.result(opt.archive + ": " + counted(a.ids.size(), "identifier", "identifiers") + ", " +
                   counted(a.soundsUsed(), "sound", "sounds") + ", " +
                   counted(a.collisions.size(), "collision record", "collision records") + ", " +
                   std::to_string(a.fileSize) + " bytes");
    if (opt.collisions)
        printCollisions(a, materials, console);
    else
        printIdentifiers(a, console);
    return kExitOk;
}

}  // namespace pwcli
