#include "name_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "name_collision.h"

namespace {

using namespace std::string_literals;

std::vector<pw::SampleId> idsOf(const std::vector<std::string>& names) {
    std::vector<pw::SampleId> ids;
    for (const std::string& n : names) ids.push_back(pw::computeSampleId(n));
    return ids;
}

void feedText(pw::NameScanner& s, const std::string& text, size_t piece) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size(); at += piece)
        s.feed(p + at, std::min(piece, text.size() - at));
    s.endSource();
}

// "name xCOUNT" for every candidate of every id, in the order of `names`.
std::string found(const pw::NameScanner& s, const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        for (const pw::NameCandidate& c : s.candidates(pw::computeSampleId(n)))
            out += c.name + " x" + std::to_string(c.count) + "; ";
    return out;
}

TEST(NameScan, FindsNamesWhereverTheyAreSpelledOut) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> names;
        std::string expected;
        size_t minRun = pw::kDefaultMinRun;
    };
    const std::string longRun(3000, 'x');
    const Case cases[] = {
        {"zero-terminated among binary",
         "\x01\xFF\x80raptor_roar\0\x02\x7F"s,
         {"raptor_roar"},
         "raptor_roar x1; "},
        {"path pieces and the path itself, extension dropped",
         "\x01Sounds\\Dino\\raptor_roar.wav\0"s,
         {"raptor_roar", "dino/raptor_roar", "sounds\\dino\\raptor_roar", "sounds", "Dino"},
         "raptor_roar x1; Dino\\raptor_roar x1; Sounds\\Dino\\raptor_roar x1; Sounds x1; Dino "
         "x1; "},
        {"mixed case is kept as spelled",
         "\nRAPTOR_Roar.Cau\n",
         {"raptor_roar"},
         "RAPTOR_Roar x1; "},
        {"quoted value with a space",
         "sound: \"door open\";\n",
         {"door open", "sound"},
         "door open x1; sound x1; "},
        {"a whole run of many words",
         "\0one two three four five six seven\0"s,
         {"one two three four five six seven"},
         "one two three four five six seven x1; "},
        {"other extensions stay", "door.txt\n", {"door", "door.txt"}, "door.txt x1; "},
        {"a name in a run too long to be one",
         longRun + " door\n",
         {"door", longRun + " door"},
         "door x1; "},
        // The game hashes at most 1,023 bytes of a name.
        {"the longest name",
         std::string(1023, 'n') + "\n",
         {std::string(1023, 'n')},
         std::string(1023, 'n') + " x1; "},
        {"one byte longer", std::string(1024, 'n') + "\n", {std::string(1024, 'n')}, ""},
        {"the longest name with its extension dropped",
         "\0"s + std::string(1019, 'n') + ".wav\0"s,
         {std::string(1019, 'n'), std::string(1019, 'n') + ".wav"},
         std::string(1019, 'n') + " x1; " + std::string(1019, 'n') + ".wav x1; "},
        {"runs shorter than the minimum", "ab\0ab/\0"s, {"ab"}, "ab x1; "},
        {"a higher minimum keeps out short runs", "door\0door.wav\0"s, {"door"}, "door x1; ", 5},
        // Scripts put names in lists, assignments, calls and quotes.
        {"before a comma", "roar,", {"roar"}, "roar x1; "},
        {"after an equals sign", "sound=roar", {"roar", "sound"}, "roar x1; sound x1; "},
        {"in a call", "Play(roar)", {"roar", "Play"}, "roar x1; Play x1; "},
        {"in single quotes", "'roar'", {"roar"}, "roar x1; "},
        {"among every cut", "a;b[roar]{roar}<roar>\troar", {"roar"}, "roar x4; "},
        {"a tab ends a run", "door\troar", {"door\troar", "roar"}, "roar x1; "},
        {"names repeated", "wind\0wind\0Wind\0"s, {"wind"}, "wind x3; "},
        {"nothing printable", "\x01\x02\x03\x80\xFF\n\t"s, {"wind"}, ""},
        {"empty", "", {"wind"}, ""},
    };
    for (const Case& c : cases) {
        // Pieces of one byte cut every run and extension across feeds.
        for (size_t piece : {size_t{1}, size_t{7}, size_t{1} << 20}) {
            pw::NameScanner s(idsOf(c.names), c.minRun);
            feedText(s, c.input, piece);
            EXPECT_EQ(found(s, c.names), c.expected) << c.what << ", fed " << piece;
        }
    }
}

// Every byte value at every place of a block, among name bytes and among
// others: the mask that finds the runs agrees with the byte rule.
TEST(NameScan, TheRunMaskAgreesWithTheByteRuleEverywhere) {
    for (const uint8_t background : {uint8_t{'A'}, uint8_t{0x80}}) {
        uint8_t block[64];
        std::fill(std::begin(block), std::end(block), background);
        const uint64_t others = background == 'A' ? ~uint64_t{0} : 0;
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned k = 0; k < 64; ++k) {
                block[k] = static_cast<uint8_t>(b);
                const uint64_t bit = uint64_t{1} << k;
                const uint64_t want =
                    (others & ~bit) | (pw::isPrintableNameByte(static_cast<uint8_t>(b)) ? bit : 0);
                ASSERT_EQ(pw::nameByteMask(block), want) << "byte " << b << " at " << k;
                block[k] = background;
            }
    }
}

