#pragma once
// The calculating-edit test dialog and its controls.
#define IDD_EDIT_TEST 200
#define IDC_PLAIN 1001
#define IDC_READONLY 1002
#define IDC_CALC 1003
#define IDC_CALC_WHOLE 1004
#define IDC_UPPER 1005
#define IDC_UPPER_LOWER 1006
#define IDC_LOWER 1007
#define IDC_PLACEHOLDER 1008
