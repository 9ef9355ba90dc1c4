/*
 * Writes and reads the text manifest that carries what CAU files cannot: ids with their files,
 * attenuation and volume, the placeholder, and collision records. writeManifest turns an Archive
 * into blocks of `key value` lines. It picks each value's text so that reading it back gives the
 * same id or float bits. parseManifest splits the text into Lines grouped by blank lines, and one
 * Parser checks each block in turn and fills a Manifest; finish then adds cross-block warnings.
 * manifestArchive turns a parsed Manifest into an Archive whose sounds name the CAU files, and
 * loadMaterialNames supplies the names the writer shows for materials.
 */
#include "manifest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "file_io.h"
#include "placeholder.h"
#include "platform.h"
#include "printable.h"
#include "sample_names.h"
#include "text.h"
#include "tpa_build.h"

namespace pw {

namespace {
// The first line must be this word, a space and kManifestVersion; the writer and the parser both
// build it the same way.
constexpr std::string_view kFormatWord = "packwright-manifest";
constexpr std::string_view kBuiltin = "builtin";
constexpr std::string_view kNone = "none";
// Marks an empty collision sound slot: the writer writes it for id 0, and the parser skips the
// slot.
constexpr std::string_view kNoSound = "-";

// Index order matches CollisionRecord::sounds: impact1 is slot 0, impact2 slot 1, slide slot 2.
constexpr std::array<std::string_view, kCollisionSounds> kSlotKeys = {"impact1", "impact2",
                                                                      "slide"};
// Index order matches the second index of transfers[slot][field]; the writer and the parser both
// walk the keys in this order.
constexpr std::array<std::string_view, kTransferFloats> kTransferKeys = {
    "volume-max", "volume-min",  "volume-slope",    "volume-intercept", "pitch-max",
    "pitch-min",  "pitch-slope", "pitch-intercept", "attenuation",      "min-velocity"};

// Slot 2 and field 0 give "slide-volume-max".
std::string transferKey(size_t slot, size_t field) {
    return std::string(kSlotKeys[slot]) + "-" + std::string(kTransferKeys[field]);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Also drops a trailing '\r', so a file with CRLF line ends reads like one with LF ends.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// With digits 0 the loop counts nibbles until t is 0 but always runs once: v 0 gives "0x0" and v
// 0x81 gives "0x81". With a fixed count, only the low `digits` nibbles are printed, zero-padded.
std::string hex(uint64_t v, int digits) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out = "0x";
    if (digits == 0)
        for (uint64_t t = v; t > 0 || digits == 0; t >>= 4) ++digits;
    for (int k = digits; k-- > 0;) out += kDigits[(v >> (4 * k)) & 0xF];
    return out;
}
std::string hex8(uint32_t v) { return hex(v, 8); }

// 0x and `digits` hex digits (any number up to 16 when 0); nullopt otherwise.
std::optional<uint64_t> parseHex(std::string_view s, size_t digits) {
    // Needs at least one digit after the 0x or 0X prefix.
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    s.remove_prefix(2);
    // A fixed count must match exactly. With 0, up to 16 digits are allowed, so the shifts below
    // cannot overflow a uint64_t.
    if (digits ? s.size() != digits : s.size() > 16) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    return v;
}

// Takes any number of digits. It tells a hex-looking value of the wrong length apart from a name.
bool allHexAfter0x(std::string_view s) {
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    for (char c : s.substr(2))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// An id or a material as written: 0x and eight hex digits stand for
// themselves, any other text is a name hashed as the game hashes it.
struct IdValue {
    SampleId id = 0;
    std::optional<std::string> name;
};
// Returns why the value is refused, or "" when it was read. out is reset first, so a failed read
// leaves no name from an earlier call.
std::string readIdValue(std::string_view v, IdValue& out) {
    out = IdValue{};
    if (std::optional<uint64_t> x = parseHex(v, 8)) {
        out.id = static_cast<SampleId>(*x);
        return "";
    }
    // "0x12345" is refused here rather than hashed as a name, so a mistyped id does not quietly
    // become a different sound.
    if (allHexAfter0x(v)) return "0x and eight hex digits stand for an id, not " + std::string(v);
    if (Status s = checkSampleName(std::string(v)); !s.ok()) return s.why;
    out.id = computeSampleId(v);
    out.name = std::string(v);
    return "";
}

// True only when the name, written as it stands, would parse back as a name, not as hex, and hash
// to the same id. This keeps the written manifest faithful.
bool readsBackAs(const std::string& name, SampleId id) {
    IdValue v;
    // "-" is checked first because the parser would read it as an empty slot, not as a name.
    return name != kNoSound && manifestHolds(name) && readIdValue(name, v).empty() && v.name &&
           v.id == id;
}

// Falls back to eight hex digits whenever the stored name would not read back as this id.
std::string idValueText(SampleId id, const std::optional<std::string>& name) {
    return name && readsBackAs(*name, id) ? *name : hex8(id);
}

// Infinities, NaNs and negative zero are written as their eight hex digits of bits, which
// readFloat takes back bit for bit. Other values use to_chars' shortest text that reads back as
// the same float.
std::string floatText(FloatBits bits) {
    const float f = floatOfBits(bits);
    if (!std::isfinite(f) || (f == 0 && std::signbit(f))) return hex8(bits);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// A 0x value of up to 32 bits is the float's raw bits, not a number. Otherwise the whole text must
// be a decimal float; trailing characters make it fail.
bool readFloat(std::string_view v, FloatBits& out) {
    if (std::optional<uint64_t> x = parseHex(v, 0); x && *x <= 0xFFFFFFFFu) {
        out = static_cast<FloatBits>(*x);
        return true;
    }
    float f = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), f);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return false;
    out = bitsOfFloat(f);
    return true;
}

// Hex or decimal, and the whole text must be used. from_chars takes no sign for an unsigned type,
// so "-1" fails, and a value too large gives an error.
bool readU32(std::string_view v, uint32_t& out) {
    if (std::optional<uint64_t> x = parseHex(v, 0)) {
        if (*x > 0xFFFFFFFFu) return false;
        out = static_cast<uint32_t>(*x);
        return true;
    }
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Written just after the format line. The parser skips it because each of its lines begins with
// '#'.
const char kHeaderComment[] =
    "# What the CAU files of this folder cannot carry. `packwright pack FOLDER NAME.tpa`\n"
    "# packs the folder by it; every CAU file of the folder must be named here.\n"
    "# Blocks are separated by blank lines, one `key value` a line; # starts a comment line.\n"
    "# id: a sample name, or 0x and eight hex digits. file: its CAU file; ids that name\n"
    "#   one file share its sound. attenuation: dB per metre, 0 or more (usual: 1).\n"
    "#   volume: master volume in dB, 0 or less (usual: 0). Both are read only from\n"
    "#   Effects.tpa, for dinosaur vocals.\n"
    "# placeholder: the sound played for a missing id: builtin, a CAU file, or none.\n"
    "# collision: materials (names or 0x values; or key and 16 hex digits), flags\n"
    "#   (bits 0-1 the number of impacts, 0 to 2; 0x80 a slide), min-delay in seconds,\n"
    "#   impact1, impact2 and slide (ids, or - for none), then each one's transfer.\n"
    "# Floats are decimals, or 0x and the float's bits.\n";
}  // namespace

// The parser trims blanks at both ends and refuses control characters, so only values with neither
// can be written and read back unchanged. An empty value would read as none.
bool manifestHolds(std::string_view v) {
    return !v.empty() && !isBlank(v.front()) && !isBlank(v.back()) && !holdsControl(v);
}

// Writes one block per id in archive order. An id whose sound has no file in fileOfSound is left
// out as a comment line, unless it is the placeholder, which is written builtin. Collision records
// follow.
std::string writeManifest(const Archive& a, const std::vector<std::string>& fileOfSound,
                          const MaterialNames& materials) {
    std::string out = std::string(kFormatWord) + " " + std::to_string(kManifestVersion) + "\n" +
                      kHeaderComment + "\n";
    bool placeholder = false;
    for (size_t i = 0; i < a.ids.size(); ++i) {
        const Identifier& d = a.ids[i];
        const bool isPlaceholder = d.id == kPlaceholderId;
        // fileOfSound is indexed by sound number. An index past its end, or an empty entry, means
        // that sound's file was not written.
        const std::string file = d.sound < fileOfSound.size() ? fileOfSound[d.sound] : "";
        if (file.empty() && !isPlaceholder) {
            out += "# " + hex8(d.id) + ": its sound was not written; left out\n\n";
            continue;
        }
        // When a.find gives another index for this id, the id has more than one entry, and the
        // text notes which one counts.
        if (a.find(d.id) != i) out += "# The game plays only the last block of this id.\n";
        if (isPlaceholder) {
            placeholder = true;
            out += "placeholder " + (file.empty() ? std::string(kBuiltin) : file) + "\n";
        } else {
            out += "id " + idValueText(d.id, d.name) + "\nfile " + file + "\n";
        }
        out +=
            "attenuation " + floatText(d.attenuation) + "\nvolume " + floatText(d.volume) + "\n\n";
    }
    // The parser demands exactly one placeholder block, so "none" is written when the archive has
    // no placeholder id.
    if (!placeholder) out += "placeholder " + std::string(kNone) + "\n\n";

    // A name is used only if the parser would rebuild m from it. It must have no blank inside,
    // since materials splits at the first blank, it must hash back to m, and it must not itself
    // look like 0x and eight hex digits.
    auto material = [&materials](uint32_t m) {
        auto it = materials.find(m);
        return it != materials.end() && manifestHolds(it->second) &&
                       it->second.find_first_of(" \t") == std::string::npos &&
                       computeSampleId(it->second) == m && !parseHex(it->second, 8)
                   ? it->second
                   : hex8(m);
    };
    // Slot id 0 is written "-". Otherwise the name comes from that id's own block, when the
    // archive has one and the name reads back.
    auto sound = [&a](SampleId id) {
        if (id == 0) return std::string(kNoSound);
        const size_t i = a.find(id);
        return idValueText(id, i == Archive::npos ? std::nullopt : a.ids[i].name);
    };
    for (const CollisionRecord& r : a.collisions) {
        out += "collision\n";
        // A materials line is written only when the key equals collisionKey of the record's own
        // materials, so parsing rebuilds the same key. Any other key is written as its raw 16 hex
        // digits.
        if (r.key == collisionKey(r.lowMaterial(), r.highMaterial()))
            out +=
                "materials " + material(r.lowMaterial()) + " " + material(r.highMaterial()) + "\n";
        else
            out += "key " + hex(r.key, 16) + "\n";
        out += "flags " + hex(r.flags, 0) + "\nmin-delay " + floatText(r.minDelay) + "\n";
        // The parser reads last-used only when the line is present, so zero is left unwritten.
        if (r.lastUsed != 0) out += "last-used " + floatText(r.lastUsed) + "\n";
        for (size_t s = 0; s < kCollisionSounds; ++s)
            out += std::string(kSlotKeys[s]) + " " + sound(r.sounds[s]) + "\n";
        for (size_t s = 0; s < kCollisionSounds; ++s)
            for (size_t f = 0; f < kTransferFloats; ++f)
                out += transferKey(s, f) + " " + floatText(r.transfers[s][f]) + "\n";
        out += "\n";
    }
    return out;
}

// Lists distinct files in first-seen order. A builtin placeholder has an empty file and is
// skipped.
std::vector<std::string> Manifest::files() const {
    std::vector<std::string> out;
    for (const ManifestId& i : ids)
        if (!i.file.empty() && std::find(out.begin(), out.end(), i.file) == out.end())
            out.push_back(i.file);
    return out;
}

namespace {
// no is the 1-based line of the manifest. key and value view the parsed text, so that text must
// outlive the Lines.
struct Line {
    size_t no = 0;
    std::string_view key, value;
};

// Made once per parseManifest. It keeps the claimed ids, whether a placeholder was seen, and the
// line of every collision slot across blocks, so that finish can check across blocks.
class Parser {
public:
    Parser(const std::string& fileName, Manifest& out) : file_(fileName), out_(out) {}

