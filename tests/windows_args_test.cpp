/*
 * Tests Windows argument handling. splitWindowsCommandLine cuts a raw command line into WindowsArg
 * entries, each holding its text and whether it is an unquoted wildcard pattern. expandWildcards
 * then replaces each pattern with the matching files in its folder, using the name test of
 * wildcardMatch. programName turns argv[0] into the short name the program goes by.
 */
#include "windows_args.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "paths.h"

namespace {

// Keeps only the texts, so whole splits compare as lists of strings.
std::vector<std::string> texts(const std::vector<pwcli::WindowsArg>& args) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(a.text);
    return out;
}

TEST(WindowsArgs, SplitsAsTheRuntimeDoesButKeepsAFolderBackslash) {
    struct Case {
        const char* line;
        std::vector<std::string> args;  // after the program's name
    };
    // Under the usual runtime rule, a backslash before a quote gives a literal quote. In the
    // "C:\My Sounds\" cases the backslash instead stays and the quote closes. Two backslashes
    // before a quote still give one.
    const Case cases[] = {
        {R"(pw dir2caus snd)", {"dir2caus", "snd"}},
        {"pw  a\t b ", {"a", "b"}},
        {R"(pw "My Sounds" x)", {"My Sounds", "x"}},
        {R"(pw a"b c"d)", {"ab cd"}},
        {R"(pw "")", {""}},
        // The folder typed with its backslash, before another word and at the end.
        {R"(pw dir2caus "C:\My Sounds\" -q)", {"dir2caus", R"(C:\My Sounds\)", "-q"}},
        {R"(pw pack "C:\My Sounds\")", {"pack", R"(C:\My Sounds\)"}},
        {R"(pw "C:\My Sounds\\" x)", {R"(C:\My Sounds\)", "x"}},
        // Backslashes not before a quote are plain.
        {R"(pw C:\a\\b\)", {R"(C:\a\\b\)"}},
        // Quotes meant as quotes: the runtime's reading stands.
        {R"(pw --caption "say \"hi\" now")", {"--caption", R"(say "hi" now)"}},
        {R"(pw --caption "say ""hi"" now")", {"--caption", R"(say "hi" now)"}},
        {R"(pw --caption \"hi\")", {"--caption", R"("hi")"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = texts(pwcli::splitWindowsCommandLine(c.line));
        // The program's name comes first; it is checked, then dropped before the comparison.
        ASSERT_FALSE(got.empty()) << c.line;
        EXPECT_EQ(got.front(), "pw") << c.line;
        got.erase(got.begin());
        EXPECT_EQ(got, c.args) << c.line;
    }
    // The program's name: quotes group it, its backslashes stay.
    EXPECT_EQ(pwcli::splitWindowsCommandLine(R"("C:\Program Files\pw\pw.exe" x)")[0].text,
              R"(C:\Program Files\pw\pw.exe)");
}

TEST(WindowsArgs, OnlyUnquotedWildcardsArePatterns) {
    // A quoted wildcard makes the whole word literal, even when the word goes on after the closing
    // quote, as in "My *"s.
    const std::pair<const char*, bool> cases[] = {
        {"pw *.wav", true},     {"pw snd\\door?.wav", true}, {"pw \"*.wav\"", false},
        {"pw door.wav", false}, {"pw \"My *\"s", false},
    };
    for (const auto& [line, pattern] : cases)
        EXPECT_EQ(pwcli::splitWindowsCommandLine(line).at(1).pattern, pattern) << line;
}

TEST(WindowsArgs, WildcardMatch) {
    // Matching ignores case and lets * match nothing, as with .wav. The whole name must match, so
    // wavx fails, and ? takes exactly one character.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"*.wav", "door.wav", true},
        {"*.wav", "Door.WAV", true},
        {"*.wav", "door.wavx", false},
        {"*.wav", ".wav", true},
        {"d?or.*", "door.cau", true},
        {"d?or.*", "dor.cau", false},
        {"*a*b", "xaxxb", true},
        {"*a*b", "xaxxbc", false},
        {"*", "anything", true},
        {"a*", "", false},
        {"", "", true},
        {"door.wav", "DOOR.wav", true},
    };
    for (const auto& [pattern, name, match] : cases)
        EXPECT_EQ(pwcli::wildcardMatch(pattern, name), match) << pattern << " " << name;
}

TEST(WindowsArgs, PatternsExpandToTheFilesInTheirFolder) {
    fx::TempDir tmp;
    for (const char* name : {"b.wav", "A.WAV", "c.wavx", "notes.txt"})
        fx::writeText(tmp / name, "x");
    // The patterns carry their folder, as a typed path would.
    const std::string dir = pw::withTrailingSeparator(tmp.path.string());
    using pwcli::WindowsArg;
    const std::vector<WindowsArg> args = {
        {"wav2cau", false},     {dir + "*.wav", true}, {dir + "*.mp3", true},
        {dir + "*.wav", false}, {"-q", false},
    };
    // Each pattern's matches take its place, A.WAV before b.wav. c.wavx and notes.txt stay out,
    // and the other words keep their places.
    const std::vector<std::string> want = {
        "wav2cau",     dir + "A.WAV", dir + "b.wav",
        dir + "*.mp3",  // matches nothing: kept, so the command names it
        dir + "*.wav",  // quoted: kept
        "-q"};
    EXPECT_EQ(pwcli::expandWildcards(args), want);
}

TEST(WindowsArgs, ProgramNameAsStarted) {
    // The folder and a .exe in any case are dropped with either kind of separator, and an empty
    // argv[0] falls back to packwright.
    const std::pair<const char*, const char*> cases[] = {
        {R"(C:\tools\packwright-cli.exe)", "packwright-cli"},
        {"packwright-cli", "packwright-cli"},
        {"PW.EXE", "PW"},
        {"/usr/bin/packwright", "packwright"},
        {"", "packwright"},
    };
    for (const auto& [argv0, name] : cases) EXPECT_EQ(pwcli::programName(argv0), name) << argv0;
}

}  // namespace
