// packwright verify as a user runs it: problems and notes on stderr, the
// count on stdout, the exit code, -q and --json.
#include <gtest/gtest.h>

#include <functional>

#include "game_archive_fixture.h"
#include "run_cli.h"

using fx::Bytes;
using fx::contains;
using fx::packwright;
using fx::RunResult;

namespace {

// The game archive built from the default effects layout, returned as bytes.
Bytes effects() { return fx::gameArchive(fx::effectsLayout()).bytes; }

Bytes effectsWith(const std::function<void(fx::GameLayout&)>& change) {
    // The layout is edited before building, so each variant differs from the default only by the
    // change.
    fx::GameLayout g = fx::effectsLayout();
    change(g);
    return fx::gameArchive(g).bytes;
}

// Checks a JSON document with a real parser.
void expectJson(const fx::TempDir& tmp, const std::string& json, const std::string& checks) {
    fx::writeText(tmp / "doc.json", json);
    // Python reads the document as UTF-8. A parse error or a failed assert exits nonzero, and the
    // test then shows the JSON and the traceback.
    fx::writeText(tmp / "check.py",
                  "import json, sys\nd = json.load(open('doc.json', encoding='utf-8'))\n" + checks);
    RunResult r = fx::shell(tmp, "python3 check.py");
    EXPECT_EQ(r.code, 0) << json << "\n" << r.err;
}

TEST(CliVerify, ProblemsNotesAndExitCodes) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "Effects.tpa", effects());
    fx::writeFile(tmp / "game.tpa", effects());
    fx::writeFile(tmp / "pack.tpa", fx::tpaArchive(fx::threeSounds()));
    // A volume of 2 on entry 1 is one problem; two.tpa also sets attenuation -1 on entry 3 for a
    // second one.
    fx::writeFile(tmp / "loud.tpa", effectsWith([](fx::GameLayout& g) { g.ids[1].volume = 2; }));
    fx::writeFile(tmp / "two.tpa", effectsWith([](fx::GameLayout& g) {
                      g.ids[1].volume = 2;
                      g.ids[3].attenuation = -1;
                  }));
    // 150 identifiers too loud: a hundred shown, the rest counted.
    fx::writeFile(tmp / "many.tpa", effectsWith([](fx::GameLayout& g) {
                      // Each added identifier gets a distinct name-derived id and the values 1, 1,
                      // 1.
                      for (int i = 0; i < 150; ++i)
                          g.ids.push_back({pw::computeSampleId("x" + std::to_string(i)), 1, 1, 1});
                  }));
    const std::string shared = "entries 0 and 2 play one CAU file";
    // out is compared exactly. Each err text must appear in stderr, and each notInErr text must
    // not.
    const struct {
        std::string args;
        int code;
        std::string out;               // exactly
        std::vector<std::string> err;  // each in stderr; none: stderr is empty
        std::vector<std::string> notInErr;
    } cases[] = {
        {"verify pack.tpa", 0, "pack.tpa: no problems\n", {}, {}},
        {"verify Effects.tpa",
         0,
         "Effects.tpa: no problems, 10 notes\n",
         {"packwright: Effects.tpa: note: shared-sound: " + shared,
          "packwright: Effects.tpa: note: stereo-sound: entry 4: stereo",
          "packwright: Effects.tpa: note: gap: 5 bytes from "},
         {"packwright: Effects.tpa: shared-sound"}},
        // The 3D notes are Effects.tpa's alone.
        {"verify game.tpa",
         0,
         "game.tpa: no problems, 9 notes\n",
         {"note: shared-sound: "},
         {"stereo-sound"}},
        {"verify loud.tpa",
         1,
         "loud.tpa: 1 problem, 9 notes\n",
         {"packwright: loud.tpa: bad-volume: entry 1: master volume 2 dB; ",
          "packwright: loud.tpa: note: gap: "},
         {}},
        {"verify two.tpa",
         1,
         "two.tpa: 2 problems, 9 notes\n",
         {"bad-volume", "bad-attenuation"},
         {}},
        {"verify many.tpa",
         1,
         "many.tpa: 150 problems, 10 notes\n",
         {"packwright: many.tpa: bad-volume: 50 more of these not shown"},
         {}},
        {"-q verify loud.tpa", 1, "", {"packwright: loud.tpa: bad-volume: "}, {}},
        {"-q verify Effects.tpa", 0, "", {"note: stereo-sound: "}, {}},
        {"-q verify loud.tpa --json", 1, "", {"packwright: loud.tpa: bad-volume: "}, {}},
        {"verify nothing.tpa", 1, "", {"nothing.tpa"}, {}},
    };
    // game.tpa holds the same bytes as Effects.tpa yet gets one note fewer and no stereo-sound, so
    // those notes depend on the archive's name. With -q, stdout is empty but problems and notes
    // still reach stderr.
    for (const auto& c : cases) {
        RunResult r = packwright(tmp, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args << "\n" << r.err;
        // An empty err list demands a silent stderr.
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "") << c.args;
        }
        for (const std::string& e : c.err)
            EXPECT_TRUE(contains(r.err, e)) << c.args << "\n" << r.err;
        for (const std::string& e : c.notInErr)
            EXPECT_FALSE(contains(r.err, e)) << c.args << "\n" << r.err;
    }
}

