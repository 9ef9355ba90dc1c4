/*
 * Reads a TPA archive from a ByteSource into an in-memory Archive, then edits that Archive by
 * adding, removing, renaming, aliasing, retuning or recaptioning identifiers. readArchive checks
 * the header bounds, reads the identifier table in slices and gives every distinct (offset, size)
 * pair one ArchiveSound, then reads the collision records, logging problems as it goes.
 * Identifiers point at sounds by index, so several can share one sound, while collision records
 * play sounds by SampleId. Each edit looks up the last identifier with an id, which is the one the
 * game plays. Edits validate before they change anything, and most gather their notes in a local
 * EditNotes that is appended to the caller's only on success.
 */
#include "archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "cau_reader.h"
#include "sample_names.h"
#include "text.h"

namespace pw {

namespace {
// Identifiers and records are read in slices, so a large table never needs a
// second copy.
constexpr size_t kEntriesPerRead = 4096;

// The loader checks the magic's "WBOR"; the version byte after it is a
// problem of the sound (bad-cau-version), found by verify.
constexpr size_t kLoaderMagicBytes = 4;

std::string idText(SampleId id) { return "sample id " + sampleIdHex(id); }
std::string entryName(size_t i) { return "entry " + std::to_string(i); }

std::string materialText(uint32_t m) { return "0x" + sampleIdHex(m); }
// Names collision record `r`, which must be an index into `a.collisions`, together with its two
// materials as hex.
std::string recordText(const Archive& a, size_t r) {
    const CollisionRecord& c = a.collisions[r];
    return "collision record " + std::to_string(r) + " (materials " +
           materialText(c.lowMaterial()) + " and " + materialText(c.highMaterial()) + ")";
}

// %g gives the shortest form, so 1.0f prints as "1" and 1.5f as "1.5"; 32 bytes hold any float
// printed this way.
std::string shortFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Joins the names with ", "; an empty list gives an empty string, which callers take to mean there
// is no one to mention.
std::string namesOf(const Archive& a, const std::vector<size_t>& ids) {
    std::string out;
    for (size_t i : ids) out += (out.empty() ? "" : ", ") + a.nameOf(i);
    return out;
}
}  // namespace

// Scans from the end so that, when an id is repeated, the last identifier with it is found; npos
// when no identifier has it.
size_t Archive::find(SampleId id) const {
    for (size_t i = ids.size(); i-- > 0;)
        if (ids[i].id == id) return i;
    return npos;
}

size_t Archive::countOf(SampleId id) const {
    return static_cast<size_t>(
        std::count_if(ids.begin(), ids.end(), [id](const Identifier& i) { return i.id == id; }));
}

// Every identifier using sound `s`, the one asked about included; others() removes that one
// afterwards.
std::vector<size_t> Archive::sharing(size_t s) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i].sound == s) out.push_back(i);
    return out;
}

// The name from a listing when one is known, else the name sampleIdName builds from the bare id.
std::string Archive::nameOf(size_t i) const {
    return ids[i].name.value_or(sampleIdName(ids[i].id));
}

// Each record index appears at most once: the break stops at its first used slot that plays `id`.
std::vector<size_t> Archive::collisionsPlaying(SampleId id) const {
    std::vector<size_t> out;
    for (size_t r = 0; r < collisions.size(); ++r)
        for (size_t s = 0; s < kCollisionSounds; ++s)
            if (collisionSlotUsed(collisions[r], s) && collisions[r].sounds[s] == id) {
                out.push_back(r);
                break;
            }
    return out;
}

// Counts distinct sounds that some identifier points at; a sound index past the end is skipped
// rather than indexed.
size_t Archive::soundsUsed() const {
    std::vector<bool> used(sounds.size(), false);
    for (const Identifier& i : ids)
        if (i.sound < used.size()) used[i.sound] = true;
    return static_cast<size_t>(std::count(used.begin(), used.end(), true));
}

// False as soon as any logged problem breaks the index.
bool ArchiveRead::usable() const {
    return std::none_of(problems.begin(), problems.end(),
                        [](const Problem& p) { return p.breaksIndex; });
}

