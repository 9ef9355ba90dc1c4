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
        {"runs shorter than the minimum", "ab\0ab/\0"s, {"ab"}, "ab x1; "},
        {"a higher minimum keeps out short runs", "door\0door.wav\0"s, {"door"}, "door x1; ", 5},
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

// Bytes scanned in two parts, split just after a byte that ends a run, with
// the second part's finds appended, or scanned again after the first where it
// reached a limit: every id has the same candidates, counts, spellings and
// dropped finds as after one scan, wherever the limits are reached.
TEST(NameScan, TwoPartsAppendedGiveWhatOneScanGives) {
    std::vector<std::string> inputs;
    std::string crowded;  // more names for "door" than are kept
    const char* const spellings[] = {"door", "Door", "DOOR", "dOOr", "doOR", "DoOr"};
    for (unsigned k = 0; k < pw::NameScanner::kMaxCandidatesPerId + 4; ++k) {
        crowded += fx::collidingName("door", k) + "\n" + spellings[k % 6] + "\n";
        if (k % 3 == 0) crowded += fx::collidingName("door", k / 2) + "\n";
    }
    inputs.push_back(crowded);
    for (unsigned seed = 0; seed < 8; ++seed) {
        std::mt19937 rng(seed);
        std::string in;
        while (in.size() < 3000) {
            const unsigned r = rng() % 4;
            in += r == 0 ? static_cast<char>(rng() % 256) : static_cast<char>(' ' + rng() % 95);
            if (r == 1) in += "door";
        }
        inputs.push_back(in);
    }
    for (const std::string& in : inputs) {
        const auto plain = plainCandidates(in, pw::kDefaultMinRun);
        std::vector<pw::SampleId> ids{pw::computeSampleId("door")};
        for (const auto& [id, names] : plain) ids.push_back(id);
        pw::NameScanner whole(ids, pw::kDefaultMinRun);
        feedText(whole, in, 97);
        for (size_t cut = 1; cut < in.size(); ++cut) {
            if (pw::isPrintableNameByte(static_cast<uint8_t>(in[cut - 1]))) continue;
            pw::NameScanner first(ids, pw::kDefaultMinRun), second(ids, pw::kDefaultMinRun);
            feedText(first, in.substr(0, cut), 97);
            feedText(second, in.substr(cut), 97);
            // What the command does when the second part reached a limit.
            if (second.keptEverything())
                first.append(second);
            else
                feedText(first, in.substr(cut), 97);
            for (pw::SampleId id : ids) {
                const auto a = whole.candidates(id), b = first.candidates(id);
                ASSERT_EQ(a.size(), b.size()) << "cut " << cut;
                for (size_t k = 0; k < a.size(); ++k) {
                    EXPECT_EQ(a[k].name, b[k].name) << "cut " << cut;
                    EXPECT_EQ(a[k].count, b[k].count) << "cut " << cut;
                }
                EXPECT_EQ(whole.droppedCandidates(id), first.droppedCandidates(id))
                    << "cut " << cut;
            }
        }
    }
    // The limits were reached, and said so.
    pw::NameScanner s({pw::computeSampleId("door")}, pw::kDefaultMinRun);
    feedText(s, crowded, 1000);
    EXPECT_FALSE(s.keptEverything());
    EXPECT_EQ(s.candidates(pw::computeSampleId("door")).size(),
              pw::NameScanner::kMaxCandidatesPerId);
    EXPECT_GT(s.droppedCandidates(pw::computeSampleId("door")), 0u);
}

}  // namespace
