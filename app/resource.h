// Resource and control numbers of tidemark.exe. The control numbers of the
// main dialog are the ones job::Control names; the job addresses them.
#pragma once

// Icon, menu and dialogs.
#define IDD_MAIN 101
#define IDI_TIDEMARK 102
#define IDM_ABOUT 103
#define IDR_MAIN_MENU 104
#define IDD_ABOUT 105

// Menu commands.
#define IDM_EXIT 40002
#define IDM_HOME_PAGE 40023

// Strings.
#define IDS_HOME_PAGE 1

// Main dialog controls (the start/stop button is IDOK, 1).
#define IDC_GAME_FOLDER 1001
#define IDC_OUTPUT_FOLDER 1002
#define IDC_PROGRESS 1003
#define IDC_GAME_BROWSE 1004
#define IDC_OUTPUT_BROWSE 1005
#define IDC_FORMAT_LIST 1006
#define IDC_MODE_LIST 1007
#define IDC_PERCENT 1008
#define IDC_STATUS 1010

// About box controls.
#define IDC_VERSION 1000
#define IDC_MMX 1001
#define IDC_3DNOW 1002
#define IDC_SSE 1003
