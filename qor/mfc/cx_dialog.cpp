#include "qor/mfc/cx_dialog.h"

#include <windowsx.h>

#include <vector>

#include "qor/mfc/cx_edit.h"
#include "qor/win/application.h"
#include "qor/win/cmd_ui.h"
#include "qor/win/dpi.h"
#include "qor/win/gdi.h"

namespace qor::mfc {
namespace {

constexpr UINT kFirstSystemCommand = 0xF000;

bool HasClassName(HWND hWnd, std::wstring_view name) {
  wchar_t buffer[128];
  const int length = hWnd ? ::GetClassNameW(hWnd, buffer, 128) : 0;
  return std::wstring_view(buffer, static_cast<size_t>(length > 0 ? length : 0)) == name;
}

HWND MainWindowHandle() {
  win::Application* app = win::Application::Current();
  win::Window* main = app ? app->MainWindow() : nullptr;
  return main ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

bool CxDialog::s_bAutoCalcEdits = false;
std::unique_ptr<CalcEdit> (*CxDialog::s_pfnNewCalcEdit)() = NewCxEdit;

CxDialog::CxDialog(UINT nIDTemplate, HWND parent)
    : win::Dialog(nIDTemplate, parent), m_strProfileKey(L"Dialog:" + std::to_wstring(nIDTemplate)) {}

CxDialog::~CxDialog() { DeleteCalcEdits(); }

bool CxDialog::Create(UINT nIDTemplate, HWND parent) {
  m_strProfileKey = L"Dialog:" + std::to_wstring(nIDTemplate);
  return win::Dialog::Create(nIDTemplate, parent);
}

bool CxDialog::Create(std::wstring_view templateName, HWND parent) {
  m_strProfileKey = L"Dialog:" + std::wstring(templateName);
  return win::Dialog::Create(templateName, parent);
}

bool CxDialog::OnInitDialog() {
  win::Dialog::OnInitDialog();
  HWND hWnd = GetSafeHwnd();
  // The dialog manager made the template's font and places for this DPI;
  // later changes are ours to follow (OnDpiChanged).
  m_nDpi = m_nFontDpi = win::DpiOf(hWnd);
  m_hDpiFont.reset();
  win::TakeOverDpiScaling(hWnd);
  m_tableAnchors = AnchorsFromLayoutTable(TemplateResource(L"DLGLAYOUT")).value_or(std::map<unsigned, unsigned>{});
  if (m_bSavePlacement) RestorePlacement();
  UpdateDialogControls(*this, false);

  // The main window's big icon serves as both of ours.
  if (HWND main = MainWindowHandle()) {
    if (LRESULT icon = ::SendMessageW(main, WM_GETICON, ICON_BIG, 0))
      ::SendMessageW(hWnd, WM_SETICON, ICON_BIG, icon);
    if (LRESULT icon = ::SendMessageW(main, WM_GETICON, ICON_BIG, 0))
      ::SendMessageW(hWnd, WM_SETICON, ICON_SMALL, icon);
  }

  m_toolTip.Create(hWnd, 0);
  m_toolTip.SetMaxTipWidth(TOOLTIP_MAX_WIDTH);
  m_toolTip.Activate(true);

  DeleteCalcEdits();  // those of an earlier window of this object
  if (s_bAutoCalcEdits) SubclassCalcEdits();

  ::SetTimer(hWnd, IDT_POST_INIT, POST_INIT_DELAY_MS, nullptr);
  return true;
}

void CxDialog::OnOK() {
  if (m_bModeless)
    DestroyWindow();
  else
    win::Dialog::OnOK();
}

void CxDialog::OnCancel() {
  if (m_bModeless)
    DestroyWindow();
  else
    win::Dialog::OnCancel();
}

bool CxDialog::DestroyWindow() {
  WriteNamedValues();
  if (m_bSavePlacement) SavePlacement();
  m_sizeClient = {0, 0};
  m_sizeMinTrack = {0, 0};
  return win::Dialog::DestroyWindow();
}

void CxDialog::PostNcDestroy() {
  win::Dialog::PostNcDestroy();
  if (m_bAutoDelete) delete this;
}

bool CxDialog::PreTranslateMessage(MSG& msg) {
  // Controls follow their update handlers without an idle pass.
  UpdateDialogControls(*this, false);
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(msg);
  // A translated accelerator still goes through the key filter below.
  if (m_hAccel) ::TranslateAcceleratorW(GetSafeHwnd(), m_hAccel, &msg);
  if (msg.message == WM_KEYDOWN) {
    if (msg.wParam == VK_ESCAPE && (m_nKeyFlags & KEY_EAT_ESCAPE)) return true;
    if (msg.wParam == VK_RETURN && msg.hwnd != GetDlgItem(IDOK) && msg.hwnd != GetDlgItem(IDCANCEL)) {
      if (m_nKeyFlags & KEY_EAT_ENTER) return true;
      if (m_nKeyFlags & KEY_ENTER_AS_TAB) msg.wParam = VK_TAB;
    }
  }
  return win::Dialog::PreTranslateMessage(msg);
}

LRESULT CxDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(*reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_ERASEBKGND:
      return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_NCHITTEST:
      return OnNcHitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam) != 0);
      return 0;
    default:
      return win::Dialog::WindowProc(msg, wParam, lParam);
  }
}

