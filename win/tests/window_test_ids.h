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
