#pragma once
// Resource identifiers of the About box (about.rc).

#define IDD_ABOUT 140

#define IDC_ABOUT_VERSION 1100
#define IDC_ABOUT_BUILT 1101
#define IDC_ABOUT_FOLDER_LABEL 1102
#define IDC_ABOUT_FOLDER 1103