TEST(CliVerify, JsonDocument) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "Effects.tpa", effects());
    fx::writeFile(tmp / "loud.tpa", effectsWith([](fx::GameLayout& g) { g.ids[1].volume = 2; }));
    fx::writeFile(tmp / "many.tpa", effectsWith([](fx::GameLayout& g) {
                      for (int i = 0; i < 150; ++i)
                          g.ids.push_back({pw::computeSampleId("x" + std::to_string(i)), 1, 1, 1});
                  }));
    fx::writeFile(tmp / "pack.tpa", fx::tpaArchive(fx::threeSounds()));
    // Names from a listing and a file name that are not UTF-8: Latin-1.
    fx::writeFile(tmp / "caf\xe9.tpa", effectsWith([](fx::GameLayout& g) {
                      g.ids[2].id = pw::computeSampleId("roar_\xe9\x7f");
                  }));
    // The listing holds bare names, one per CRLF line.
    fx::writeText(tmp / "caf\xe9_SampleIDs.txt", "roar\r\nroar_\xe9\x7f\r\n");
    const struct {
        std::string args;
        int code;
        std::string checks;
    } cases[] = {
        {"verify pack.tpa --json", 0,
         "assert d == {'archive': 'pack.tpa', 'ok': True, 'problems': [], 'notes': []}, d"},
        {"verify Effects.tpa --json", 0,
         "assert list(d) == ['archive', 'ok', 'problems', 'notes'] and d['ok'] is True, d\n"
         "assert d['problems'] == [], d\n"
         "assert all(list(x) == ['code', 'message'] for x in d['notes']), d\n"
         "assert 'stereo-sound' in [x['code'] for x in d['notes']], d"},
        {"verify loud.tpa --json", 1,
         "assert d['ok'] is False and [x['code'] for x in d['problems']] == ['bad-volume'], d\n"
         "assert len(d['notes']) == 9, d"},
        {"verify many.tpa --json", 1,
         "assert d['problems'][-1] == {'code': 'bad-volume', 'message': "
         "'50 more of these not shown', 'count': 50}, d\n"
         "assert len(d['problems']) == 101, d"},
        {"verify caf\xe9.tpa --json", 0,
         "assert d['archive'] == 'caf\\u00e9.tpa', d\n"
         "assert any('(roar, roar_\\u00e9\\x7f)' in x['message'] for x in d['notes']), d"},
    };
    for (const auto& c : cases) {
        RunResult r = packwright(tmp, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        // One line of plain ASCII: indentation off, everything else escaped.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
        for (unsigned char ch : r.out.substr(0, r.out.size() - 1))
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.args << ": byte " << int(ch);
        // The added newline ends the script's last assert line.
        expectJson(tmp, r.out, c.checks + "\n");
    }
}

// A listing name that no identifier has is a warning: the archive is fine.
TEST(CliVerify, StaleListingIsAWarning) {
    fx::TempDir tmp;
    fx::writeFile(tmp / "s.tpa", fx::tpaArchive(fx::threeSounds()));
    // "gone" matches no identifier in the archive. "door" does, so it draws no warning.
    fx::writeText(tmp / "s_SampleIDs.txt", "INGAME SAMPLE: door\r\nINGAME SAMPLE: gone\r\n");
    RunResult r = packwright(tmp, "verify s.tpa");
    // The warning leaves the exit code at 0 and the count at no problems.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "s.tpa: no problems\n");
    EXPECT_TRUE(contains(r.err, "packwright: warning: s_SampleIDs.txt: listed name \"gone\""))
        << r.err;
    EXPECT_FALSE(contains(r.err, "door")) << r.err;
}

}  // namespace
