// The dialog's resizing: the creation size as minimum, anchored controls and the size grip.
#include "qor/mfc/cx_dialog.h"
#include "qor/win/dpi.h"
#include "qor/win/gdi.h"

namespace qor::mfc {
namespace {

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The size grip is as large as a scroll bar at the window's DPI.
Rect GripAreaAt(const Rect& area, UINT dpi) {
  return GripArea(area, dpi ? win::SystemMetricForDpi(SM_CXHSCROLL, dpi) : ::GetSystemMetrics(SM_CXHSCROLL),
                  dpi ? win::SystemMetricForDpi(SM_CYVSCROLL, dpi) : ::GetSystemMetrics(SM_CYVSCROLL));
}

}  // namespace

int CxDialog::OnCreate(const CREATESTRUCTW& cs) {
  if (Default() == -1) return -1;
  m_sizeMinTrack = {cs.cx, cs.cy};  // the template's size, before any placement
  return 0;
}

void CxDialog::OnGetMinMaxInfo(MINMAXINFO& info) {
  if (m_sizeMinTrack.cx != 0)
    info.ptMinTrackSize = {m_sizeMinTrack.cx, m_sizeMinTrack.cy};
  else
    Default();
}

void CxDialog::OnSize(UINT type, int cx, int cy) {
  Default();
  if (type == SIZE_MINIMIZED) return;  // the restore brings the size from before back
  const bool moved = m_sizeClient.cx != 0 && (cx != m_sizeClient.cx || cy != m_sizeClient.cy);
  if (moved) MoveAnchoredControls(cx - m_sizeClient.cx, cy - m_sizeClient.cy);
  m_sizeClient = {cx, cy};
  HWND hWnd = GetSafeHwnd();
  // What the moved controls uncovered is drawn afresh (Wine leaves it as it was).
  if (moved) ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (m_hBackground) ::InvalidateRect(hWnd, nullptr, TRUE);
  if (m_bSizeGrip) ::InvalidateRect(hWnd, &m_rcSizeGrip, TRUE);
}

void CxDialog::MoveAnchoredControls(int dx, int dy) {
  HWND hWnd = GetSafeHwnd();
  RECT client{};
  ::GetClientRect(hWnd, &client);
  auto move = [&](UINT id, unsigned anchors) {
    HWND control = GetDlgItem(static_cast<int>(id));
    if (!control) return;
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&r), 2);
    const Rect moved = AnchorRect(ToRect(r), anchors, dx, dy, ToRect(client));
    ::MoveWindow(control, moved.left, moved.top, moved.Width(), moved.Height(), TRUE);
  };
  for (const auto& [id, anchors] : m_anchors) move(id, anchors);
  for (const auto& [id, anchors] : m_tableAnchors) {
    if (!m_anchors.contains(id)) move(id, anchors);
  }
}

void CxDialog::OnDpiChanged(UINT dpi, const RECT& suggested) {
  HWND hWnd = GetSafeHwnd();
  const UINT from = m_nDpi;
  if (dpi != 0 && from != 0 && dpi != from) {
    m_nDpi = dpi;
    ScaleControls(from, dpi);
    // The layout now stands as the dialog made for this DPI would at the
    // scaled size; the move to the suggested rectangle goes through the
    // anchors like any resize, since the frame does not scale exactly.
    const auto scale = [&](LONG value) -> LONG { return ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(from)); };
    m_sizeClient = {scale(m_sizeClient.cx), scale(m_sizeClient.cy)};
    m_sizeMinTrack = {scale(m_sizeMinTrack.cx), scale(m_sizeMinTrack.cy)};
  }
  ::SetWindowPos(hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CxDialog::ScaleControls(UINT from, UINT to) {
  HWND hWnd = GetSafeHwnd();
  // The template's font made again for the new DPI; a control with a font of
  // its own keeps it.
  const auto templateFont = reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0));
  qor::os::UniqueHfont font;
  LOGFONTW logFont{};
  if (templateFont && ::GetObjectW(templateFont, sizeof logFont, &logFont) == sizeof logFont) {
    logFont.lfHeight = ::MulDiv(logFont.lfHeight, static_cast<int>(to), static_cast<int>(m_nFontDpi));
    logFont.lfWidth = ::MulDiv(logFont.lfWidth, static_cast<int>(to), static_cast<int>(m_nFontDpi));
    font.reset(::CreateFontIndirectW(&logFont));
  }
  const auto scale = [&](LONG value) -> LONG { return ::MulDiv(value, static_cast<int>(to), static_cast<int>(from)); };
  for (HWND child = ::GetWindow(hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&r), 2);
    const RECT scaled{scale(r.left), scale(r.top), scale(r.right), scale(r.bottom)};
    ::SetWindowPos(child, nullptr, scaled.left, scaled.top, scaled.right - scaled.left, scaled.bottom - scaled.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    const auto current = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
    if (font && (current == templateFont || (m_hDpiFont && current == m_hDpiFont.get())))
      ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  if (font) m_hDpiFont = std::move(font);  // the earlier one is no control's any more
}

void CxDialog::DrawSizeGrip() {
  HWND hWnd = GetSafeHwnd();
  RECT client{};
  ::GetClientRect(hWnd, &client);
  m_rcSizeGrip = ToRECT(GripAreaAt(ToRect(client), m_nDpi));
  const COLORREF light = ::GetSysColor(COLOR_3DLIGHT);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  win::ClientDC dc(hWnd);
  for (const GripDot& dot : GripDots(ToRect(client))) {
    win::FillSolidRect(dc.get(), ToRECT(dot.light), light);
    win::FillSolidRect(dc.get(), ToRECT(dot.shadow), shadow);
  }
}

LRESULT CxDialog::OnNcHitTest(POINT screenPoint) {
  const LRESULT hit = Default();
  if (hit != HTCLIENT || !m_bSizeGrip) return hit;
  // The window's corner, frame included; only where the system says client.
  RECT window{};
  ::GetWindowRect(GetSafeHwnd(), &window);
  const Rect grip = GripAreaAt(ToRect(window), m_nDpi);
  return grip.Contains(screenPoint.x, screenPoint.y) ? HTBOTTOMRIGHT : hit;
}

}  // namespace qor::mfc