ArchiveRead readArchive(ByteSource& src) {
    ArchiveRead out;
    Archive& a = out.archive;
    ProblemLog log;
    a.fileSize = src.size();
    // Ends the read with every problem logged so far plus this one, and an archive emptied down to
    // its file size.
    auto fatal = [&](const char* code, auto&& msg) {
        log.add(code, msg, true);
        out.problems = log.take();
        out.archive = Archive{};
        out.archive.fileSize = src.size();
        return std::move(out);
    };

    uint8_t head[kTpaHeaderSize];
    // readAt fails either because the source failed or because the file is shorter than the
    // header; failed() tells the two apart.
    if (!src.readAt(0, head, sizeof head)) {
        if (src.failed())
            return fatal("read-failed", [] { return "the header could not be read"; });
        return fatal("short-header", [&] {
            return "the file is " + num(a.fileSize) +
                   " bytes, shorter than the 24-byte archive header: not a TPA archive";
        });
    }
    const TpaHeader h = a.header = decodeTpaHeader(head);
    // Any other format tag ends the read before any table is looked at.
    if (h.formatTag != kTpaFormatTag)
        return fatal("bad-version", [&] {
            return "version " + num(h.formatTag) +
                   ", not 336 (0x150); the game loads no other: not a TPA archive";
        });
    // Checked before anything is allocated: a count of 0xFFFFFFFF stops here.
    const uint64_t tableEnd = tpaEntryAt(h.entryCount2, h.headerLength);
    if (tableEnd > a.fileSize)
        return fatal("identifiers-past-end", [&] {
            return "the table of " + num(h.entryCount2) + " identifiers at " + num(h.headerLength) +
                   " ends at " + num(tableEnd) + ", past the end of the " + num(a.fileSize) +
                   "-byte file";
        });
    // Summed in 64 bits, so even a count of 0xFFFFFFFF records times the record size cannot wrap
    // past the file size check.
    const uint64_t collisionsEnd =
        uint64_t{h.archiveLength} + uint64_t{kCollisionRecordSize} * h.headerReserved;
    // With no records, the records' offset is not checked against the file.
    if (h.headerReserved != 0 && collisionsEnd > a.fileSize)
        return fatal("collisions-past-end", [&] {
            return "the table of " + num(h.headerReserved) + " collision records at " +
                   num(h.archiveLength) + " ends at " + num(collisionsEnd) +
                   ", past the end of the " + num(a.fileSize) + "-byte file";
        });

    a.ids.reserve(h.entryCount2);
    // (offset << 32 | size) of each distinct sound to its index.
    std::unordered_map<uint64_t, size_t> soundOf;
    // One buffer of at most kEntriesPerRead entries, reused for every slice and later resized for
    // the collision records.
    std::vector<uint8_t> slice(std::min<size_t>(h.entryCount2, kEntriesPerRead) * kTpaEntrySize);
    for (uint32_t first = 0; first < h.entryCount2; first += kEntriesPerRead) {
        const size_t count = std::min<size_t>(h.entryCount2 - first, kEntriesPerRead);
        if (!src.readAt(tpaEntryAt(first, h.headerLength), slice.data(), count * kTpaEntrySize))
            return fatal("read-failed", [] { return "the identifiers could not be read"; });
        for (size_t k = 0; k < count; ++k) {
            const TpaEntry e = decodeTpaEntry(slice.data() + k * kTpaEntrySize);
            // A sound past the end is logged but does not break the index, so the entry is still
            // kept.
            if (!rangeInside(e.fileOffset, e.fileSize, a.fileSize))
                log.add("sound-past-end", [&] {
                    return entryName(first + k) + ": its CAU file at " + num(e.fileOffset) + ", " +
                           num(e.fileSize) + " bytes, ends past the end of the " + num(a.fileSize) +
                           "-byte file";
                });
            // The loader refuses an archive whose copies lack the magic; once
            // the index cannot be trusted nothing more of it is kept, so a
            // hostile index costs its scan, not its size.
            if (std::memcmp(e.cauHeader.data(), kCauMagic.data(), kLoaderMagicBytes) != 0)
                log.add(
                    "bad-cau-magic",
                    [&] {
                        return entryName(first + k) +
                               ": its header copy does not begin \"WBOR\"; the game's "
                               "loader refuses the archive";
                    },
                    true);
            // Once the index is broken, everything kept so far is dropped and later entries are
            // only checked, so that their problems still get logged.
            if (log.breaksIndex()) {
                if (!a.ids.empty()) {
                    a.ids = {};
                    a.sounds = {};
                    soundOf = {};
                }
                continue;
            }
            // Offset in the high 32 bits and size in the low 32. Two entries at offset 4096 of
            // 2000 bytes each get one key and so one sound; the same offset with another size
            // gives a second sound.
            const uint64_t key = uint64_t{e.fileOffset} << 32 | e.fileSize;
            // The value stored is the index the new sound is about to take; `added` says whether
            // it must be pushed.
            auto [at, added] = soundOf.try_emplace(key, a.sounds.size());
            const size_t sound = at->second;
            if (added) {
                ArchiveSound s;
                s.origin = SoundOrigin::Archive;
                s.offset = e.fileOffset;
                s.size = e.fileSize;
                a.sounds.push_back(std::move(s));
            }
            Identifier id;
            id.id = e.sampleId;
            id.sound = sound;
            id.attenuation = e.reserved1;
            id.volume = e.reserved2;
            id.header = e.cauHeader;
            a.ids.push_back(std::move(id));
        }
    }

    // A broken index returns the problems with an empty archive, and the collision records are
    // never read.
    if (log.breaksIndex()) {
        out.problems = log.take();
        out.archive = Archive{};
        out.archive.fileSize = src.size();
        return out;
    }
    a.collisions.reserve(h.headerReserved);
    slice.resize(std::min<size_t>(h.headerReserved, kEntriesPerRead) * kCollisionRecordSize);
    for (uint32_t first = 0; first < h.headerReserved; first += kEntriesPerRead) {
        const size_t count = std::min<size_t>(h.headerReserved - first, kEntriesPerRead);
        // The record offset is computed in 64 bits.
        if (!src.readAt(h.archiveLength + uint64_t{first} * kCollisionRecordSize, slice.data(),
                        count * kCollisionRecordSize))
            return fatal("read-failed", [] { return "the collision records could not be read"; });
        for (size_t k = 0; k < count; ++k)
            a.collisions.push_back(decodeCollision(slice.data() + k * kCollisionRecordSize));
    }
    out.problems = log.take();
    return out;
}

