#include "tpa_verify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "archive.h"
#include "bytes.h"
#include "cau_reader.h"
#include "placeholder.h"
#include "sample_names.h"
#include "text.h"

namespace pw {

namespace {
std::string bytes(uint64_t n) { return num(n) + (n == 1 ? " byte" : " bytes"); }
std::string entryName(size_t i) { return "entry " + std::to_string(i); }
// "entry 3: ", or "entry 3 (door): " when the listing names it.
std::string who(const Archive& a, size_t i) {
    const auto& name = a.ids[i].name;
    return entryName(i) + (name ? " (" + nameForMessage(*name) + ")" : "") + ": ";
}
std::string floatText(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

// "entries 0, 2 and 5", with at most a few listed, and their names when the
// listing gives any: "(roar, roar_far, 0x1A2B3C4D)".
std::string entryList(const Archive& a, const std::vector<uint32_t>& at) {
    constexpr size_t kShown = 8;
    std::string numbers, names;
    bool named = false;
    for (size_t k = 0; k < at.size() && k < kShown; ++k) {
        const char* sep = k == 0 ? "" : (k + 1 == at.size() ? " and " : ", ");
        numbers += sep + std::to_string(at[k]);
        names += (k == 0 ? "" : ", ") + nameForMessage(a.nameOf(at[k]));
        named = named || a.ids[at[k]].name;
    }
    if (at.size() > kShown) numbers += " and " + num(at.size() - kShown) + " more";
    return "entries " + numbers + (named ? " (" + names + ")" : "");
}

// The materials the engine itself names; others show as their hash.
std::string materialText(uint32_t m) {
    for (const char* name : {"TERRAIN", "WATER", "BULLET", "Anne"})
        if (computeSampleId(name) == m) return name;
    return "0x" + sampleIdHex(m);
}
std::string recordName(const CollisionRecord& r, size_t k) {
    return "collision record " + num(k) + " (" + materialText(r.lowMaterial()) + " and " +
           materialText(r.highMaterial()) + "): ";
}
constexpr const char* kSlotNames[kCollisionSounds] = {"first impact", "second impact", "slide"};

// Identifier indices in (id, index) order: the repeated ids, and lookups by id.
class IdOrder {
public:
    explicit IdOrder(const Archive& a) : a_(a), order_(a.ids.size()) {
        std::iota(order_.begin(), order_.end(), uint32_t{0});
        std::sort(order_.begin(), order_.end(), [&a](uint32_t x, uint32_t y) {
            return a.ids[x].id != a.ids[y].id ? a.ids[x].id < a.ids[y].id : x < y;
        });
    }
    // The identifiers of `id`, in index order.
    std::pair<const uint32_t*, const uint32_t*> of(SampleId id) const {
        const auto lo =
            std::lower_bound(order_.begin(), order_.end(), id,
                             [this](uint32_t i, SampleId v) { return a_.ids[i].id < v; });
        const auto hi = std::upper_bound(
            lo, order_.end(), id, [this](SampleId v, uint32_t i) { return v < a_.ids[i].id; });
        return {order_.data() + (lo - order_.begin()), order_.data() + (hi - order_.begin())};
    }
    bool holds(SampleId id) const {
        auto [lo, hi] = of(id);
        return lo != hi;
    }
    const std::vector<uint32_t>& order() const { return order_; }

private:
    const Archive& a_;
    std::vector<uint32_t> order_;
};

// One thing found about a sound as one header copy plays it.
struct Finding {
    std::string code, message;
    bool note = false;
};

// A read of a sound that keeps its last stretch, so the several header copies
// one sound may have read its caption's first window once.
class ReadAhead : public ByteSource {
public:
    static constexpr size_t kSpan = 1u << 20;
    void reset(ByteSource& base) {
        base_ = &base;
        start_ = 0;
        held_.clear();
    }
    // Bytes read from the sources so far.
    uint64_t spent() const { return spent_; }
    uint64_t size() const override { return base_->size(); }
    bool failed() const override { return base_->failed(); }
    bool readAt(uint64_t offset, void* dst, size_t n) override {
        if (!rangeInside(offset, n, base_->size())) return false;
        if (offset < start_ || offset + n > start_ + held_.size()) {
            if (n > kSpan) {
                spent_ += n;
                return base_->readAt(offset, dst, n);
            }
            held_.resize(static_cast<size_t>(std::min<uint64_t>(kSpan, base_->size() - offset)));
            start_ = offset;
            spent_ += held_.size();
            if (!base_->readAt(offset, held_.data(), held_.size())) {
                held_.clear();
                return false;
            }
        }
        std::memcpy(dst, held_.data() + (offset - start_), n);
        return true;
    }

private:
    ByteSource* base_ = nullptr;
    uint64_t start_ = 0, spent_ = 0;
    std::vector<uint8_t> held_;
};

// What the game makes of one sound through one header copy: the data are
// read as a CAU file of their own, whose header is the copy. Judged once per
// distinct (sound, copy); identifiers that share both share the answer.
class SoundJudge {
public:
    SoundJudge(ByteSource& src, bool effects) : src_(src), effects_(effects) {}

    // Call for each sound before its copies.
    void startSound(const ArchiveSound& s) {
        sound_ = &s;
        data_.emplace(src_, s.offset, s.size);
        ahead_.reset(*data_);
    }

    // Valid until the next call.
    const std::vector<Finding>& judge(const CauHeaderBytes& copy) {
        // A sound of no bytes inside the file holds nothing to read: the copy
        // alone decides, so one answer serves every such sound with it.
        const bool empty = sound_->size == 0 && sound_->offset <= src_.size();
        if (empty && emptyCopy_ && *emptyCopy_ == copy) return emptyFound_;
        found_ = judgeAfresh(copy);
        if (empty) {
            emptyCopy_ = copy;
            emptyFound_ = found_;
        }
        return found_;
    }

private:
    std::vector<Finding> judgeAfresh(const CauHeaderBytes& copy) {
        std::vector<Finding> out;
        for (Problem& p : cauPlayProblems(copy)) out.push_back({p.code, std::move(p.message)});
        const CauHeader h = decodeCauHeader(copy.data());
        if (h.codec == 1 && h.bitsPerSample == 8)
            out.push_back({"bad-adpcm-bits",
                           "8-bit IMA ADPCM; the game's decoder takes 16-bit only and stops "
                           "in the debugger"});
        if (h.dataSize == 0)
            out.push_back({"empty-data",
                           "no sample data; the game's loader hangs whenever the sound is asked "
                           "for"});
        else if (h.codec == 1 && h.dataSize < h.blockAlign)
            out.push_back({"short-adpcm", "IMA ADPCM data of " + bytes(h.dataSize) +
                                              ", less than one block of " + num(h.blockAlign) +
                                              "; the game's decoder reads past its buffer"});
        if (effects_ && h.channels == 2)
            out.push_back({"stereo-sound",
                           "stereo; Effects sounds play in 3D, where the game takes stereo "
                           "only for the player's speech",
                           true});
        // The reader has reported a sound outside the file already.
        if (!rangeInside(sound_->offset, sound_->size, src_.size())) return out;
        {
            CauHeaderBytes own{};
            const size_t n = std::min<size_t>(sound_->size, kCauHeaderSize);
            if (data_->readAt(0, own.data(), n) && own != copy)
                out.push_back({"header-copy-differs",
                               "the index's copy of the header differs from the first " + num(n) +
                                   " bytes of its CAU file; the game plays by the copy",
                               true});
        }
        const CauRead r = readSound(copy, h, ahead_);
        if (skipped_)
            out.push_back({"caption-unchecked",
                           "its caption block was not checked: the sounds of this index overlap "
                           "so much that reading every one would cost far more than the file",
                           true});
        if (!r.ok() && r.code != "read-failed") {
            out.push_back({entryCode(r.code), r.why});
        } else if (const auto& f = r.info.unshowableCaption; f && f->pastAscii) {
            out.push_back({"code-page-caption",
                           "caption line " + num(f->line) + ", column " + num(f->column) + ": " +
                               f->why +
                               ", a letter of a translated game's code page; the English game "
                               "shows only printable ASCII and cannot show it",
                           true});
        } else if (f) {
            out.push_back({"unshowable-caption", unshowableCaptionText(*f)});
        }
        return out;
    }

    // The reader's codes name the end of its source: here, the CAU file's end
    // as its identifier gives it.
    static std::string entryCode(const std::string& code) {
        if (code == "header-past-end") return "header-past-entry";
        if (code == "data-past-end") return "data-past-entry";
        return code;
    }

    // The caption block, checked between the header's own fields and the
    // data, lies at the sound's offset + 36: its answer depends on those
    // bytes and the copy's header size alone, whichever sound and copy reach
    // it. So it is parsed once for each place and size; a copy that differs
    // elsewhere is read without it and takes the answer found before. Sounds
    // of a hostile index can overlap without end: past a budget of reading,
    // no further block is parsed.
    CauRead readSound(const CauHeaderBytes& copy, const CauHeader& h, ReadAhead& data) {
        skipped_ = false;
        // Without a caption, or with one that does not start at 36, nothing
        // is parsed.
        if (h.captionOffset != kCauHeaderSize) return readCau(copy, data, false);
        const uint64_t key = sound_->offset << 32 | h.headerSize;
        const Caption* known = nullptr;
        if (last_ && last_->key == key)
            known = &*last_;
        else if (auto at = large_.find(key); at != large_.end())
            known = &at->second;
        CauHeaderBytes bare = copy;
        writeU32le(&bare[cau::kOffCaptionOffset], 0);
        if (!known && data.spent() > budget_) {
            skipped_ = true;
            return readCau(bare, data, false);
        }
        if (known) {
            CauRead r = readCau(bare, data, false);
            if (r.ok() || r.code == "data-past-end") {
                if (!known->code.empty()) {
                    r.code = known->code;
                    r.why = known->reason;
                } else {
                    r.info.unshowableCaption = known->unshowable;
                }
            }
            return r;
        }
        const uint64_t before = data.spent();
        CauRead r = readCau(copy, data, false);
        if (r.ok() || r.code == "bad-caption" || r.code == "data-past-end") {
            Caption c{key, {}, {}, r.info.unshowableCaption};
            if (r.code == "bad-caption") {
                c.code = r.code;
                c.reason = r.why;
            }
            // Small blocks cost less to parse again than to keep.
            if (data.spent() - before >= kLargeBlock) large_.emplace(key, c);
            last_ = std::move(c);
        }
        return r;
    }

    struct Caption {
        uint64_t key = 0;          // the sound's offset << 32 | header size
        std::string code, reason;  // empty: the block is well formed
        std::optional<CaptionFault> unshowable;
    };
    static constexpr uint64_t kLargeBlock = 64u << 10;

    ByteSource& src_;
    bool effects_;
    const ArchiveSound* sound_ = nullptr;
    std::optional<SliceSource> data_;  // the sound's bytes
    ReadAhead ahead_;                  // over data_
    std::optional<Caption> last_;
    std::unordered_map<uint64_t, Caption> large_;
    // Twice the file, and a little for small archives.
    const uint64_t budget_ = 2 * src_.size() + (16u << 20);
    bool skipped_ = false;
    std::vector<Finding> found_;
    std::optional<CauHeaderBytes> emptyCopy_;
    std::vector<Finding> emptyFound_;
};

// Bytes no part of the archive covers: between the parts, a gap; after the
// last, trailing bytes. The header reaches to the identifier table, whose
// place has a note of its own. Returns where the last part ends.
uint64_t layoutNotes(const Archive& a, ProblemLog& log) {
    const TpaHeader& h = a.header;
    std::vector<std::pair<uint64_t, uint64_t>> parts;  // [begin, end)
    parts.reserve(a.sounds.size() + 2);
    parts.emplace_back(0, std::max<uint64_t>(kTpaHeaderSize, h.headerLength));
    parts.emplace_back(h.headerLength, tpaEntryAt(a.ids.size(), h.headerLength));
    if (!a.collisions.empty())
        parts.emplace_back(h.archiveLength,
                           h.archiveLength + uint64_t{kCollisionRecordSize} * a.collisions.size());
    for (const ArchiveSound& s : a.sounds)
        if (s.size != 0 && rangeInside(s.offset, s.size, a.fileSize))
            parts.emplace_back(s.offset, s.offset + s.size);
    std::sort(parts.begin(), parts.end());
    uint64_t covered = 0;
    for (const auto& part : parts) {
        const uint64_t begin = part.first;
        if (begin > covered)
            log.addNote("gap", [&] {
                return bytes(begin - covered) + " from " + num(covered) +
                       " that nothing in the archive uses";
            });
        covered = std::max(covered, part.second);
    }
    if (covered < a.fileSize)
        log.addNote("trailing-bytes", [&] {
            return bytes(a.fileSize - covered) + " after the archive's last part, from " +
                   num(covered) + ", that the game never reads";
        });
    return covered;
}
}  // namespace

bool isEffectsArchive(std::string_view fileName) {
    if (const size_t slash = fileName.find_last_of("/\\"); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    return equalsNoCase(fileName, "Effects.tpa");
}

Problems verifyArchive(ByteSource& src, std::string_view archiveFileName,
                       std::string_view listingText) {
    ProblemLog log;
    ArchiveRead read = readArchive(src);
    for (Problem& p : read.problems) log.add(std::move(p));
    if (log.breaksIndex()) return log.take();
    Archive& a = read.archive;
    const bool effects = isEffectsArchive(archiveFileName);
    const IdOrder byId(a);

    // The listing first, so that messages name what it names.
    if (!listingText.empty()) {
        std::vector<SampleId> idList(a.ids.size());
        for (size_t i = 0; i < a.ids.size(); ++i) idList[i] = a.ids[i].id;
        std::vector<std::optional<std::string>> names = matchSampleNames(listingText, idList);
        for (size_t i = 0; i < a.ids.size(); ++i) a.ids[i].name = std::move(names[i]);
    }
    forEachSampleName(listingText, [&](std::string_view name) {
        const SampleId id = sampleIdOfName(name);  // an id name stands for its id
        if (!byId.holds(id))
            log.add(std::string(kUnmatchedName), [&] {
                return "listed name \"" + std::string(name) + "\" (sample id " + sampleIdHex(id) +
                       ") is in no entry";
            });
    });

    for (size_t i = 0; i < a.ids.size(); ++i) {
        const float att = floatOfBits(a.ids[i].attenuation);
        const float vol = floatOfBits(a.ids[i].volume);
        if (std::isnan(att) || att < 0)
            log.add("bad-attenuation", [&] {
                return who(a, i) + "attenuation " + floatText(att) +
                       " dB per metre; the game's loader asserts on less than 0";
            });
        else if (effects && att == 0)
            log.addNote("zero-attenuation", [&] {
                return who(a, i) +
                       "attenuation 0; as a dinosaur vocal it would never fade (the game "
                       "divides by it)";
            });
        if (std::isnan(vol) || vol > 0)
            log.add("bad-volume", [&] {
                return who(a, i) + "master volume " + floatText(vol) +
                       " dB; the game's loader asserts on more than 0";
            });
    }

    // Each sound once, with the identifiers that play it; those with one
    // header copy together, so each copy is judged once.
    std::vector<uint32_t> bySound(a.ids.size());
    std::iota(bySound.begin(), bySound.end(), uint32_t{0});
    std::sort(bySound.begin(), bySound.end(), [&a](uint32_t x, uint32_t y) {
        const Identifier &p = a.ids[x], &q = a.ids[y];
        if (p.sound != q.sound) return p.sound < q.sound;
        if (const int c = std::memcmp(p.header.data(), q.header.data(), kCauHeaderSize); c != 0)
            return c < 0;
        return x < y;
    });
    SoundJudge judge(src, effects);
    std::vector<uint32_t> players;
    const std::vector<Finding>* found = nullptr;
    for (size_t k = 0; k < bySound.size();) {
        const size_t s = a.ids[bySound[k]].sound;
        judge.startSound(a.sounds[s]);
        players.clear();
        for (; k < bySound.size() && a.ids[bySound[k]].sound == s; ++k) {
            const Identifier& id = a.ids[bySound[k]];
            if (players.empty() || a.ids[players.back()].header != id.header)
                found = &judge.judge(id.header);
            players.push_back(bySound[k]);
            for (const Finding& f : *found) {
                // The placeholder's copy comes from missing.cau, not its image.
                if (f.code == "header-copy-differs" && id.id == kPlaceholderId) continue;
                auto message = [&] { return who(a, bySound[k]) + f.message; };
                if (f.note)
                    log.addNote(f.code, message);
                else
                    log.add(f.code, message);
            }
        }
        if (players.size() > 1) {
            std::sort(players.begin(), players.end());
            log.addNote("shared-sound", [&] {
                return entryList(a, players) + " play one CAU file, at " + num(a.sounds[s].offset) +
                       " (" + bytes(a.sounds[s].size) + ")";
            });
        }
    }

    // The game plays the last identifier of an id.
    const std::vector<uint32_t>& order = byId.order();
    for (size_t k = 0; k < order.size();) {
        size_t end = k + 1;
        while (end < order.size() && a.ids[order[end]].id == a.ids[order[k]].id) ++end;
        if (end - k > 1)
            log.add("duplicate-id", [&] {
                const std::vector<uint32_t> at(order.begin() + static_cast<std::ptrdiff_t>(k),
                                               order.begin() + static_cast<std::ptrdiff_t>(end));
                return "sample id " + sampleIdHex(a.ids[order[k]].id) + " is in " +
                       entryList(a, at) + "; the game plays only the last, " +
                       entryName(order[end - 1]);
            });
        k = end;
    }

    for (size_t r = 0; r < a.collisions.size(); ++r) {
        const CollisionRecord& c = a.collisions[r];
        if (c.impactCount() > 2)
            log.add("bad-impact-count", [&] {
                return recordName(c, r) + "flags 0x" + sampleIdHex(c.flags) + " give " +
                       num(c.impactCount()) + " impact sounds; the game asserts on more than 2";
            });
        for (size_t slot = 0; slot < kCollisionSounds; ++slot)
            if (collisionSlotUsed(c, slot) && !byId.holds(c.sounds[slot]))
                log.add("collision-sound-missing", [&] {
                    return recordName(c, r) + "its " + kSlotNames[slot] + " sound, sample id " +
                           sampleIdHex(c.sounds[slot]) +
                           ", is in no entry; the game plays a record's sounds from this archive "
                           "only";
                });
        if (effects && (c.lowMaterial() == 0 || c.highMaterial() == 0))
            log.addNote("zero-material", [&] {
                return recordName(c, r) + "a material of 0; the game never looks such a record up";
            });
    }

    // What the game accepts but a person may want to know.
    if (a.header.headerLength != kTpaHeaderSize)
        log.addNote("table-offset", [&] {
            return "the identifier table is at " + num(a.header.headerLength) + ", not " +
                   num(kTpaHeaderSize) + "; the game reads it where the header says";
        });
    if (a.header.entryCount != a.sounds.size())
        log.addNote("sound-count", [&] {
            return "the header's sound count (+4) is " + num(a.header.entryCount) +
                   "; the archive holds " + num(a.sounds.size()) + " (the game never reads it)";
        });
    const uint64_t partsEnd = layoutNotes(a, log);
    // Bytes after the last part explain an offset that is where they begin.
    if (a.collisions.empty() && a.header.archiveLength != a.fileSize &&
        a.header.archiveLength != partsEnd)
        log.addNote("collision-offset", [&] {
            return "the collision table's offset (+16) is " + num(a.header.archiveLength) +
                   " with no records, not the file's length " + num(a.fileSize) +
                   "; the game reads no table";
        });
    if (a.placeholder() == Archive::npos)
        log.addNote("no-placeholder", [] {
            return "no entry is \"missing\" (F0A07BD9); the game plays nothing for a sound it "
                   "asks this archive for and does not find";
        });
    // Sounds are numbered in the order of first use: any offset below the one
    // before is a sound laid out of index order.
    for (size_t s = 1; s < a.sounds.size(); ++s)
        if (a.sounds[s].offset < a.sounds[s - 1].offset) {
            log.addNote("out-of-order", [&] {
                return "the CAU files do not lie in the order of the entries that play them: "
                       "the one at " +
                       num(a.sounds[s].offset) + " comes before the one at " +
                       num(a.sounds[s - 1].offset) + ", which an earlier entry plays";
            });
            break;
        }

    if (src.failed())
        log.add(
            "read-failed", [] { return "reading the archive failed"; }, true);
    return log.take();
}

}  // namespace pw