    std::string at(size_t line) const { return file_ + ":" + std::to_string(line) + ": "; }

    Status fail(size_t line, const std::string& what) {
        return Status::failure(at(line) + what, "bad-manifest");
    }

    static std::string shown(std::string_view v) { return printable(nameForMessage(v)); }

    // The lines of one block, each key once.
    Status keysOf(const std::vector<Line>& block, const std::vector<std::string>& allowed,
                  const char* kind, std::map<std::string, const Line*>& keys) {
        // A block's first key is also in its allowed list. Only the three block-starting keys are
        // refused after the first line, which points to a missing blank line. A collision block
        // allows 39 keys (9 plus 3 slots times 10 floats), so its error shows six of them and ",
        // ...".
        for (const Line& l : block) {
            const std::string key(l.key);
            const bool starts = key == "id" || key == "placeholder" || key == "collision";
            if (starts && &l != &block.front())
                return fail(l.no, key + " begins a block of its own; put a blank line before it");
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                std::string list;
                for (size_t k = 0; k < allowed.size() && k < 6; ++k)
                    list += (k ? ", " : "") + allowed[k];
                return fail(l.no, "\"" + shown(key) + "\" is no key of " + kind +
                                      "; its keys are " + list +
                                      (allowed.size() > 6 ? ", ..." : ""));
            }
            // emplace keeps the first line of a key, so a repeated key is reported together with
            // the line of its first use.
            auto [it, added] = keys.emplace(key, &l);
            if (!added)
                return fail(l.no, key + " is given twice in this block (first at line " +
                                      std::to_string(it->second->no) + "); keep one");
        }
        return Status::success();
    }

