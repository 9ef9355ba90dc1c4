// The main window's menu bar as data, and the shell's side of its commands:
// what it reads before a command procedure runs and the status text or
// message box it shows afterwards.
#pragma once

#include <windows.h>

#include <span>

#include "app_state.h"

namespace pw {

// The menu bar's menus, left to right.
inline constexpr const char* kMenuNames[] = {"File", "Convert", "Archive"};

struct MenuCommand {
    size_t menu;  // index into kMenuNames
    WORD id;
    const char* item;  // UTF-8
    void (*run)(HWND, AppState&);
};
std::span<const MenuCommand> menuCommands();

void onSelectDir(HWND window, AppState& state);    // PW_CMD_SELECT_DIR
void onDirToCaus(HWND window, AppState& state);    // PW_CMD_DIR_TO_CAUS
void onWavToCau(HWND window, AppState& state);     // PW_CMD_WAV_TO_CAU
void onOpenArchive(HWND window, AppState& state);  // PW_CMD_OPEN_ARCHIVE
void onNewArchive(HWND window, AppState& state);   // PW_CMD_NEW_ARCHIVE

}  // namespace pw