// Opens `path`, requires readCau to accept it, copies its leading header bytes and bounds its size
// by kMaxArchiveLength. Every failure message begins with `path`, which addSound relies on.
Result<CauFileHead> checkCauFile(const std::string& path) {
    CauFileHead out;
    FileSource src;
    if (Status s = src.open(path); !s.ok()) return s;
    CauRead r = readCau(src);
    if (!r.ok()) return Status::failure(path + ": not a usable CAU file: " + r.why);
    if (!src.readAt(0, out.header.data(), out.header.size()))
        return Status::failure(path + ": read failed");
    out.size = src.size();
    if (out.size > kMaxArchiveLength)
        return Status::failure(path + ": " + num(out.size) +
                               " bytes, more than an archive can hold");
    return out;
}

// Refuses an empty name and one longer than kMaxSampleNameBytes.
Status checkSampleName(const std::string& name) {
    if (name.empty()) return Status::failure("a sample name needs at least one character");
    if (name.size() > kMaxSampleNameBytes)
        return Status::failure("the name \"" + nameForMessage(name) + "\" is " + num(name.size()) +
                               " bytes; the game hashes names of at most 1,023");
    return Status::success();
}

Status checkAttenuation(float v) {
    // NaN is tested on its own because every comparison with it is false, so `v < 0` alone would
    // let it through; 0 passes.
    if (std::isnan(v) || v < 0)
        return Status::failure("attenuation " + shortFloat(v) +
                               ": the game takes 0 or more dB per metre (usual: 1)");
    return Status::success();
}

Status checkVolume(float v) {
    // As with attenuation, NaN needs its own test; 0 and -0 pass, since neither is greater than 0.
    if (std::isnan(v) || v > 0)
        return Status::failure("master volume " + shortFloat(v) +
                               ": the game takes 0 dB or less (usual: 0)");
    return Status::success();
}

namespace {
// The identifier of `id` the game plays, with a note when the id is repeated.
size_t playedIdentifier(const Archive& a, SampleId id, EditNotes& notes) {
    // npos when no identifier has `id`; the note about repeats is added only when there are at
    // least two.
    const size_t at = a.find(id);
    if (at != Archive::npos)
        if (const size_t n = a.countOf(id); n > 1)
            notes.lines.push_back(idText(id) + " is in the archive " + std::to_string(n) +
                                  " times; the last, " + entryName(at) +
                                  ", is the one the game plays and the one changed");
    return at;
}

// Values not given are not checked; given bits are read as floats by floatOfBits before the range
// checks.
Status checkFloats(const std::optional<FloatBits>& att, const std::optional<FloatBits>& vol) {
    if (att)
        if (Status s = checkAttenuation(floatOfBits(*att)); !s.ok()) return s;
    if (vol)
        if (Status s = checkVolume(floatOfBits(*vol)); !s.ok()) return s;
    return Status::success();
}

// Names of the other identifiers that use the same sound as identifier `at`; empty when it has
// that sound alone.
std::string others(const Archive& a, size_t at) {
    std::vector<size_t> rest = a.sharing(a.ids[at].sound);
    std::erase(rest, at);
    return namesOf(a, rest);
}
}  // namespace