    // A missing key is reported at the block's first line, since it has no line of its own.
    Status need(const std::map<std::string, const Line*>& keys, const std::string& key,
                size_t blockLine, const char* kind, const Line*& out) {
        auto it = keys.find(key);
        if (it == keys.end())
            return fail(blockLine, kind + std::string(" has no ") + key + " line; add one");
        out = it->second;
        return Status::success();
    }

    Status floatOf(const Line& l, FloatBits& out) {
        if (!readFloat(l.value, out))
            return fail(l.no, std::string(l.key) + " \"" + shown(l.value) +
                                  "\" is no number; write a decimal such as -6 or 0.25, or 0x "
                                  "and the float's eight hex digits");
        return Status::success();
    }

    Status idOf(const Line& l, IdValue& out) {
        if (std::string why = readIdValue(l.value, out); !why.empty())
            return fail(l.no, std::string(l.key) + ": " + why +
                                  "; give a sample name or 0x and eight hex digits");
        return Status::success();
    }

    Status fileOf(const Line& l, std::string& out) {
        const std::string v(l.value);
        std::string why = unsafeNameReason(v);
        // Requires that the last four characters, folded, are ".cau"; a name of four or fewer
        // characters, such as ".cau" alone, is refused.
        if (why.empty() && (v.size() <= 4 || foldedName(v.substr(v.size() - 4)) != ".cau"))
            why = "it does not end in .cau";
        if (!why.empty())
            return fail(l.no, "file \"" + shown(v) + "\": " + why +
                                  "; name a CAU file of this folder, as NAME.cau");
        out = v;
        return Status::success();
    }