TEST(NameScan, RunsDoNotContinueIntoTheNextSource) {
    pw::NameScanner s(idsOf({"roar"}), 3);
    feedText(s, "ro", 100);
    feedText(s, "ar", 100);
    EXPECT_EQ(found(s, {"roar"}), "");
}

TEST(NameScan, ACollidingNameIsASecondCandidateNeverTheChoice) {
    const std::string decoy = fx::collidingName("raptor_roar");
    ASSERT_NE(decoy, "raptor_roar");
    ASSERT_EQ(pw::computeSampleId(decoy), pw::computeSampleId("raptor_roar"));

    pw::NameScanner s(idsOf({"raptor_roar"}), 3);
    feedText(s, std::string("raptor_roar\0", 12) + decoy + "\nplay raptor_roar.wav\n", 5);
    // The decoy comes first in the input; it is still ranked by its count.
    feedText(s, decoy + "\0Raptor_Roar"s, 3);
    const auto c = s.candidates(pw::computeSampleId("raptor_roar"));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].name, "raptor_roar");
    EXPECT_EQ(c[0].count, 3u);
    EXPECT_EQ(c[1].name, decoy);
    EXPECT_EQ(c[1].count, 2u);
    EXPECT_EQ(pw::chooseName(c).kind, pw::NameChoice::Chosen);
    EXPECT_EQ(pw::chooseName(c).name, "raptor_roar");

    const pw::NameCandidate tie[] = {{"raptor_roar", 2}, {decoy, 2}};
    EXPECT_EQ(pw::chooseName({tie[0], tie[1]}).kind, pw::NameChoice::Tie);
    EXPECT_EQ(pw::chooseName({}).kind, pw::NameChoice::None);
}

// The candidate rules read plainly, byte by byte, with no windows, masks or
// caches: each name found for each id in the order the scanner finds them.
std::map<pw::SampleId, std::vector<std::string>> plainCandidates(const std::string& in,
                                                                 size_t minRun) {
    std::map<pw::SampleId, std::vector<std::string>> found;
    auto isExtension = [](std::string t) {
        for (char& c : t) c = static_cast<char>(pw::foldNameByte(static_cast<uint8_t>(c)));
        return t == ".wav" || t == ".cau";
    };
    auto tryEnd = [&](const std::string& run, size_t end, std::vector<size_t> starts) {
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        for (size_t s : starts) {
            if (s >= end || end - s > pw::kMaxScannedName) continue;
            const std::string c = run.substr(s, end - s);
            if (c.size() > 4 && isExtension(c.substr(c.size() - 4))) {
                const std::string bare = c.substr(0, c.size() - 4);
                found[pw::computeSampleId(bare)].push_back(bare);
            }
            found[pw::computeSampleId(c)].push_back(c);
        }
    };
    for (size_t at = 0; at < in.size();) {
        size_t stop = at;
        while (stop < in.size() && pw::isPrintableNameByte(static_cast<uint8_t>(in[stop]))) ++stop;
        const std::string run = in.substr(at, stop - at);
        at = stop + 1;
        if (run.size() < minRun) continue;
        size_t field = 0, word = 0;
        std::vector<size_t> paths;
        for (size_t i = 0; i < run.size(); ++i) {
            const pw::NameSeparator sep = pw::nameSeparatorOf(static_cast<uint8_t>(run[i]));
            if (sep == pw::NameSeparator::None) continue;
            std::vector<size_t> starts;
            if (sep == pw::NameSeparator::Path) {
                tryEnd(run, i, {paths.empty() ? word : paths.back()});
                // Paths are tried from the last 16 separators of a word.
                if (paths.size() == 16) paths.erase(paths.begin());
                paths.push_back(i + 1);
                continue;
            }
            if (sep == pw::NameSeparator::Field) starts.push_back(field);
            starts.push_back(word);
            starts.insert(starts.end(), paths.begin(), paths.end());
            tryEnd(run, i, starts);
            word = i + 1;
            paths.clear();
            if (sep == pw::NameSeparator::Field) field = i + 1;
        }
        std::vector<size_t> starts = {0, field, word};
        starts.insert(starts.end(), paths.begin(), paths.end());
        tryEnd(run, run.size(), starts);
    }
    return found;
}

