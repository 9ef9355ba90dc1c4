// Resource and command ids shared by the program, its resource script and
// the tests that drive it.
#pragma once

#define PW_APP_ICON 100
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
#define PW_ARC_PLAY 1619
#define PW_ARC_PLAY_FROM_START 1620
#define PW_ARC_VERIFY 1621
#define PW_ARC_ADD_WITH_OPTIONS 1622
#define PW_ARC_CANCEL 1630

// The strip of long work: what runs, how far it is, and its Cancel button
// (which sends PW_ARC_CANCEL).
#define PW_ARCHIVE_JOB_LABEL 1510
#define PW_ARCHIVE_PROGRESS 1511

// Under the list: the waveform strip and the caption line being spoken.
#define PW_WAVE_CLASS "Packwright Wave"
#define PW_ARCHIVE_WAVE 1502
#define PW_ARCHIVE_SPOKEN 1503

// The dialog of attenuation and master volume.
#define PW_FLOATS_DIALOG 2000
#define PW_FLOATS_ATTENUATION 2001
#define PW_FLOATS_VOLUME 2002
#define PW_FLOATS_HELP 2003

// The Verify list.
#define PW_VERIFY_SUMMARY 2100
#define PW_VERIFY_LIST 2101

// The options of adding sounds.
#define PW_ADD_HELP 2200
#define PW_ADD_ADPCM 2201
#define PW_ADD_MONO 2202
#define PW_ADD_CAPTION 2203
#define PW_ADD_CAPTION_FILE 2204
#define PW_ADD_ATTENUATION 2205
#define PW_ADD_VOLUME 2206
#define PW_ADD_FILES 2207

// The captions of a sound.
#define PW_ARC_CAPTIONS 1623
#define PW_CAPTIONS_HELP 2300
#define PW_CAPTIONS_TEXT 2301
#define PW_CAPTIONS_STATUS 2302
#define PW_CAPTIONS_FIT 2303

// Names recovered from level files.
#define PW_ARC_RECOVER_NAMES 1624
