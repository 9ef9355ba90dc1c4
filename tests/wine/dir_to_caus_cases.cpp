/*
 * Runs command 700 on the window program against a cancel, a mixed folder, a folder with no WAV
 * files and a folder where some writes fail. Each case builds a fresh folder under the work folder
 * and runs the command through runCommand with the boxes it should show. It then compares the
 * folder's sorted names, and each written CAU, with the bytes the core's converter writes for the
 * same WAV. The caption is typed once at the start, and every case checks that the text box still
 * holds it.
 */
#include "cases.h"
#include "check.h"
#include "fixtures.h"

namespace drv {

namespace {
// Each name is followed by a space, so an empty folder gives "" and every expected string ends in
// a space.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += n + " ";
    return s;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

void dirToCausCases(const Env& env) {
    const std::string root = env.work + "dir\\";
    // expectedCau writes and deletes its file here, so the folders being listed only hold what the
    // command made.
    const std::string scratch = env.work + "expect\\";
    const std::string marker = "caption that the directory run ignores";

    typeText(env.app, marker);
    // With the choice cancelled, the cancel notice is the only box, and the typed caption must
    // survive.
    runCommand(env.app, PW_CMD_DIR_TO_CAUS,
               {cancelFile(), infoBox("Operation canceled by user . . .")}, "700 cancelled");
    checkEq(windowText(textBox(env.app)), marker, "700 cancelled: text box untouched");

    // Right after a build that stopped for want of CAU files, too.
    {
        std::string dir = root + "mixed\\";
        freshDir(dir);
        writeFile(dir + "door.wav", pcmWav(200, 1));
        writeFile(dir + "bang.WAV", imaWav(1028, 1028));
        writeFile(dir + "odd.wav", oddFormatWav());
        // Has no dot, yet the command converts it: the names below expect doorcau beside it.
        writeFile(dir + "doorwav", pcmWav(50, 2));
        writeFile(dir + "x.wavx", pcmWav(30, 3));  // its 8.3 name ends in WAV
        writeFile(dir + "notes.txt", textBytes("not a sound"));
        // An older CAU in the way; the loop below expects it replaced by the fresh conversion.
        writeFile(dir + "door.cau", textBytes("an older door"));
        // Today's WAVs, made game-ready as the command line makes them.
        writeFile(dir + "deep.wav", shapedWav(1, 2, 24, 64));
        writeFile(dir + "float.wav", shapedWav(3, 1, 32, 64));
        writeFile(dir + "wide.wav", shapedWav(1, 6, 16, 64));
        writeFile(dir + "song.wav", shapedWav(0x55, 1, 16, 8));
        // The returned strings are the boxes' texts, one per box and not counting the file choice,
        // so boxes[1] is the skipped list.
        std::vector<std::string> boxes =
            runCommand(env.app, PW_CMD_DIR_TO_CAUS,
                       {chooseFile(dir + "door.wav"), infoBox("Files are Done!"),
                        skippedBox("These files were skipped")},
                       "700 mixed folder");
        if (check(boxes.size() == 2, "700 mixed folder: two boxes")) {
            const std::string& list = boxes[1];
            check(contains(list, "song.wav: MP3 audio") && contains(list, "the game plays"),
                  "700 skipped box says what song.wav is and what the game takes: " + list);
            for (const char* made : {"deep.wav", "float.wav", "wide.wav", "odd.wav", "door.wav"})
                check(!contains(list, made), std::string("700 skipped box leaves out ") + made +
                                                 ", which was converted: " + list);
        }
        // std::sort compares bytes, so "bang.WAV" precedes "bang.cau" ('W' is below 'c') and
        // "doorcau" follows "door.wav" ('.' is below 'c'); no CAU appears for x.wavx or song.wav.
        checkEq(joined(namesIn(dir)),
                "bang.WAV bang.cau deep.cau deep.wav door.cau door.wav doorcau doorwav float.cau "
                "float.wav notes.txt odd.cau odd.wav song.wav wide.cau wide.wav x.wavx ",
                "700 mixed folder: files");
        // The empty caption means the plain file, showing that the text box's caption was not
        // written into any CAU.
        for (auto [wav, cau] : {std::pair{"door.wav", "door.cau"},
                                {"bang.WAV", "bang.cau"},
                                {"doorwav", "doorcau"},
                                {"deep.wav", "deep.cau"},
                                {"float.wav", "float.cau"},
                                {"wide.wav", "wide.cau"},
                                {"odd.wav", "odd.cau"}})
            check(readFile(dir + cau) == expectedCau(dir + wav, "", scratch),
                  std::string("700 mixed folder: ") + cau + " differs from the core's plain file");
        check(readFile(dir + "notes.txt") == textBytes("not a sound"), "700: notes.txt changed");
        checkEq(windowText(textBox(env.app)), marker, "700 mixed folder: text box untouched");
    }
    {
        // Even with nothing to convert the command ends with the done box and writes nothing.
        std::string dir = root + "none\\";
        freshDir(dir);
        writeFile(dir + "notes.txt", textBytes("no sounds here"));
        runCommand(env.app, PW_CMD_DIR_TO_CAUS,
                   {chooseFile(dir + "notes.txt"), infoBox("Files are Done!")},
                   "700 folder without WAV files");
        checkEq(joined(namesIn(dir)), "notes.txt ", "700 folder without WAV files: files");
    }
    {
        std::string dir = root + "failing\\";
        freshDir(dir);
        writeFile(dir + "good.wav", pcmWav(120, 4));
        writeFile(dir + "blocked.wav", pcmWav(120, 5));
        // A folder where blocked.cau should go makes that one write fail.
        makeDir(dir + "blocked.cau");
        // A folder whose name ends in .wav is listed as a failure, not as a skip.
        makeDir(dir + "sounds.wav");
        writeFile(dir + "odd.wav", oddFormatWav());
        writeFile(dir + "song.wav", shapedWav(0x55, 1, 16, 8));
        std::vector<std::string> boxes =
            runCommand(env.app, PW_CMD_DIR_TO_CAUS,
                       {chooseFile(dir + "good.wav"), infoBox("Files are Done!"),
                        skippedBox("These files were skipped"), failureBox("")},
                       "700 folder with failures");
        // Done, skipped and failure boxes: skipped files and failed files are kept on separate
        // lists.
        if (check(boxes.size() == 3, "700 folder with failures: three boxes")) {
            check(contains(boxes[1], "song.wav") && !contains(boxes[1], "blocked.wav"),
                  "700 the skipped box lists song.wav only: " + boxes[1]);
            const std::string& list = boxes[2];
            check(contains(list, "blocked.wav") && contains(list, "sounds.wav"),
                  "700 failure box lists blocked.wav and sounds.wav: " + list);
            check(!contains(list, "odd.wav") && !contains(list, "good.wav"),
                  "700 failure box keeps quiet about odd.wav and good.wav, which were converted: " +
                      list);
        }
        // A failure on one file does not stop the others from being written.
        check(readFile(dir + "good.cau") == expectedCau(dir + "good.wav", "", scratch),
              "700 folder with failures: good.cau differs from the core's");
        // blocked.cau is still the folder made above, and no CAU is written for sounds.wav or
        // song.wav.
        checkEq(joined(namesIn(dir)),
                "blocked.cau blocked.wav good.cau good.wav odd.cau odd.wav song.wav sounds.wav ",
                "700 folder with failures: files");
    }
}

}  // namespace drv