TEST(NameScan, MatchesThePlainReadingOfItsRulesOnRandomBytes) {
    // Runs of every length across the 64-byte blocks and the feeds, short runs
    // among binary bytes, runs with and without separators and extensions.
    const char* const pieces[] = {"door", "Sounds\\", "dino/", ".wav", ".CAU", " ",  ":",
                                  "\"",   "S00123",   "x",     "ab",   "\0",   "\n", "\xFF"};
    for (unsigned seed = 0; seed < 40; ++seed) {
        std::mt19937 rng(seed);
        std::string in;
        const size_t size = seed % 4 == 0 ? 20000 : 600;
        while (in.size() < size) {
            const unsigned r = rng() % 8;
            if (r < 4)
                in += pieces[rng() % std::size(pieces)];
            else if (r < 5)
                in += static_cast<char>(rng() % 256);
            else
                in += static_cast<char>(' ' + rng() % 95);
        }
        const size_t minRun = seed % 5 == 4 ? 1 + seed % 70 : pw::kDefaultMinRun;
        const auto expected = plainCandidates(in, minRun);
        std::vector<pw::SampleId> ids;
        for (const auto& [id, names] : expected) ids.push_back(id);
        pw::NameScanner s(ids, minRun);
        feedText(s, in, 1 + seed * 37 % 300);
        for (const auto& [id, names] : expected) {
            // No two of these names collide, so each id has the one name, in
            // the spelling found most often (the first found among equals).
            std::map<std::string, size_t> counts;
            for (const std::string& n : names) ++counts[n];
            std::string best = names[0];
            for (const std::string& n : names)
                if (counts[n] > counts[best]) best = n;
            const auto c = s.candidates(id);
            ASSERT_EQ(c.size(), 1u) << "seed " << seed << ": " << names[0];
            EXPECT_EQ(c[0].count, names.size()) << "seed " << seed << ": " << names[0];
            // Only the first few spellings are kept.
            if (counts.size() <= 4) {
                EXPECT_EQ(c[0].name, best) << "seed " << seed;
            }
        }
    }
}

// A run that goes on across feeds is kept up to 64 KiB, then tried in windows:
// the names in it, also those across where a window ends, are found as in a
// run read in one feed.
TEST(NameScan, AVeryLongRunGivesTheCandidatesOfThePlainRules) {
    std::mt19937 rng(7);
    std::string in = "\x01";
    // Separators are rare, so that many candidates are hundreds of bytes long
    // and some of them lie across each place a window may end.
    while (in.size() < 300000) {
        const unsigned r = rng() % 64;
        in += r == 0   ? "Sounds\\Dino\\door.wav"
              : r < 4  ? " "
              : r == 4 ? "\"wind\""
              : r == 5 ? ":"
                       : std::string(1 + rng() % 40, static_cast<char>('a' + rng() % 26));
    }
    in += "\x02";
    const auto expected = plainCandidates(in, pw::kDefaultMinRun);
    std::vector<pw::SampleId> ids;
    for (const auto& [id, names] : expected) ids.push_back(id);
    for (size_t piece : {size_t{4093}, size_t{1} << 20}) {
        pw::NameScanner s(ids, pw::kDefaultMinRun);
        feedText(s, in, piece);
        size_t mismatches = 0;
        for (const auto& [id, names] : expected) {
            const auto c = s.candidates(id);
            if (c.size() != 1 || c[0].count != names.size()) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u) << "fed " << piece;
    }
}

// An id keeps at most kMaxCandidatesPerId names, the first found, and four
// spellings of each; later names are counted as dropped, and spellings past
// the fourth still count for their name.
TEST(NameScan, NamesAndSpellingsPastTheLimitsAreCounted) {
    const size_t kept = pw::NameScanner::kMaxCandidatesPerId;
    std::string in;
    for (unsigned k = 0; k < kept + 3; ++k) in += fx::collidingName("door", k) + "\n";
    for (const char* spelling : {"door", "Door", "DOOR", "dOOr", "doOR", "doOR", "doOR"})
        in += std::string(spelling) + "\n";
    in += fx::collidingName("door", 0) + "\n";
    for (size_t piece : {size_t{1}, size_t{1000}}) {
        pw::NameScanner s({pw::computeSampleId("door")}, pw::kDefaultMinRun);
        feedText(s, in, piece);
        const auto c = s.candidates(pw::computeSampleId("door"));
        ASSERT_EQ(c.size(), kept) << "fed " << piece;
        EXPECT_EQ(c[0].name, fx::collidingName("door", 0));
        EXPECT_EQ(c[0].count, 2u);
        // "door" itself came too late to be kept.
        for (const pw::NameCandidate& n : c) EXPECT_NE(n.name, "door");
        EXPECT_EQ(s.droppedCandidates(pw::computeSampleId("door")), 3u + 7u) << "fed " << piece;
    }

    // Spellings: the fifth, found three times, is not kept, yet counts.
    pw::NameScanner s({pw::computeSampleId("door")}, pw::kDefaultMinRun);
    feedText(s, "door\nDoor\nDOOR\ndOOr\ndoOR\ndoOR\ndoOR\n", 3);
    const auto c = s.candidates(pw::computeSampleId("door"));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].count, 7u);
    EXPECT_EQ(c[0].name, "door");
    EXPECT_EQ(s.droppedCandidates(pw::computeSampleId("door")), 0u);
}

}  // namespace