// Checks the name, the floats and the CAU file first, so a refused request leaves `a` untouched. A
// new id gets a new identifier and sound; a known one is replaced only under the rules below.
Status addSound(Archive& a, const AddRequest& r, EditNotes& notes) {
    if (Status s = checkSampleName(r.name); !s.ok()) return Status::failure(r.label + ": " + s.why);
    if (Status s = checkFloats(r.attenuation, r.volume); !s.ok()) return s;
    Result<CauFileHead> checked = checkCauFile(r.path);
    if (Status& s = checked.status; !s.ok()) {
        // Messages from checkCauFile start with the path; that prefix is swapped for the label, so
        // "dir/x.cau: read failed" with label "input 2" becomes "input 2: read failed".
        if (s.why.compare(0, r.path.size(), r.path) == 0) s.why.replace(0, r.path.size(), r.label);
        return s;
    }
    const CauFileHead& head = checked.value;
    ArchiveSound sound = ArchiveSound::ofFile(r.path, head.size);
    sound.label = r.label;

    const SampleId id = sampleIdOfName(r.name);
    EditNotes mine;
    const size_t at = playedIdentifier(a, id, mine);
    if (at == Archive::npos) {
        Identifier n;
        n.id = id;
        // The index the sound pushed below will have.
        n.sound = a.sounds.size();
        // Absent values take the defaults: kDefaultAttenuationBits and zero volume.
        n.attenuation = r.attenuation.value_or(kDefaultAttenuationBits);
        n.volume = r.volume.value_or(kZeroBits);
        n.header = head.header;
        n.name = r.name;
        a.sounds.push_back(std::move(sound));
        a.ids.push_back(std::move(n));
        return Status::success();
    }
    // Refused only when the id is already present, since a new id would have returned above.
    if (id == kPlaceholderId)
        return Status::failure(r.label + " has " + idText(id) +
                               ", the placeholder's (\"missing\"), which cannot be replaced");
    // Two inputs of one run with one id: the game would keep only one of them.
    if (const ArchiveSound& old = a.sounds[a.ids[at].sound]; old.origin == SoundOrigin::File)
        return sharedIdFailure(r.label, old.label, id);
    if (!r.replace)
        return Status::failure(r.label + " has " + idText(id) + ", which " + entryName(at) + " (" +
                               a.nameOf(at) + ") already has (--replace replaces it)");
    if (const std::string rest = others(a, at); !rest.empty())
        mine.lines.push_back(a.nameOf(at) + " shared its sound with " + rest +
                             ", which keep the old sound");
    Identifier& n = a.ids[at];
    // The replaced identifier moves to a new sound at the end; its old sound stays in `sounds` for
    // any identifiers still sharing it.
    n.sound = a.sounds.size();
    if (r.attenuation) n.attenuation = *r.attenuation;
    if (r.volume) n.volume = *r.volume;
    n.header = head.header;
    n.name = r.name;
    a.sounds.push_back(std::move(sound));
    notes.lines.insert(notes.lines.end(), mine.lines.begin(), mine.lines.end());
    return Status::success();
}

// Removes the played identifier of `id`. Collision records block the removal only when this
// identifier is the last with the id, and --force overrides that, leaving a note.
Status removeId(Archive& a, SampleId id, bool force, EditNotes& notes) {
    EditNotes mine;
    const size_t at = playedIdentifier(a, id, mine);
    if (at == Archive::npos) return Status::failure("no entry has " + idText(id));
    if (id == kPlaceholderId)
        return Status::failure("the placeholder (\"missing\") cannot be removed");
    // With the id repeated, the records go on to play the one left.
    const std::vector<size_t> played =
        a.countOf(id) == 1 ? a.collisionsPlaying(id) : std::vector<size_t>{};
    if (!played.empty()) {
        std::string records;
        for (size_t r : played) records += (records.empty() ? "" : ", ") + recordText(a, r);
        if (!force)
            return Status::failure(a.nameOf(at) + " is played by " + records +
                                   "; the game plays nothing for them without it (--force "
                                   "removes it all the same)");
        mine.lines.push_back(records + " played " + a.nameOf(at) + " and now play nothing");
    }
    if (const std::string rest = others(a, at); !rest.empty())
        mine.lines.push_back("its sound stays for " + rest);
    // Erasing shifts the indices of later identifiers down by one; the sound itself stays in
    // `sounds`.
    a.ids.erase(a.ids.begin() + static_cast<std::ptrdiff_t>(at));
    notes.lines.insert(notes.lines.end(), mine.lines.begin(), mine.lines.end());
    return Status::success();
}