    // Both lines are optional, and a missing one leaves the ManifestId's own value. The loader
    // limits are checked on the parsed float, so values given as hex bits are checked too.
    Status floats(const std::map<std::string, const Line*>& keys, ManifestId& id) {
        if (auto it = keys.find("attenuation"); it != keys.end()) {
            if (Status s = floatOf(*it->second, id.attenuation); !s.ok()) return s;
            if (!checkAttenuation(floatOfBits(id.attenuation)).ok())
                return fail(it->second->no, "attenuation " + shown(it->second->value) +
                                                ": the game's loader refuses it; give 0 or more "
                                                "dB per metre (usual: 1)");
        }
        if (auto it = keys.find("volume"); it != keys.end()) {
            if (Status s = floatOf(*it->second, id.volume); !s.ok()) return s;
            if (!checkVolume(floatOfBits(id.volume)).ok())
                return fail(it->second->no, "volume " + shown(it->second->value) +
                                                ": the game's loader refuses it; give 0 dB or "
                                                "less (usual: 0)");
        }
        return Status::success();
    }

    // Checks the keys, reads the id, refuses the placeholder's id, requires a file, reads the
    // floats, and finally claims the id. The id is added to the Manifest only after every check
    // passes.
    Status idBlock(const std::vector<Line>& block) {
        std::map<std::string, const Line*> keys;
        if (Status s = keysOf(block, {"id", "file", "attenuation", "volume"}, "an id block", keys);
            !s.ok())
            return s;
        ManifestId id;
        id.line = block[0].no;
        IdValue v;
        if (Status s = idOf(block[0], v); !s.ok()) return s;
        if (v.id == kPlaceholderId)
            return fail(id.line, "id " + shown(block[0].value) +
                                     " is the placeholder's; write it as a placeholder block "
                                     "(placeholder FILE.cau, or builtin)");
        id.id = v.id;
        id.name = v.name;
        const Line* file = nullptr;
        if (Status s = need(keys, "file", id.line, "this id block", file); !s.ok()) return s;
        if (Status s = fileOf(*file, id.file); !s.ok()) return s;
        id.fileLine = file->no;
        if (Status s = floats(keys, id); !s.ok()) return s;
        // claims_ holds every id of earlier blocks. A second claim fails and names the block that
        // made the first.
        if (Status s = claims_.claim(id.id, "id " + shown(block[0].value),
                                     "the block at line " + std::to_string(id.line));
            !s.ok())
            return fail(id.line, s.why + "; remove one block");
        out_.ids.push_back(std::move(id));
        return Status::success();
    }

