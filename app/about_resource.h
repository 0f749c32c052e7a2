#pragma once
// Resource identifiers of the About box (about.rc).

#define IDD_ABOUT 140

#define IDC_ABOUT_VERSION 1100
#define IDC_ABOUT_BUILT 1101
#define IDC_ABOUT_FOLDER_LABEL 1102
#define IDC_ABOUT_FOLDER 1103

// Its texts, in the string table of each language (about.rc): the context
// menu's item, the caption, the words before the version and the build date,
// the import folder's label.
#define IDS_ABOUT_MENU_ITEM 320
#define IDS_ABOUT_CAPTION 321
#define IDS_ABOUT_VERSION 322
#define IDS_ABOUT_BUILT 323
#define IDS_ABOUT_FOLDER 324
