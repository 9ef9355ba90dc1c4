/*
 * Drives the folder-to-archive command (500) in the running program through its file dialogs and
 * message boxes, then checks the files and the status text it leaves. The first build, in a folder
 * of three CAU files, is compared byte for byte with pw::buildTpaArchive run on the same folder.
 * The same folder is then reused for cancelling at each dialog and for a three-character archive
 * name, so these steps must run in order: each one depends on the folder state the one before
 * leaves. Separate sub-folders test a directory named like a CAU file and a folder with only two
 * CAU files.
 */
#include <algorithm>

#include "cases.h"
#include "check.h"
#include "fixtures.h"
#include "tpa_build.h"

namespace drv {

namespace {
// Texts of the information box the command shows on success and on cancel; runCommand is given
// them to match.
const char* const kDone = "File Done!";
const char* const kCancelled = "tpa build was canceled . . .";

// Joins the names with each followed by one space, so {"a","b"} gives "a b " and an empty list
// gives ""; the expected strings below end in that trailing space.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += n + " ";
    return s;
}

// Each file's bytes count up from the code of the name's first character, wrapping at 256: for
// "b.cau", byte 0 is 98 and byte 200 is 42. The name must not be empty, and names with different
// first letters get different contents.
void writeCaus(const std::string& dir, const std::vector<std::pair<std::string, size_t>>& files) {
    for (const auto& [name, size] : files) {
        Bytes b(size);
        for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i + name[0]);
        writeFile(dir + name, b);
    }
}

