// Resource and command ids shared by the program, its resource script and
// the tests that drive it.
#pragma once

#define PW_HELP_BITMAP 900

// The menu commands, as WM_COMMAND carries them.
#define PW_CMD_SELECT_DIR 500
#define PW_CMD_DIR_TO_CAUS 700
#define PW_CMD_WAV_TO_CAU 1100
