// Resource and command ids shared by the program, its resource script and
// the tests that drive it.
#pragma once

#define PW_HELP_BITMAP 900

// The menu commands, as WM_COMMAND carries them.
#define PW_CMD_SELECT_DIR 500
#define PW_CMD_DIR_TO_CAUS 700
#define PW_CMD_WAV_TO_CAU 1100
#define PW_CMD_OPEN_ARCHIVE 1300
#define PW_CMD_NEW_ARCHIVE 1310

// The archive window: its class, its controls and its commands.
#define PW_ARCHIVE_CLASS "Packwright Archive"
#define PW_ARCHIVE_LIST 1500
#define PW_ARCHIVE_STATUS 1501
#define PW_ARC_OPEN 1600
#define PW_ARC_NEW 1601
#define PW_ARC_RELOAD 1602
#define PW_ARC_CLOSE 1603
#define PW_ARC_UNDO 1610
#define PW_ARC_REMOVE 1611
#define PW_ARC_RENAME 1612
#define PW_ARC_SET_FLOATS 1613
#define PW_ARC_SELECT_ALL 1614
#define PW_ARC_ADD 1615
#define PW_ARC_REPLACE 1616
#define PW_ARC_ABOUT 1617
#define PW_ARC_EXTRACT 1618

// The dialog of attenuation and master volume.
#define PW_FLOATS_DIALOG 2000
#define PW_FLOATS_ATTENUATION 2001
#define PW_FLOATS_VOLUME 2002
#define PW_FLOATS_HELP 2003
