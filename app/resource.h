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
// Shown while a conversion takes a while.
#define IDC_PROGRESS 1011
// The banner picture, drawn again for each monitor's DPI.
#define IDC_BANNER 1012

// Message texts of the string table.
#define IDS_APT_FILE_NOT_GIVEN 200
#define IDS_OUT_OF_MEMORY 203
#define IDS_UNEXPECTED_ERROR 204
// The question before motion would change: its first line, "...and %u more"
// after the findings shown, and what each button does.
#define IDS_MOTION_FINDINGS 210
#define IDS_MOTION_CHOICES 211
#define IDS_MORE_FINDINGS 212
// A model that could not be staged (the path file was written).
#define IDS_STAGING_FAILED 213
// After the extended reading: what it could not follow and the tools it met
// ("%1" and "%2" stand for the list of tools and the tool converted).
#define IDS_EXTENDED_NOTES 214
// The question before a path file without motion is written: what was
// found, then what each button does.
#define IDS_NO_MOTION 220
#define IDS_NO_MOTION_CHOICES 221
// After a model that could not be staged: what is at its name now ("%1"),
// then that the path file ("%1") was written all the same.
#define IDS_TARGET_WITHDRAWN 240
#define IDS_TARGET_AS_IT_WAS 241
#define IDS_TARGET_ABSENT 242
#define IDS_PATH_FILE_WRITTEN 243
// A model that is the path file this very conversion writes.
#define IDS_MODEL_IS_PATH_FILE 244

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
