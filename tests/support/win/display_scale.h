#pragma once
// Tests of how windows follow the display's scale (DPI). Wine reads the
// scale from the registry when a program starts, so a test sets it before
// starting the program it looks at; and reads rectangles in the screen's own
// pixels, as a per-monitor aware program lays them out.

#include <windows.h>

namespace win::testing {

// The display's scale for programs started while the object lives
// (HKCU\Control Panel\Desktop\LogPixels: 144 is 150 %); removed afterwards.
class DisplayScale {
 public:
  explicit DisplayScale(DWORD dpi) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
  }
  ~DisplayScale() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels"); }
  DisplayScale(const DisplayScale&) = delete;
  DisplayScale& operator=(const DisplayScale&) = delete;

 private:
  static constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";
};

// This thread reads rectangles in physical pixels, whatever DPI a window is
// laid out for (per-monitor aware), while the object lives. Nothing changes
// on systems without per-thread awareness (before Windows 10 1607).
class PhysicalCoordinates {
 public:
  PhysicalCoordinates() {
    m_set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    if (m_set) m_previous = m_set(reinterpret_cast<HANDLE>(-3));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
  }
  ~PhysicalCoordinates() {
    if (m_set && m_previous) m_set(m_previous);
  }
  PhysicalCoordinates(const PhysicalCoordinates&) = delete;
  PhysicalCoordinates& operator=(const PhysicalCoordinates&) = delete;

 private:
  using SetContext = HANDLE(WINAPI*)(HANDLE);
  SetContext m_set = nullptr;
  HANDLE m_previous = nullptr;
};

}  // namespace win::testing
