#include "name_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
