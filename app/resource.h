#pragma once
// Resource identifiers of Kelvo.exe. The numbers are fixed: the profile key
// "Dialog:102" and the icon the shell shows depend on them.

#define IDD_KELVO_DIALOG 102
#define IDI_KELVO 128
#define IDB_BANNER 130

#define IDC_TOP_MOST 1000
#define IDC_APT_FILE 1002
#define IDC_PART_STL 1003
#define IDC_BROWSE_APT_FILE 1004
#define IDC_BROWSE_PART_STL 1005
#define IDC_TOOL_STL 1006
#define IDC_BROWSE_TOOL_STL 1007
#define IDC_HOLDER_STL 1008
#define IDC_BROWSE_HOLDER_STL 1009
// The icon picture; only the dialog's resize table refers to it.
#define IDC_KELVO_ICON 1010

// Message texts of the string table.
#define IDS_APT_FILE_NOT_GIVEN 200
#define IDS_CANNOT_OPEN_FILE 201
#define IDS_PATH_GENERATION_FAILED 202
#define IDS_OUT_OF_MEMORY 203
#define IDS_UNEXPECTED_ERROR 204

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