void CxDialog::OnWindowPosChanging(WINDOWPOS& pos) {
  Default();
  if (!m_bVisible) pos.flags &= ~SWP_SHOWWINDOW;
}

void CxDialog::OnTimer(UINT_PTR id) {
  if (id == IDT_POST_INIT) {
    ::KillTimer(GetSafeHwnd(), IDT_POST_INIT);
    OnPostInitDialog();
  }
  Default();
}

void CxDialog::OnLButtonDown(UINT, POINT point) {
  if (m_bDragMove) ::PostMessageW(GetSafeHwnd(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  Default();
}

BOOL CxDialog::OnEraseBkgnd(HDC dc) {
  const auto erased = static_cast<BOOL>(Default());
  if (m_hBackground) DrawBackground(dc);
  return erased;
}

void CxDialog::DrawBackground(HDC dc) const {
  RECT client{};
  ::GetClientRect(GetSafeHwnd(), &client);
  win::UniqueHdc memory(::CreateCompatibleDC(dc));
  if (!memory) return;
  win::SelectedObject bitmap(memory.get(), m_hBackground.get());
  for (const BackgroundBlit& blit :
       BackgroundBlits(m_nBackgroundMode, client.right, client.bottom, m_sizeBackground.cx, m_sizeBackground.cy)) {
    if (blit.stretch)
      ::StretchBlt(dc, blit.x, blit.y, blit.width, blit.height, memory.get(), 0, 0, m_sizeBackground.cx,
                   m_sizeBackground.cy, SRCCOPY);
    else
      ::BitBlt(dc, blit.x, blit.y, blit.width, blit.height, memory.get(), 0, 0, SRCCOPY);
  }
}

void CxDialog::OnPaint() {
  Default();
  if (m_bSizeGrip) DrawSizeGrip();
}

void CxDialog::OnInitMenuPopup(HMENU popup, UINT, bool) {
  Default();
  // The count is read again after each item: an update handler may change the menu.
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
    const auto index = static_cast<UINT>(i);
    const UINT id = ::GetMenuItemID(popup, i);
    if (id == 0) continue;  // separator
    if (id == static_cast<UINT>(-1)) {
      // A sub-menu stands for its first item.
      HMENU sub = ::GetSubMenu(popup, i);
      const UINT first = sub ? ::GetMenuItemID(sub, 0) : 0;
      if (first == 0 || first == static_cast<UINT>(-1)) continue;
      win::CmdUI ui(first, popup, index);
      ui.DoUpdate(*this, false);
    } else {
      win::CmdUI ui(id, popup, index);
      ui.DoUpdate(*this, id < kFirstSystemCommand);
    }
  }
}

void CxDialog::SubclassCalcEdits() {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  for (HWND child : children)
    if (HasClassName(child, L"Edit")) SubclassCalcEdit(static_cast<UINT>(::GetDlgCtrlID(child)));
}

void CxDialog::SubclassCalcEdit(UINT nID) {
  CalcEdit* edit = nullptr;
  if (auto found = m_calcEdits.find(nID); found != m_calcEdits.end()) {
    if (!HasClassName(found->second->GetSafeHwnd(), L"Edit")) return;
    edit = found->second.get();
  } else {
    if (!s_pfnNewCalcEdit) return;
    std::unique_ptr<CalcEdit> made = s_pfnNewCalcEdit();
    if (!made) return;
    made->SubclassDlgItem(nID, GetSafeHwnd());  // kept even when this fails
    edit = made.get();
    m_calcEdits[nID] = std::move(made);
  }
  edit->HighlightFocus(CALC_EDIT_FOCUS_BACK);
}

void CxDialog::DeleteCalcEdits() { m_calcEdits.clear(); }

}  // namespace qor::mfc
