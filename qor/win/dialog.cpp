#include "qor/win/dialog.h"

#include "qor/win/application.h"
#include "qor/win/resources.h"

namespace win {
namespace {

// The executable holds the templates; the application knows its module once running.
HINSTANCE ResourceModule() {
  Application* app = Application::Current();
  if (app && app->InstanceHandle()) return app->InstanceHandle();
  return ::GetModuleHandleW(nullptr);
}

// Our objects handle every message in front of the system's dialog procedure;
// this one only tells it to do its default.
INT_PTR CALLBACK PassThroughDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The main window, unless it is the dialog itself or not yet created.
HWND DefaultOwner(const Window& dialog) {
  Application* app = Application::Current();
  Window* main = app ? app->MainWindow() : nullptr;
  if (!main || main == &dialog || !main->GetSafeHwnd()) return nullptr;
  return main->GetSafeHwnd();
}

}  // namespace

void DataExchange::Text(int id, std::wstring& value) {
  if (!m_dialog.GetDlgItem(id)) {
    m_bFailed = true;
    return;
  }
  if (m_bSaveAndValidate)
    value = m_dialog.GetDlgItemText(id);
  else
    m_dialog.SetDlgItemText(id, value);
}

void DataExchange::Fail(int id) {
  m_bFailed = true;
  if (HWND control = m_dialog.GetDlgItem(id)) ::SetFocus(control);
}

Dialog::Dialog(UINT nIDTemplate, HWND parent) : m_nIDTemplate(nIDTemplate), m_hParent(parent) {}

Dialog::Dialog(std::wstring_view templateName, HWND parent) : m_strTemplateName(templateName), m_hParent(parent) {}

const wchar_t* Dialog::TemplateResourceName() const {
  return m_nIDTemplate ? MAKEINTRESOURCEW(m_nIDTemplate) : m_strTemplateName.c_str();
}

std::span<const std::uint8_t> Dialog::TemplateResource(const wchar_t* type) const {
  HINSTANCE module = ResourceModule();
  HRSRC found = FindLocalizedResource(module, TemplateResourceName(), type);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const std::uint8_t*>(data), ::SizeofResource(module, found)};
}

bool Dialog::CreateFromTemplate(HWND parent) {
  if (GetSafeHwnd()) return false;
  HINSTANCE module = ResourceModule();
  HRSRC found = FindLocalizedResource(module, TemplateResourceName(), RT_DIALOG);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  auto* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
  if (!dialogTemplate) return false;
  HWND hWnd = nullptr;
  {
    CreationHook hook(*this);
    hWnd = ::CreateDialogIndirectParamW(module, dialogTemplate, parent, PassThroughDialogProc, 0);
  }
  if (!hWnd) return false;
  if (GetSafeHwnd() != hWnd) {  // created but not bound: no use to us
    ::DestroyWindow(hWnd);
    return false;
  }
  return true;
}

INT_PTR Dialog::DoModal() {
  HWND owner = m_hParent ? m_hParent : DefaultOwner(*this);
  if (owner) owner = ::GetAncestor(owner, GA_ROOT);
  m_bEnded = false;
  m_nResult = -1;
  if (!CreateFromTemplate(owner)) return -1;
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  if (!m_bEnded && !::IsWindowVisible(GetSafeHwnd())) ::ShowWindow(GetSafeHwnd(), SW_SHOWNORMAL);

  m_bInModalLoop = true;
  MSG msg{};
  while (!m_bEnded && GetSafeHwnd()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: give it back to the outer loop
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      m_nResult = -1;
      break;
    }
    if (got == -1) break;
    if (!PreTranslateThroughWindows(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  m_bInModalLoop = false;

  if (disableOwner) ::EnableWindow(owner, TRUE);
  if (owner && ::GetActiveWindow() == GetSafeHwnd()) ::SetActiveWindow(owner);
  const INT_PTR result = m_nResult;
  DestroyWindow();  // a self-deleting dialog is gone after this
  return result;
}

bool Dialog::Create(UINT nIDTemplate, HWND parent) {
  m_nIDTemplate = nIDTemplate;
  m_strTemplateName.clear();
  m_hParent = parent;
  return CreateFromTemplate(parent);
}

bool Dialog::Create(std::wstring_view templateName, HWND parent) {
  m_nIDTemplate = 0;
  m_strTemplateName = templateName;
  m_hParent = parent;
  return CreateFromTemplate(parent);
}

void Dialog::EndDialog(INT_PTR result) {
  m_nResult = result;
  m_bEnded = true;
  // Wakes the loop when this runs outside of a message it dispatched.
  if (m_bInModalLoop) ::PostMessageW(GetSafeHwnd(), WM_NULL, 0, 0);
}

bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.Failed();
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::PreTranslateMessage(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  HWND hWnd = GetSafeHwnd();
  if (msg.hwnd != hWnd && !::IsChild(hWnd, msg.hwnd)) return false;
  return ::IsDialogMessageW(hWnd, &msg);
}

bool Dialog::HasCommandHandler(UINT id) const {
  return id == IDOK || id == IDCANCEL || Window::HasCommandHandler(id);
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT Dialog::DefaultHandling(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
      if (RouteCommand(wParam, lParam)) return 0;
      const UINT code = HIWORD(wParam);
      if (code == BN_CLICKED || (code == 1 && lParam == 0)) {
        if (LOWORD(wParam) == IDOK) {
          OnOK();
          return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          OnCancel();
          return 0;
        }
      }
      return CallPreviousProc(msg, wParam, lParam);
    }
    default:
      break;
  }
  return Window::DefaultHandling(msg, wParam, lParam);
}

}  // namespace win
