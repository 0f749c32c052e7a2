#pragma once
// Dots per inch of the monitor a window is on. The manifest makes the
// process follow each monitor's DPI (per monitor, version 2): windows are
// laid out in physical pixels and learn of a change by WM_DPICHANGED. The
// calls for this came with Windows 10 and are looked up at run time; before
// them every window has the system's DPI, which is what these give there.

#include <windows.h>

namespace win {

inline constexpr UINT kDefaultDpi = 96;  // 100 %

// The DPI a window is laid out for.
UINT DpiOf(HWND hWnd);
// A length in pixels at 96 DPI, at dpi.
inline int ScaleForDpi(int value, UINT dpi) { return ::MulDiv(value, static_cast<int>(dpi), kDefaultDpi); }
// A system metric (SM_*) at dpi.
int SystemMetricForDpi(int index, UINT dpi);
// From now on the dialog alone answers a DPI change: the dialog manager
// neither resizes it nor moves its controls nor changes their font.
void TakeOverDpiScaling(HWND dialog);

}  // namespace win