// Changes the played identifier's id and name and moves the collision records to the new id. The
// new id may be the old one when the names hash alike ("Sounds\Door" and "sounds/door"); then
// other == at and the rename goes ahead.
Status renameId(Archive& a, SampleId oldId, const std::string& newName, EditNotes& notes) {
    if (Status s = checkSampleName(newName); !s.ok()) return s;
    EditNotes mine;
    const size_t at = playedIdentifier(a, oldId, mine);
    if (at == Archive::npos) return Status::failure("no entry has " + idText(oldId));
    if (oldId == kPlaceholderId)
        return Status::failure("the placeholder (\"missing\") cannot be renamed");
    const SampleId newId = sampleIdOfName(newName);
    if (const size_t other = a.find(newId); other != Archive::npos && other != at)
        return Status::failure(
            entryName(at) + " (" + a.nameOf(at) + ") cannot become " + newName + ": " +
                sharedIdFailure(newName, entryName(other) + " (" + a.nameOf(other) + ")", newId)
                    .why,
            "shared-id");
    const std::vector<size_t> played = a.collisionsPlaying(oldId);
    // In each record found, every slot holding oldId takes newId.
    for (size_t r : played)
        for (SampleId& s : a.collisions[r].sounds)
            if (s == oldId) s = newId;
    if (!played.empty()) {
        std::string records;
        for (size_t r : played) records += (records.empty() ? "" : ", ") + recordText(a, r);
        mine.lines.push_back(records + " now play it by its new " + idText(newId));
    }
    a.ids[at].id = newId;
    a.ids[at].name = newName;
    notes.lines.insert(notes.lines.end(), mine.lines.begin(), mine.lines.end());
    return Status::success();
}

// The values are checked before the lookup, and only the played identifier of a repeated id
// changes.
Status setFloats(Archive& a, SampleId id, std::optional<FloatBits> attenuation,
                 std::optional<FloatBits> volume, EditNotes& notes) {
    if (Status s = checkFloats(attenuation, volume); !s.ok()) return s;
    EditNotes mine;
    const size_t at = playedIdentifier(a, id, mine);
    if (at == Archive::npos) return Status::failure("no entry has " + idText(id));
    if (attenuation) a.ids[at].attenuation = *attenuation;
    if (volume) a.ids[at].volume = *volume;
    notes.lines.insert(notes.lines.end(), mine.lines.begin(), mine.lines.end());
    return Status::success();
}

// Adds a copy of the played identifier under newName's id, sharing its sound, floats and header
// copy. Any identifier already holding that id blocks it, including the source itself when both
// names hash alike.
Status aliasId(Archive& a, SampleId existing, const std::string& newName, EditNotes& notes) {
    if (Status s = checkSampleName(newName); !s.ok()) return s;
    EditNotes mine;
    const size_t at = playedIdentifier(a, existing, mine);
    if (at == Archive::npos) return Status::failure("no entry has " + idText(existing));
    const SampleId newId = sampleIdOfName(newName);
    if (const size_t other = a.find(newId); other != Archive::npos)
        return Status::failure(newName + ": " + entryName(other) + " (" + a.nameOf(other) +
                               ") has its " + idText(newId) + " already");
    Identifier n = a.ids[at];
    n.id = newId;
    n.name = newName;
    a.ids.push_back(std::move(n));
    notes.lines.insert(notes.lines.end(), mine.lines.begin(), mine.lines.end());
    return Status::success();
}

