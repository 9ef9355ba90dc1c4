// Drives packwright.exe under Wine through every outcome of its three commands
// and checks what it shows and what it writes. Exit code 0 when all checks pass.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "cases.h"
#include "check.h"
#include "fixtures.h"
#include "paths.h"
#include "platform.h"

// With "release" it checks a program unpacked from its zip: the version
// record and the commands that write files, with missing.cau from the zip.
// The build tree's run covers the rest.
int main(int argc, char** argv) {
    using namespace drv;
    const bool release = argc > 1 && std::strcmp(argv[1], "release") == 0;
    Env env;
    env.exeDir = pw::dirOf(pw::executablePath());
    env.work = env.exeDir + "wine-work\\";
    freshDir(env.work);

    auto started = std::chrono::steady_clock::now();
    if (!check(startApp(env.exeDir + "packwright.exe", env.app), "packwright.exe window appears"))
        return 1;
    std::printf("window up after %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    section("window");
    if (!release) windowCases(env);
    resourceCases(env);
    if (!release) {
        saveScreenshot(env, env.exeDir + "screenshot.bmp");
        section("one command at a time");
        reentryCases(env);
    }
    section("*wav_to_cau");
    wavToCauCases(env);
    section("SELECT_DIR");
    selectDirCases(env);
    if (!release) {
        section("*Dir_to_Caus");
        dirToCausCases(env);
    }

    if (!release) {
        section("archive window");
        archiveCases(env);
        section("Archive menu");
        archiveMenuCases(env);
        section("game layout");
        gameArchiveCases(env);
        section("long work");
        jobCases(env);
        section("started with arguments");
        startArgumentCases(env);
        section("caption editor");
        captionEditCases(env);
        section("recover names");
        recoverNamesCases(env);
        section("Verify: go to the entry");
        verifyGoToCases(env);
    }

    section("close");
    checkEq(closeApp(env.app), 0, "exit code after WM_CLOSE");
    std::printf("%d checks passed, %d failed\n", tally().passed, tally().failed);
    return tally().failed ? 1 : 0;
}