    // placeholderLine_ is set before anything else is checked, so "placeholder none" also counts
    // as the one placeholder. builtin leaves file empty, and manifestArchive reads that as the
    // built-in sound.
    Status placeholderBlock(const std::vector<Line>& block) {
        const Line& first = block[0];
        if (placeholderLine_)
            return fail(first.no, "the placeholder is given twice (first at line " +
                                      std::to_string(placeholderLine_) + "); keep one block");
        placeholderLine_ = first.no;
        std::map<std::string, const Line*> keys;
        // none returns before keysOf and adds nothing to ids. Its only rule is that it stands
        // alone.
        if (first.value == kNone) {
            if (block.size() > 1)
                return fail(block[1].no, "placeholder none takes no other lines; remove this one");
            return Status::success();
        }
        if (Status s = keysOf(block, {"placeholder", "attenuation", "volume"},
                              "the placeholder block", keys);
            !s.ok())
            return s;
        ManifestId id;
        id.placeholder = true;
        id.id = kPlaceholderId;
        id.name = "missing";
        id.line = id.fileLine = first.no;
        // An empty value comes from a line holding just "placeholder".
        if (first.value != kBuiltin) {
            if (first.value.empty())
                return fail(first.no,
                            "placeholder needs a value: builtin, none or the CAU file it plays");
            if (Status s = fileOf(first, id.file); !s.ok()) return s;
        }
        if (Status s = floats(keys, id); !s.ok()) return s;
        out_.ids.push_back(std::move(id));
        return Status::success();
    }