Result<SoundCaptions> readCaptions(const Archive& a, size_t i, ByteSource& src) {
    const Identifier& d = a.ids[i];
    const ArchiveSound& s = a.sounds[d.sound];
    // Only a sound still as read from the archive, with no new lead in front, can be read back
    // from `src`.
    if (s.origin != SoundOrigin::Archive || !s.lead.empty())
        return Result<SoundCaptions>::failure(a.nameOf(i) +
                                              ": its sound is not in the archive read");
    // Reads through a window over the sound's bytes, using the identifier's header copy.
    SliceSource sound(src, s.offset, s.size);
    const CauRead r = readCau(d.header, sound, true);
    if (!r.ok()) return Result<SoundCaptions>::failure(a.nameOf(i) + ": " + r.why, r.code);
    SoundCaptions out;
    out.lines = std::move(r.info.captions);
    out.hasBlock = r.info.hasCaption();
    out.linesNotKept = r.info.captionLinesNotKept;
    out.seconds = r.info.durationSeconds();
    return Result<SoundCaptions>::of(std::move(out));
}

// Builds a captioned lead for the sound's own header in the file and for the identifier's header
// copy. The new sound keeps the old offset, puts the lead in place of the first headerSize bytes
// and keeps the rest.
Status setCaptions(Archive& a, size_t i, std::span<const std::string> texts,
                   std::span<const uint32_t> fifths, ByteSource& src, EditNotes& notes) {
    Identifier& d = a.ids[i];
    const ArchiveSound& old = a.sounds[d.sound];
    if (old.origin != SoundOrigin::Archive || !old.lead.empty())
        return Status::failure(a.nameOf(i) + ": its sound is not in the archive read");
    const CauHeader copy = decodeCauHeader(d.header.data());
    // The data begin where the copy says: the game reads them from there.
    if (copy.headerSize < kCauHeaderSize || copy.headerSize > old.size)
        return Status::failure(a.nameOf(i) + ": header size " + num(copy.headerSize) +
                               " does not fit its " + num(old.size) + "-byte sound");
    CauHeaderBytes own{};
    if (!src.readAt(old.offset, own.data(), own.size()))
        return Status::failure(a.nameOf(i) + ": its sound could not be read");
    ArchiveSound n;
    n.origin = SoundOrigin::Archive;
    n.offset = old.offset;
    n.replaced = copy.headerSize;
    n.lead = captionedHead(own, texts, fifths);
    // Example: a 10000-byte sound with a 64-byte header and a 150-byte lead becomes 150 + 9936 =
    // 10086 bytes.
    const uint64_t size = n.lead.size() + (old.size - uint64_t{copy.headerSize});
    if (size > kMaxArchiveLength)
        return Status::failure(a.nameOf(i) + ": the captioned sound would be " + num(size) +
                               " bytes, more than an archive can hold");
    n.size = static_cast<uint32_t>(size);
    const std::vector<uint8_t> copyHead = captionedHead(d.header, texts, fifths);
    // The identifier holds a fixed-size header copy, so only the first kCauHeaderSize bytes of the
    // captioned head are kept there.
    std::copy_n(copyHead.begin(), kCauHeaderSize, d.header.begin());
    // With other identifiers sharing the sound, this one moves to a new sound and they keep the
    // old; otherwise the sound is replaced in place.
    if (const std::string rest = others(a, i); !rest.empty()) {
        notes.lines.push_back(a.nameOf(i) + " shared its sound with " + rest +
                              ", which keep their captions; it now has a copy of its own");
        d.sound = a.sounds.size();
        a.sounds.push_back(std::move(n));
    } else {
        a.sounds[d.sound] = std::move(n);
    }
    return Status::success();
}

namespace {
// The placeholder's sample name; it has no line in a listing.
constexpr std::string_view kPlaceholderName = "missing";
// Ties the placeholder's name to its id at compile time.
static_assert(computeSampleId(kPlaceholderName) == kPlaceholderId);
}  // namespace

// Passes the ids in identifier order to matchSampleNames and reads listed[i] for identifier i. The
// placeholder is always named "missing"; every other identifier's name is overwritten, with
// nullopt when the text lists none for it.
void nameIdentifiers(Archive& a, std::string_view text) {
    std::vector<SampleId> ids;
    ids.reserve(a.ids.size());
    for (const Identifier& id : a.ids) ids.push_back(id.id);
    std::vector<std::optional<std::string>> listed = matchSampleNames(text, ids);
    for (size_t i = 0; i < a.ids.size(); ++i) {
        if (a.ids[i].id == kPlaceholderId)
            a.ids[i].name = std::string(kPlaceholderName);
        else
            a.ids[i].name = std::move(listed[i]);
    }
}

}  // namespace pw
