// The groups of cases the driver runs against one running program.
#pragma once

#include <string>

#include "remote.h"
#include "resource_ids.h"

namespace drv {

struct Env {
    App app;
    std::string exeDir;  // where packwright.exe and missing.cau are, ending in '\'
    std::string work;    // the driver's scratch folder, ending in '\'
};

void windowCases(const Env& env);    // class, title, place, menus, controls
void resourceCases(const Env& env);  // help picture and version record in the exe
void saveScreenshot(const Env& env, const std::string& bmpPath);
void reentryCases(const Env& env);        // one command at a time
void wavToCauCases(const Env& env);       // command 1100
void selectDirCases(const Env& env);      // command 500
void dirToCausCases(const Env& env);      // command 700
void archiveCases(const Env& env);        // packwright.exe ARCHIVE and its window
void startArgumentCases(const Env& env);  // what else it is started with
void archiveMenuCases(const Env& env);    // Archive > Open archive, New archive
void gameArchiveCases(const Env& env);    // an archive in the game's own layout
void jobCases(const Env& env);            // long work: progress and Cancel
// Writes Effects.tpa in the game's layout, with its listing, into a fresh
// `dir`; returns its path.
std::string writeGameArchive(const std::string& dir);
void captionEditCases(const Env& env);    // the archive window's caption editor
void recoverNamesCases(const Env& env);   // names recovered from level files
void verifyGoToCases(const Env& env);     // Verify's double-click on a line

}  // namespace drv