    // The key comes from exactly one of materials, hashed as a pair, or key, read as raw hex.
    // flags, min-delay, all three slots and all 30 transfer floats are required; last-used is
    // optional.
    Status collisionBlock(const std::vector<Line>& block) {
        std::vector<std::string> allowed = {"collision", "materials", "key",
                                            "flags",     "min-delay", "last-used",
                                            "impact1",   "impact2",   "slide"};
        for (size_t s = 0; s < kCollisionSounds; ++s)
            for (size_t f = 0; f < kTransferFloats; ++f) allowed.push_back(transferKey(s, f));
        std::map<std::string, const Line*> keys;
        if (Status s = keysOf(block, allowed, "a collision block", keys); !s.ok()) return s;
        const size_t line = block[0].no;
        if (!block[0].value.empty())
            return fail(line, "collision takes no value; put the materials on a line of their own");
        ManifestCollision c;
        c.line = line;
        CollisionRecord& r = c.record;
        auto materials = keys.find("materials");
        auto key = keys.find("key");
        if (materials != keys.end() && key != keys.end())
            return fail(key->second->no, "a record takes materials or key, not both; remove one");
        if (materials != keys.end()) {
            const std::string_view v = materials->second->value;
            // Splits at the first blank. The trimmed rest must hold no further blank, so exactly
            // two values are taken.
            const size_t gap = v.find_first_of(" \t");
            const std::string_view a = v.substr(0, gap);
            const std::string_view b =
                gap == std::string_view::npos ? std::string_view{} : trimmed(v.substr(gap));
            if (a.empty() || b.empty() || b.find_first_of(" \t") != std::string_view::npos)
                return fail(
                    materials->second->no,
                    "materials takes two values; give each as a name or 0x and eight hex digits");
            IdValue ma, mb;
            // The first material that fails to read is reported, and the key is built only when
            // both are read.
            for (auto [text, m] : {std::pair{a, &ma}, std::pair{b, &mb}})
                if (std::string why = readIdValue(text, *m); !why.empty())
                    return fail(materials->second->no,
                                "material: " + why + "; give a name or 0x and eight hex digits");
            r.key = collisionKey(ma.id, mb.id);
        } else if (key != keys.end()) {
            std::optional<uint64_t> k = parseHex(key->second->value, 16);
            if (!k)
                return fail(key->second->no,
                            "key \"" + shown(key->second->value) +
                                "\" is not 0x and sixteen hex digits; write it so, or give "
                                "the record's materials instead");
            r.key = *k;
        } else {
            return fail(line,
                        "this collision block has no materials line; add one (materials "
                        "A B)");
        }
        const Line* l = nullptr;
        if (Status s = need(keys, "flags", line, "this collision block", l); !s.ok()) return s;
        if (!readU32(l->value, r.flags))
            return fail(l->no, "flags \"" + shown(l->value) +
                                   "\" is no number; write one such as 0x81 or 1");
        // flags 0x83 has 3 in bits 0-1 and is refused; 0x81 has 1 and passes.
        if ((r.flags & kImpactCountMask) == kImpactCountMask)
            return fail(l->no, "flags " + shown(l->value) +
                                   ": an impact count (bits 0-1) of 3 stops the game's loader; "
                                   "use 0, 1 or 2");
        if (Status s = need(keys, "min-delay", line, "this collision block", l); !s.ok()) return s;
        if (Status s = floatOf(*l, r.minDelay); !s.ok()) return s;
        if (auto it = keys.find("last-used"); it != keys.end())
            if (Status s = floatOf(*it->second, r.lastUsed); !s.ok()) return s;
        // Each slot's line is pushed in slot order, including "-" slots, so finish can find record
        // c's slot s at c * kCollisionSounds + s.
        for (size_t s = 0; s < kCollisionSounds; ++s) {
            if (Status st = need(keys, std::string(kSlotKeys[s]), line, "this collision block", l);
                !st.ok())
                return st;
            slotLines_.push_back(l->no);
            // Leaves sounds[s] as it is; finish treats a used slot holding 0 as "-".
            if (l->value == kNoSound) continue;
            IdValue v;
            if (Status st = idOf(*l, v); !st.ok()) return st;
            r.sounds[s] = v.id;
        }
        for (size_t s = 0; s < kCollisionSounds; ++s)
            for (size_t f = 0; f < kTransferFloats; ++f) {
                if (Status st = need(keys, transferKey(s, f), line, "this collision block", l);
                    !st.ok())
                    return st;
                if (Status st = floatOf(*l, r.transfers[s][f]); !st.ok()) return st;
            }
        out_.collisions.push_back(c);
        return Status::success();
    }

    Status block(const std::vector<Line>& b) {
        const std::string_view key = b[0].key;
        if (key == "id") return idBlock(b);
        if (key == "placeholder") return placeholderBlock(b);
        if (key == "collision") return collisionBlock(b);
        return fail(b[0].no, "\"" + shown(key) +
                                 "\" begins no block; a block begins with id, placeholder or "
                                 "collision");
    }

