// The dialog's resizing: the creation size as minimum, anchored controls and the size grip.
#include "qor/mfc/cx_dialog.h"
#include "win/gdi.h"

namespace qor::mfc {
namespace {

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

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

void CxDialog::DrawSizeGrip() {
  HWND hWnd = GetSafeHwnd();
  RECT client{};
  ::GetClientRect(hWnd, &client);
  m_rcSizeGrip =
      ToRECT(GripArea(ToRect(client), ::GetSystemMetrics(SM_CXHSCROLL), ::GetSystemMetrics(SM_CYVSCROLL)));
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
  const Rect grip = GripArea(ToRect(window), ::GetSystemMetrics(SM_CXHSCROLL), ::GetSystemMetrics(SM_CYVSCROLL));
  return grip.Contains(screenPoint.x, screenPoint.y) ? HTBOTTOMRIGHT : hit;
}

}  // namespace qor::mfc
