// Writes the seed inputs of each fuzz target: the well-formed and odd files the
// tests use, so the fuzzers start from the interesting shapes.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "../tests/archive_fixture.h"
#include "../tests/game_archive_fixture.h"

namespace {
// Creates the target's directory on every call, so seeds can be written in any order with no setup
// step; create_directories does nothing when the directory is already there.
void seed(const std::string& dir, const std::string& name, const fx::Bytes& b) {
    std::filesystem::create_directories(dir);
    fx::writeFile(dir + "/" + name, b);
}

// The bytes of `s` with no terminating NUL. A literal that passes through std::string ends at its
// first NUL byte, which is why the caption seed holding zero bytes ("mixed") is spelled as a brace
// list instead.
fx::Bytes text(const std::string& s) { return fx::Bytes(s.begin(), s.end()); }

// An archive of small sounds laid out as pack lays them out, but with a tiny
// entry 0: a few hundred bytes, well inside what libFuzzer hands a target.
fx::Bytes smallArchive(const std::vector<fx::Bytes>& caus) {
    // Sound data starts right after the header and one index entry per sound, so entry i's offset
    // is this length plus the bytes of the sounds before it.
    const uint64_t indexLength = pw::kTpaHeaderSize + pw::kTpaEntrySize * caus.size();
    pw::TpaHeader h;
    // Both counts are the number of entries, since each sound is listed exactly once and no two
    // entries share one.
    h.entryCount = h.entryCount2 = static_cast<uint32_t>(caus.size());
    fx::Bytes index, body;
    for (size_t i = 0; i < caus.size(); ++i) {
        pw::TpaEntry e;
        // Entry 0 carries the placeholder id but points at a small sound of its own rather than
        // the placeholder image. The others get the ids of "s1", "s2" and so on.
        e.sampleId = i == 0 ? pw::kPlaceholderId : pw::computeSampleId("s" + std::to_string(i));
        e.fileOffset = static_cast<uint32_t>(indexLength + body.size());
        e.fileSize = static_cast<uint32_t>(caus[i].size());
        // The index keeps a copy of the first 36 bytes of each file; a shorter file fills only its
        // own length and leaves the rest of the copy at the entry's default.
        std::copy_n(caus[i].begin(), std::min<size_t>(36, caus[i].size()), e.cauHeader.begin());
        auto b = pw::encodeTpaEntry(e);
        index.insert(index.end(), b.begin(), b.end());
        body.insert(body.end(), caus[i].begin(), caus[i].end());
    }
    // No collision records follow the sounds, so archiveLength is also the size of the whole
    // output.
    h.archiveLength = static_cast<uint32_t>(indexLength + body.size());
    auto head = pw::encodeTpaHeader(h);
    // The order is fixed: header, then the index, then the sound bodies back to back in index
    // order, which matches the offsets worked out above.
    fx::Bytes out(head.begin(), head.end());
    out.insert(out.end(), index.begin(), index.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 on a wrong argument count, with nothing written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    // Each fuzz target reads seeds from a directory named after it under the root.
    const std::string wav = root + "/wav_probe";
    seed(wav, "pcm", fx::pcmWav(fx::pattern(64)));
    seed(wav, "pcm8", fx::pcmWav(fx::pattern(9), 1, 11025, 8));
    seed(wav, "ima1028", fx::imaWav(fx::pattern(1028), 2049));
    seed(wav, "ima2056", fx::imaWav(fx::pattern(2056), 2049, 2056, 2));
    seed(wav, "ima512", fx::imaWav(fx::pattern(512), 1017, 512));
    // A WAV whose fmt and data chunks have a LIST chunk of odd length (25) between them, so the
    // probe has to step over a chunk it does not know.
    fx::Bytes chunks;
    fx::putChunk(chunks, "fmt ", fx::fmtBody({}));
    fx::putChunk(chunks, "LIST", fx::pattern(25));
    fx::putChunk(chunks, "data", fx::pattern(30));
    seed(wav, "list", fx::riff(chunks));
    const std::string cap = root + "/caption";
    seed(cap, "one", {'H', 'i'});
    seed(cap, "two", {'H', 'i', '\r', '\n', 'Y', 'o'});
    // Lone LF, lone CR, CR before NUL and a byte above 0x7F, all in one caption.
    seed(cap, "mixed", {'a', '\n', '\r', 'b', '\r', 0, '\n', 0xE9});
    const std::string tpa = root + "/tpa_reader";
    seed(tpa, "three", fx::tpaArchive(fx::threeSounds()));
    const fx::Bytes plain = fx::cauFile(fx::pcmHeader(), fx::pattern(40));
    const fx::Bytes captioned = fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(9), "Hi\r\nYo");
    const fx::Bytes ima = fx::cauFile(fx::imaHeader(1, 9), fx::pattern(20));
    seed(tpa, "small", smallArchive({plain, captioned, ima}));
    // The same file bytes under three different ids, plus a captioned one.
    seed(tpa, "small-dup", smallArchive({plain, plain, plain, captioned}));
    // The game's own layout: shared sounds, floats, gaps, collision records.
    seed(tpa, "game", fx::gameArchive(fx::effectsLayout()).bytes);
    // effectsLayout's identifiers refer to four layout sounds, so exactly four small replacements
    // keep every one of them valid.
    fx::GameLayout tiny = fx::effectsLayout();
    tiny.sounds = {plain, captioned, ima, fx::cauFile(fx::pcmHeader(2, 8), fx::pattern(8))};
    seed(tpa, "game-small", fx::gameArchive(tiny).bytes);
    const std::string listing = root + "/listing";
    seed(listing, "pack",
         text("\x03INGAME SAMPLE: door\r\nINGAME SAMPLE: Door\r\nINGAME SAMPLE: \r\n"));
    seed(listing, "plain", text("\x05door\n\nwind\nDOOR\r\nx"));
    const std::string names = root + "/name_check";
    for (const char* n : {"door", "../up", "C:x", "a\\b", "tab\tx", "esc\x1b[2J", "c1\xc2\x9b",
                          "lone\x85", "caf\xe9", "\xd0\x94\xd0\xb2"})
        seed(names, std::to_string(std::hash<std::string>{}(n)), text(n));
    const std::string json = root + "/json";
    seed(json, "ascii", text("door \"quoted\" \\ x"));
    // ASCII controls, DEL, a two-byte C1 control and a lone C1 byte, each needing its own escape.
    seed(json, "controls", text("a\x01\n\x7f\xc2\x85\x9b"));
    // Two-, three- and four-byte sequences, an encoded surrogate and a lone lead byte at the end.
    seed(json, "utf8", text("\xd0\x94\xe2\x82\xac\xf0\x9f\x94\x8a\xed\xa0\x80\xe9"));
    const std::string cau = root + "/cau_reader";
    seed(cau, "plain", fx::cauFile(fx::pcmHeader(), fx::pattern(40)));
    seed(cau, "captioned", fx::cauFile(fx::pcmHeader(1, 8), fx::pattern(9), "Hi\r\n\r\nYo"));
    seed(cau, "ima", fx::cauFile(fx::imaHeader(1, 2049), fx::pattern(1028)));
    const std::string manifest = root + "/manifest";
    // Flags 0x81 are one impact plus the slide flag (kSlideFlag is 0x80, as the fixture test's
    // record bytes show). The slots are given three ways: by name, by "-" and by hex id.
    std::string record =
        "collision\nmaterials WOOD Anne\nflags 0x81\nmin-delay 0.25\n"
        "last-used 0x80000000\nimpact1 door\nimpact2 -\nslide 0x8AE5542D\n";
    // Ten transfer fields for each of the three slots: thirty lines, each set to 0.5.
    for (const char* slot : {"impact1", "impact2", "slide"})
        for (const char* f :
             {"volume-max", "volume-min", "volume-slope", "volume-intercept", "pitch-max",
              "pitch-min", "pitch-slope", "pitch-intercept", "attenuation", "min-velocity"})
            record += std::string(slot) + "-" + f + " 0.5\n";
    // Two identifiers on one file, one named and one given by hex id, then the built-in
    // placeholder with a volume written as raw bits (0x80000000, the bits of -0), then the full
    // collision record.
    seed(manifest, "shared",
         text("packwright-manifest 1\n# c\nid door\nfile door.cau\nattenuation 0.5\nvolume -6\n\n"
              "id 0x8AE5542E\nfile door.cau\n\nplaceholder builtin\nvolume 0x80000000\n\n" +
              record));
    // A byte-order mark, CRLF line ends, no placeholder, and a collision record that gives only
    // its key.
    seed(manifest, "none",
         text("\xEF\xBB\xBFpackwright-manifest 1\r\n\r\nplaceholder none\r\n\r\n"
              "collision\nkey 0x00000001FFFFFFFF\n"));
    return 0;
}