// Lines of a listing, sorted: the enumeration order is the file system's.
std::vector<std::string> sortedLines(const Bytes& text) {
    std::vector<std::string> lines;
    std::string s(text.begin(), text.end());
    // Splits on CR LF only. Text ending in CR LF yields no empty last line, while a tail without
    // one is kept with "<no CR LF>" added, so a missing terminator fails the comparison instead of
    // vanishing.
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(s.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
}  // namespace

void selectDirCases(const Env& env) {
    const std::string root = env.work + "tpa\\";
    const std::string abc = root + "abc\\";
    const std::string other = root + "other\\";
    const std::string marker = "status stays";
    freshDir(abc);
    freshDir(other);
    // x.caux and notes.txt sit in the folder too, but the listing check below expects only the
    // three .cau files to be packed.
    writeCaus(abc, {{"a.cau", 100}, {"b.cau", 200}, {"c.cau", 300}, {"x.caux", 50}});
    writeFile(abc + "notes.txt", textBytes("not a sound"));
    // A sounds.tpa in the other folder lets a later check show that it stays as it was while the
    // archive lands in the CAU folder.
    writeFile(other + "sounds.tpa", textBytes("chosen in the dialog, never written"));

    // Typed first so the unchanged-status checks can tell that the text box was not overwritten.
    typeText(env.app, marker);
    // The first dialog picks a CAU file to name its folder. The second names the archive, yet the
    // checks expect it written into the CAU folder under that name.
    runCommand(env.app, PW_CMD_SELECT_DIR,
               {chooseFile(abc + "a.cau"), chooseFile(other + "sounds.tpa"), infoBox(kDone)},
               "500 three CAU files, archive named in another folder");
    checkEq(windowText(textBox(env.app)), marker, "500 built: status text unchanged");
    Bytes archive = readFile(abc + "sounds.tpa");
    Bytes listing = readFile(abc + "sounds_SampleIDs.txt");
    // The length is pinned apart from the core comparison below, which would still pass if both
    // sides changed together.
    checkEq(archive.size(), 89084, "500 built: archive length");
    {
        // Builds the same folder with the core function under the base name "expect", so the
        // archive and the listing can be compared with the program's output.
        pw::BuildResult expected =
            pw::buildTpaArchive(abc, "expect.tpa", "expect", env.exeDir + "missing.cau");
        check(expected.outcome == pw::BuildOutcome::Built, "core builds the expected archive");
        check(archive == readFile(abc + "expect.tpa"),
              "500 built: archive differs from the core's");
        check(listing == readFile(abc + "expect_SampleIDs.txt"),
              "500 built: listing differs from the core's");
        // Both files must go before the folder listing check below, which expects only the
        // program's own outputs.
        DeleteFileA((abc + "expect.tpa").c_str());
        DeleteFileA((abc + "expect_SampleIDs.txt").c_str());
    }
    checkEq(joined(sortedLines(listing)), "INGAME SAMPLE: a INGAME SAMPLE: b INGAME SAMPLE: c ",
            "500 built: listing lines");
    checkEq(joined(namesIn(abc)),
            "a.cau b.cau c.cau notes.txt sounds.tpa sounds_SampleIDs.txt x.caux ",
            "500 built: files of the CAU folder");
    checkEq(joined(namesIn(other)), "sounds.tpa ", "500 built: the dialog's folder untouched");

    // Removed so the cancel steps can show that no archive is written.
    DeleteFileA((abc + "sounds.tpa").c_str());
    runCommand(env.app, PW_CMD_SELECT_DIR, {cancelFile(), infoBox(kCancelled)},
               "500 CAU dialog cancelled");
    checkEq(windowText(textBox(env.app)), "Directory load canceled . . .",
            "500 CAU dialog cancelled: status text");
    check(!exists(abc + "sounds.tpa"), "500 CAU dialog cancelled: the last archive not rebuilt");

    // Retyped because the cancelled run replaced the status text.
    typeText(env.app, marker);
    runCommand(env.app, PW_CMD_SELECT_DIR,
               {chooseFile(abc + "a.cau"), cancelFile(), infoBox(kCancelled)},
               "500 TPA dialog cancelled");
    checkEq(windowText(textBox(env.app)), marker, "500 TPA dialog cancelled: status unchanged");
    check(!exists(abc + "sounds.tpa"), "500 TPA dialog cancelled: no archive");

    // A name of three characters is its own base name.
    runCommand(env.app, PW_CMD_SELECT_DIR,
               {chooseFile(abc + "a.cau"), chooseFile(abc + "x.t"), infoBox(kDone)},
               "500 three-character archive name");
    // The folder's names are added to the message so that a wrongly named output shows up in the
    // failure.
    check(exists(abc + "x.t") && exists(abc + "x.t_SampleIDs.txt"),
          "500 three-character name: x.t and x.t_SampleIDs.txt: " + joined(namesIn(abc)));

    {
        std::string dir = root + "sub\\";
        freshDir(dir);
        writeCaus(dir, {{"a.cau", 40}, {"b.cau", 40}, {"c.cau", 40}});
        // A directory named sub.cau sits among the CAU files; the build must fail, name it in its
        // box, and leave neither archive nor listing behind.
        makeDir(dir + "sub.cau");
        std::vector<std::string> boxes =
            runCommand(env.app, PW_CMD_SELECT_DIR,
                       {chooseFile(dir + "a.cau"), chooseFile(dir + "packed.tpa"), failureBox("")},
                       "500 a folder among the CAU files");
        // runCommand returns the texts of the boxes it met; the last one is the failure box.
        check(!boxes.empty() && boxes.back().find("sub.cau") != std::string::npos,
              "500 failed build: the box names sub.cau");
        checkEq(joined(namesIn(dir)), "a.cau b.cau c.cau sub.cau ", "500 failed build: files");
    }
    {
        // With only two CAU files the command ends in the cancel box, leaves the status text alone
        // and leaves an existing two.tpa as it was.
        std::string dir = root + "two\\";
        freshDir(dir);
        writeCaus(dir, {{"a.cau", 10}, {"b.cau", 20}});
        writeFile(dir + "two.tpa", textBytes("an older archive"));
        typeText(env.app, marker);
        runCommand(env.app, PW_CMD_SELECT_DIR,
                   {chooseFile(dir + "a.cau"), chooseFile(dir + "two.tpa"), infoBox(kCancelled)},
                   "500 two CAU files");
        checkEq(windowText(textBox(env.app)), marker, "500 two CAU files: status unchanged");
        checkEq(joined(namesIn(dir)), "a.cau b.cau two.tpa ", "500 two CAU files: files");
        check(readFile(dir + "two.tpa") == textBytes("an older archive"),
              "500 two CAU files: the older archive unchanged");
    }
}

}  // namespace drv
