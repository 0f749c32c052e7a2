// The dialog's state in the profile: its window placement and named values.
#include <algorithm>
#include <charconv>

#include "qor/mfc/cx_dialog.h"
#include "qor/mfc/placement_text.h"
#include "qor/win/application.h"

namespace qor::mfc {
namespace {

constexpr std::wstring_view kPlacementSection = L"WindowPlacement";
constexpr std::wstring_view kDataSection = L"DialogData";

// The DPI the stored placement was taken at, next to it: a rectangle
// saved on a monitor at 150 % is half as large again as the same window at 100 %.
std::wstring DpiEntry(const std::wstring& profileKey) { return profileKey + L":Dpi"; }

std::wstring DataEntry(const std::wstring& profileKey, std::wstring_view name) {
  return profileKey + L":" + std::wstring(name);
}

// "%f" without the locale: a decimal comma would not read back elsewhere.
std::wstring FixedSixDecimals(double value) {
  char text[400];  // room for the largest double in fixed notation
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
  return std::wstring(text, end);
}

// Centres the window over its owner when that is visible, else in the work
// area of its monitor, keeping it inside that work area.
void CenterWindow(HWND hWnd) {
  RECT window{};
  ::GetWindowRect(hWnd, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  RECT center = area;
  HWND owner = ::GetWindow(hWnd, GW_OWNER);
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &center);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  int left = (center.left + center.right - width) / 2;
  int top = (center.top + center.bottom - height) / 2;
  if (left + width > area.right) left = area.right - width;
  if (top + height > area.bottom) top = area.bottom - height;
  if (left < area.left) left = area.left;
  if (top < area.top) top = area.top;
  ::SetWindowPos(hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool ReadPlacementProfile(std::wstring_view key, WINDOWPLACEMENT& wp) {
  wp.length = sizeof(WINDOWPLACEMENT);
  win::Application* app = win::Application::Current();
  if (!app) return false;
  const std::wstring text = app->GetProfileString(kPlacementSection, key);
  if (text.empty()) return false;
  std::optional<Placement> placement = ParsePlacement(text);
  if (!placement) return false;
  KeepOnScreen(placement->normal, ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  wp.flags = placement->flags;
  wp.showCmd = placement->showCmd;
  wp.ptMinPosition = {placement->minX, placement->minY};
  wp.ptMaxPosition = {placement->maxX, placement->maxY};
  const Rect& r = placement->normal;
  wp.rcNormalPosition = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool WritePlacementProfile(std::wstring_view key, const WINDOWPLACEMENT& wp) {
  win::Application* app = win::Application::Current();
  if (!app) return false;
  Placement placement;
  placement.flags = wp.flags;
  placement.showCmd = wp.showCmd;
  placement.minX = wp.ptMinPosition.x;
  placement.minY = wp.ptMinPosition.y;
  placement.maxX = wp.ptMaxPosition.x;
  placement.maxY = wp.ptMaxPosition.y;
  const RECT& r = wp.rcNormalPosition;
  placement.normal = {r.left, r.top, r.right, r.bottom};
  return app->WriteProfileString(kPlacementSection, key, FormatPlacement(placement));
}

bool CxDialog::RestorePlacement() {
  HWND hWnd = GetSafeHwnd();
  CenterWindow(hWnd);
  RECT window{};
  ::GetWindowRect(hWnd, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  if (m_sizeInitial.cx == 0) m_sizeInitial.cx = width;
  if (m_sizeInitial.cy == 0) m_sizeInitial.cy = height;

  WINDOWPLACEMENT wp{};
  const bool stored = ReadPlacementProfile(m_strProfileKey, wp);
  RECT& normal = wp.rcNormalPosition;
  if (stored) {
    if (wp.showCmd == SW_SHOWMINIMIZED) wp.showCmd = SW_SHOWNORMAL;
    if (!(::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_THICKFRAME)) {
      // A dialog that cannot be resized keeps its template's size.
      normal.right = normal.left + width;
      normal.bottom = normal.top + height;
    } else {
      // Saved at another DPI: the same size on screen, from the same corner.
      // A placement saved before the DPI was stored is taken as this DPI's.
      win::Application* app = win::Application::Current();
      const int storedDpi = app ? app->GetProfileInt(kPlacementSection, DpiEntry(m_strProfileKey), 0) : 0;
      if (storedDpi > 0 && m_nDpi != 0 && static_cast<UINT>(storedDpi) != m_nDpi) {
        const auto scale = [&](LONG value) -> LONG { return ::MulDiv(value, static_cast<int>(m_nDpi), storedDpi); };
        normal.right = normal.left + std::max(scale(normal.right - normal.left), m_sizeMinTrack.cx);
        normal.bottom = normal.top + std::max(scale(normal.bottom - normal.top), m_sizeMinTrack.cy);
      }
    }
  } else {
    wp.showCmd = SW_SHOWNORMAL;
    normal = window;
    if (m_ptInitial.x != -1 && m_ptInitial.y != -1)
      normal = {m_ptInitial.x, m_ptInitial.y, m_ptInitial.x + width, m_ptInitial.y + height};
    if (m_sizeInitial.cx != -1 && m_sizeInitial.cy != -1) {
      if (m_sizeInitial.cx != 0) normal.right = normal.left + m_sizeInitial.cx;
      if (m_sizeInitial.cy != 0) normal.bottom = normal.top + m_sizeInitial.cy;
    }
  }
  ::SetWindowPlacement(hWnd, &wp);
  return !stored;
}

void CxDialog::SavePlacement() const {
  HWND hWnd = GetSafeHwnd();
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!hWnd || !::GetWindowPlacement(hWnd, &wp)) return;  // the stored one stays
  if (::IsZoomed(hWnd)) wp.flags |= WPF_RESTORETOMAXIMIZED;
  WritePlacementProfile(m_strProfileKey, wp);
  if (win::Application* app = win::Application::Current(); app && m_nDpi != 0)
    app->WriteProfileInt(kPlacementSection, DpiEntry(m_strProfileKey), static_cast<int>(m_nDpi));
}

void CxDialog::WriteNamedValues() const {
  for (const auto& [name, value] : m_intValues) WriteDialogData(name, *value);
  for (const auto& [name, value] : m_realValues) WriteDialogData(name, *value);
  for (const auto& [name, value] : m_textValues) WriteDialogData(name, std::wstring_view(*value));
}

bool CxDialog::WriteDialogData(std::wstring_view name, int value) const {
  win::Application* app = win::Application::Current();
  return app && app->WriteProfileInt(kDataSection, DataEntry(m_strProfileKey, name), value);
}

bool CxDialog::WriteDialogData(std::wstring_view name, double value) const {
  return WriteDialogData(name, std::wstring_view(FixedSixDecimals(value)));
}

bool CxDialog::WriteDialogData(std::wstring_view name, std::wstring_view value) const {
  win::Application* app = win::Application::Current();
  return app && app->WriteProfileString(kDataSection, DataEntry(m_strProfileKey, name), value);
}

}  // namespace qor::mfc
