#include "install_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallLayout, PlaceholderCandidates) {
    struct Case {
        const char* exe;
        const char* binDir;
        const char* dataDir;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"/opt/pw/bin/packwright",
         "bin",
         "share/packwright",
         {"/opt/pw/bin/missing.cau", "/opt/pw/share/packwright/missing.cau"}},
        {"/bin/packwright",
         "bin",
         "share/packwright",
         {"/bin/missing.cau", "/share/packwright/missing.cau"}},
        // Windows paths keep their separator; a folder's case does not matter.
        {"C:\\pw\\BIN\\packwright-cli.exe",
         "bin",
         "share/packwright",
         {"C:\\pw\\BIN\\missing.cau", "C:\\pw\\share\\packwright\\missing.cau"}},
        // Not in a bin folder (a build tree, the Windows folder): beside it only.
        {"/home/me/build/packwright", "bin", "share/packwright", {"/home/me/build/missing.cau"}},
        {"/opt/binx/packwright", "bin", "share/packwright", {"/opt/binx/missing.cau"}},
        {"C:\\pw\\packwright-cli.exe", ".", ".", {"C:\\pw\\missing.cau"}},
        {"packwright", "bin", "share/packwright", {"missing.cau"}},
        // An absolute data folder holds wherever the program is.
        {"/home/me/packwright",
         "bin",
         "/usr/share/packwright",
         {"/home/me/missing.cau", "/usr/share/packwright/missing.cau"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::placeholderCandidates(c.exe, c.binDir, c.dataDir), c.places) << c.exe;
}

}  // namespace
