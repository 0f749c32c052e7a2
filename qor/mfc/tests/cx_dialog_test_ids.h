#pragma once
// Resource IDs of the dialog base's test dialogs.
#define IDD_CX 300
#define IDD_CX_FIXED 310
#define IDD_CX_EMPTY 320
#define IDC_CX_FIRST 301
#define IDC_CX_SECOND 302
#define IDC_CX_MOVE 303
#define IDC_CX_SIZE 304
#define IDC_CX_SIZE_AND_MOVE 305
#define IDC_CX_CENTER 306