    // Fails only when no placeholder block was given. Everything after that adds warnings: a slot
    // the flags use whose id no block gives, and a key already given by an earlier record.
    Status finish(size_t lastLine) {
        if (!placeholderLine_)
            return fail(lastLine,
                        "no placeholder block; add one: placeholder builtin (the built-in "
                        "sound), placeholder FILE.cau, or placeholder none");
        // What packs but may not play as meant.
        for (size_t c = 0; c < out_.collisions.size(); ++c) {
            const CollisionRecord& r = out_.collisions[c].record;
            for (size_t s = 0; s < kCollisionSounds; ++s) {
                if (!collisionSlotUsed(r, s)) continue;
                const SampleId id = r.sounds[s];
                // Searches every parsed id, the placeholder included, for each used slot.
                const bool known = std::any_of(out_.ids.begin(), out_.ids.end(),
                                               [id](const ManifestId& i) { return i.id == id; });
                if (!known)
                    out_.warnings.push_back(
                        at(slotLines_[c * kCollisionSounds + s]) + std::string(kSlotKeys[s]) +
                        (id == 0 ? std::string(" is -") : " " + hex8(id) + " is no id here") +
                        ", but the flags play it; the game plays nothing for it");
            }
            // Compares only with earlier records and stops at the first match, so a key given n
            // times gives n-1 warnings, each at a later record.
            for (size_t e = 0; e < c; ++e)
                if (out_.collisions[e].record.key == r.key) {
                    out_.warnings.push_back(
                        at(out_.collisions[c].line) +
                        "a record of these materials is given again (first at line " +
                        std::to_string(out_.collisions[e].line) +
                        "); the game finds only one of them");
                    break;
                }
        }
        return Status::success();
    }

private:
    const std::string& file_;
    Manifest& out_;
    IdClaims claims_;
    size_t placeholderLine_ = 0;
    std::vector<size_t> slotLines_;  // three a record
};
}  // namespace

// Reads in two passes: lines are first split into blocks, then each block is checked in order. The
// first failure stops both passes and is returned alone.
Result<Manifest> parseManifest(std::string_view text, const std::string& fileName) {
    Manifest out;
    out.fileName = fileName;
    Parser p(fileName, out);
    // Notepad may start the file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    // Begins with one empty block. A blank line opens a new one only when the current block has
    // lines, so runs of blank lines, and a trailing empty block, never reach Parser::block.
    std::vector<std::vector<Line>> blocks(1);
    size_t no = 0;
    bool first = true;
    Status status;
    while (!text.empty() && status.ok()) {
        const size_t eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        ++no;
        const std::string_view line = trimmed(raw);
        // The first line is checked before comments or blank lines are allowed. A line that starts
        // with the format word and a space but has another version gets the version message;
        // anything else is not a manifest.
        if (first) {
            first = false;
            const std::string want =
                std::string(kFormatWord) + " " + std::to_string(kManifestVersion);
            if (line.substr(0, kFormatWord.size() + 1) == std::string(kFormatWord) + " " &&
                line != want)
                status = p.fail(no, "manifest version \"" +
                                        Parser::shown(trimmed(line.substr(kFormatWord.size()))) +
                                        "\" is not one this program reads (" +
                                        std::to_string(kManifestVersion) +
                                        "); use the packwright that wrote it");
            else if (line != want)
                status = p.fail(no, "not a manifest; its first line must be \"" + want + "\"");
            continue;
        }
        if (line.empty()) {
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        // Only a '#' at the start of a trimmed line makes a comment; a '#' inside a value is part
        // of that value.
        if (line.front() == '#') continue;
        if (holdsControl(line)) {
            status = p.fail(no, "the line holds a control character; remove it");
            break;
        }
        Line l;
        l.no = no;
        // The key runs to the first space or tab. The value is the trimmed rest, and empty when
        // the line has no blank.
        const size_t gap = line.find_first_of(" \t");
        l.key = line.substr(0, gap);
        l.value = gap == std::string_view::npos ? std::string_view{} : trimmed(line.substr(gap));
        blocks.back().push_back(l);
    }
    // first is still set only when no line was read, as with empty text or text holding only a
    // byte-order mark.
    if (first && status.ok())
        status =
            p.fail(1, "the file is empty; a manifest's first line is \"" +
                          std::string(kFormatWord) + " " + std::to_string(kManifestVersion) + "\"");
    for (const std::vector<Line>& b : blocks) {
        if (!status.ok()) break;
        if (!b.empty()) status = p.block(b);
    }
    // Given the last line's number, so a missing placeholder is reported at the file's end.
    if (status.ok()) status = p.finish(no);
    if (!status.ok()) return status;
    return out;
}

// Names from the archive's companion materials file come first, then the engine's own. try_emplace
// keeps the first name for each hash, so the file's names win.
MaterialNames loadMaterialNames(const std::string& archivePath) {
    MaterialNames names;
    const std::string path = companionMaterialsPath(archivePath);
    std::error_code ec;
    if (std::filesystem::exists(fsPath(path), ec))
        forEachSampleName(
            readSmallFile(path, kMaxListingBytes).value,
            [&names](std::string_view n) { names.try_emplace(computeSampleId(n), n); });
    for (std::string_view n : kEngineMaterials) names.try_emplace(computeSampleId(n), n);
    return names;
}

// True when the sound of ids[i] is shared by placeholder ids alone and its size, header and bytes
// equal the built-in image. The bytes are read only after the cheaper size and header checks pass.
bool isBuiltinPlaceholder(ByteSource& src, const Archive& a, size_t i) {
    const Identifier& d = a.ids[i];
    const ArchiveSound& s = a.sounds[d.sound];
    const PlaceholderImage& image = placeholderImage();
    for (size_t k : a.sharing(d.sound))
        if (a.ids[k].id != kPlaceholderId) return false;
    if (s.size != image.size() || !std::equal(d.header.begin(), d.header.end(), image.begin()))
        return false;
    std::vector<uint8_t> bytes(image.size());
    return src.readAt(s.offset, bytes.data(), bytes.size()) &&
           std::equal(bytes.begin(), bytes.end(), image.begin());
}

// Builds ids in manifest order. Each distinct file becomes one sound, and later ids naming it
// reuse that sound's index through soundOfFile. A file that is missing or too large fails with the
// manifest line that named it.
Result<Archive> manifestArchive(const Manifest& m, const std::string& cauDir,
                                const std::string& placeholderPath) {
    Archive out;
    out = Archive{};
    std::map<std::string, size_t> soundOfFile;
    for (const ManifestId& mi : m.ids) {
        Identifier i;
        i.id = mi.id;
        i.name = mi.name;
        i.attenuation = mi.attenuation;
        i.volume = mi.volume;
        if (mi.file.empty()) {
            // The built-in sound, headed as a pack without a manifest heads it.
            Result<Archive> packed = packedArchive(cauDir, {}, placeholderPath, true);
            if (!packed.ok()) return packed.status;
            const Archive& base = packed.value;
            i.header = base.ids.at(0).header;
            i.sound = out.sounds.size();
            out.sounds.push_back(base.sounds.at(0));
            out.ids.push_back(std::move(i));
            continue;
        }
        auto [it, added] = soundOfFile.try_emplace(mi.file, out.sounds.size());
        if (added) {
            // cauDir is joined with no separator, so it must already end in one.
            const std::string path = cauDir + mi.file;
            std::error_code ec;
            const uint64_t size = std::filesystem::file_size(fsPath(path), ec);
            const std::string at = m.fileName + ":" + std::to_string(mi.fileLine) + ": ";
            if (ec)
                return Status::failure(at + path + ": " + ec.message() +
                                       "; put the file there or name another");
            if (size > kMaxArchiveLength)
                return Status::failure(at + path + ": " + num(size) +
                                       " bytes, more than an archive can hold");
            out.sounds.push_back(ArchiveSound::ofFile(path, size));
        }
        i.sound = it->second;
        // The header is taken from the sound later, unlike the builtin case, which copies a header
        // now.
        i.headerFromSound = true;
        out.ids.push_back(std::move(i));
    }
    for (const ManifestCollision& c : m.collisions) out.collisions.push_back(c.record);
    return out;
}

}  // namespace pw
