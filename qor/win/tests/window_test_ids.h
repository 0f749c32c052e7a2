#pragma once
// Resource IDs of the window layer's test dialog.
#define IDD_TEST 200
#define IDD_TEST_PLAIN 201
#define IDC_FIRST 101
#define IDC_SECOND 102
#define IDC_THROW 103
#define IDC_COUNT 104
#define IDC_UNHANDLED 105
#define IDC_LABEL 106

// Strings in two languages: two in the first block of 16, one in the next,
// one in English only, in a block of its own.
#define IDS_FIRST 320
#define IDS_SIXTH 325
#define IDS_NEXT_BLOCK 336
#define IDS_ENGLISH_ONLY 352
