#include "paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, CauPathForWav) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\snd\\door.wav", "C:\\snd\\door.cau"},
        {"C:\\snd\\Door.WAV", "C:\\snd\\Door.cau"},
        {"/snd/my.door.wav", "/snd/my.door.cau"},  // only the last extension goes
        {"/snd/door.wave", "/snd/door.cau"},
        {"/snd/door", "/snd/door.cau"},  // no extension: one is added
        {"door.wav", "door.cau"},
        {"/snd.d/door", "/snd.d/door.cau"},  // a dot in the folder is not an extension
    };
    for (const auto& [wav, cau] : cases) EXPECT_EQ(pw::cauPathForWav(wav), cau) << wav;
}

TEST(Paths, DirectoryTargetReplacesTheLastThreeCharacters) {
    const std::pair<std::string, std::string> cases[] = {{"door.wav", "door.cau"},
                                                         {"Door.WAV", "Door.cau"},
                                                         {"my.door.wav", "my.door.cau"},
                                                         {"doorwav", "doorcau"}};
    for (const auto& [wav, cau] : cases) EXPECT_EQ(pw::dirCauNameFor(wav), cau) << wav;
}

TEST(Paths, ProgramDirAndPlaceholder) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"C:\\Games\\pw\\packwright.exe", "C:\\Games\\pw\\", "C:\\Games\\pw\\missing.cau"},
        {"C:\\packwright.exe", "C:\\", "C:\\missing.cau"},  // started from a root folder
        {"packwright.exe", "", "missing.cau"},              // no separator at all
    };
    for (const auto& [exe, dir, placeholder] : cases) {
        EXPECT_EQ(pw::dirOf(exe), dir);
        EXPECT_EQ(pw::placeholderPathFor(exe), placeholder);
    }
}

TEST(Paths, SuffixMatchIgnoresCase) {
    EXPECT_TRUE(pw::endsWithNoCase("a.CAU", ".cau"));
    EXPECT_TRUE(pw::endsWithNoCase("doorWaV", "wav"));
    EXPECT_FALSE(pw::endsWithNoCase("x.caux", ".cau"));
    EXPECT_FALSE(pw::endsWithNoCase("au", ".cau"));
}

// Messages join a folder and a name with the separator the folder already
// uses, so a path never shows both styles.
TEST(Paths, TrailingSeparatorKeepsThePathsStyle) {
    const std::pair<const char*, std::string> cases[] = {
        {R"(C:\My Sounds)", R"(C:\My Sounds\)"},
        {"snd/sub", "snd/sub/"},
        {R"(snd\)", R"(snd\)"},
        {"snd", std::string("snd") + pw::kNativeSeparator},
        {"", ""},
    };
    for (const auto& [dir, want] : cases) EXPECT_EQ(pw::withTrailingSeparator(dir), want) << dir;
}

}  // namespace
