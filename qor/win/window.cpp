#include "qor/win/window.h"

#include <commctrl.h>

#include <exception>
#include <new>
#include <utility>

#include "qor/win/cmd_ui.h"
#include "qor/win/message_box.h"

namespace win {
namespace {

constexpr UINT_PTR kSubclassId = 0x4B57;  // "KW"
// The window property that leads from a window to its bound object.
constexpr const wchar_t* kObjectProperty = L"kelvo.win.Window";

thread_local Window* t_pendingWindow = nullptr;

FailureTexts& CurrentFailureTexts() {
  static FailureTexts texts{L"Out of memory.", L"An unexpected error occurred."};
  return texts;
}

bool IsColorRequest(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

bool HasControlId(int id) { return id != 0 && id != -1 && id != 0xFFFF; }

// Only controls that send commands are disabled for want of a handler.
bool SendsCommands(HWND control) {
  const LRESULT code = ::SendMessageW(control, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

Window::~Window() {
  if (!m_hWnd) return;
  HWND hWnd = m_hWnd;
  const bool owns = m_bOwnsWindow;
  Unbind();
  if (owns) ::DestroyWindow(hWnd);
}

Window* Window::FromHandle(HWND hWnd) {
  return hWnd ? static_cast<Window*>(::GetPropW(hWnd, kObjectProperty)) : nullptr;
}

bool Window::Bind(HWND hWnd) {
  if (!::SetPropW(hWnd, kObjectProperty, this)) return false;
  if (!::SetWindowSubclass(hWnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    ::RemovePropW(hWnd, kObjectProperty);
    return false;
  }
  m_hWnd = hWnd;
  return true;
}

void Window::Unbind() {
  ::RemoveWindowSubclass(m_hWnd, SubclassProc, kSubclassId);
  ::RemovePropW(m_hWnd, kObjectProperty);
  m_hWnd = nullptr;
  m_bOwnsWindow = false;
}

bool Window::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                      const RECT& rect, HWND parent, UINT id) {
  if (m_hWnd) return false;
  HWND hWnd = nullptr;
  {
    CreationHook hook(*this);
    hWnd = ::CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  }
  if (!hWnd) return false;
  if (m_hWnd != hWnd) {  // created but not bound: no use to us
    ::DestroyWindow(hWnd);
    return false;
  }
  m_bOwnsWindow = true;
  return true;
}

bool Window::SubclassDlgItem(UINT nID, HWND parent) {
  HWND hWnd = ::GetDlgItem(parent, static_cast<int>(nID));
  if (!hWnd || m_hWnd || FromHandle(hWnd) || !Bind(hWnd)) return false;
  PreSubclassWindow();
  return true;
}

bool Window::DestroyWindow() { return m_hWnd && ::DestroyWindow(m_hWnd); }

bool Window::PreTranslateMessage(MSG&) { return false; }

LRESULT CALLBACK Window::SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR refData) {
  auto* self = reinterpret_cast<Window*>(refData);
  ++self->m_nDispatchDepth;
  const Message outer = std::exchange(self->m_current, Message{msg, wParam, lParam});
  LRESULT result = 0;
  try {
    result = self->WindowProc(msg, wParam, lParam);
  } catch (...) {
    // An unpainted window would ask again at once, under the message box.
    if (msg == WM_PAINT) ::ValidateRect(hWnd, nullptr);
    ReportCurrentException();
  }
  self->m_current = outer;
  if (msg == WM_NCDESTROY) {
    self->Unbind();
    self->m_bNcDestroyed = true;
  }
  // A window destroyed by one of its own handlers (OK of a modeless dialog)
  // gets PostNcDestroy, which may delete the object, only when that handler
  // has returned and no frame of ours still uses the object.
  if (--self->m_nDispatchDepth == 0 && std::exchange(self->m_bNcDestroyed, false)) {
    try {
      self->PostNcDestroy();
    } catch (...) {
      ReportCurrentException();
    }
  }
  return result;
}

LRESULT Window::WindowProc(UINT, WPARAM, LPARAM) { return Default(); }

LRESULT Window::Default() { return DefaultHandling(m_current.msg, m_current.wParam, m_current.lParam); }

LRESULT Window::DefaultHandling(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && RouteCommand(wParam, lParam)) return 0;
  if (IsColorRequest(msg)) {
    Window* child = FromHandle(reinterpret_cast<HWND>(lParam));
    if (child && child != this) {
      if (HBRUSH brush = child->OnReflectedCtlColor(reinterpret_cast<HDC>(wParam), msg))
        return reinterpret_cast<LRESULT>(brush);
    }
  }
  return CallPreviousProc(msg, wParam, lParam);
}

LRESULT Window::CallPreviousProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefSubclassProc(m_hWnd, msg, wParam, lParam);
}

HBRUSH Window::OnReflectedCtlColor(HDC, UINT) { return nullptr; }

bool Window::OnReflectedCommand(UINT) { return false; }

bool Window::RouteCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  if (auto control = reinterpret_cast<HWND>(lParam)) {
    Window* child = FromHandle(control);
    if (child && child != this && child->OnReflectedCommand(code)) return true;
  } else if (code == 1) {
    code = BN_CLICKED;  // an accelerator runs the same command as the menu item
  }
  for (const Command& command : m_commands) {
    if (command.id == id && command.code == code) {
      CommandHandler handler = command.handler;  // the table may change while it runs
      handler();
      return true;
    }
  }
  return false;
}

void Window::AddCommand(UINT id, CommandHandler handler, UINT code) {
  m_commands.push_back({id, code, std::move(handler)});
}

void Window::AddCommandUpdate(UINT id, UpdateHandler handler) { m_updates.push_back({id, std::move(handler)}); }

bool Window::HasCommandHandler(UINT id) const {
  for (const Command& command : m_commands)
    if (command.id == id && command.code == BN_CLICKED) return true;
  return false;
}

bool Window::OnUpdateCommand(CmdUI& ui) {
  for (const CommandUpdate& update : m_updates) {
    if (update.id == ui.m_nID) {
      UpdateHandler handler = update.handler;
      handler(ui);
      return true;
    }
  }
  return false;
}

void Window::UpdateDialogControls(Window& target, bool disableIfNoHandler) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (!HasControlId(id)) continue;
    CmdUI ui(static_cast<UINT>(id), child);
    ui.DoUpdate(target, disableIfNoHandler && SendsCommands(child));
  }
}

std::wstring Window::GetDlgItemText(int id) const {
  HWND item = GetDlgItem(id);
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Window::SetDlgItemText(int id, std::wstring_view text) const {
  ::SetDlgItemTextW(m_hWnd, id, std::wstring(text).c_str());
}

CreationHook::CreationHook(Window& window)
    : m_hHook(::SetWindowsHookExW(WH_CBT, CbtProc, nullptr, ::GetCurrentThreadId())),
      m_pPrevious(std::exchange(t_pendingWindow, &window)) {}

CreationHook::~CreationHook() {
  ::UnhookWindowsHookEx(m_hHook);
  t_pendingWindow = m_pPrevious;
}

LRESULT CALLBACK CreationHook::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_pendingWindow) {
    // Only the first window created under the hook: its children are not ours.
    std::exchange(t_pendingWindow, nullptr)->Bind(reinterpret_cast<HWND>(wParam));
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

bool PreTranslateThroughWindows(MSG& msg) {
  for (HWND hWnd = msg.hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    if (Window* window = Window::FromHandle(hWnd)) {
      try {
        if (window->PreTranslateMessage(msg)) return true;
      } catch (...) {
        ReportCurrentException();
        return true;  // a message whose preparation failed is not dispatched
      }
    }
    if (!(::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

void SetFailureTexts(FailureTexts texts) { CurrentFailureTexts() = std::move(texts); }

void ReportCurrentException() noexcept {
  const FailureTexts& texts = CurrentFailureTexts();
  try {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      ShowMessageBox(std::wstring_view(texts.outOfMemory));
    } catch (const std::exception& e) {
      ShowMessageBox(std::string_view(e.what()));
    } catch (...) {
      ShowMessageBox(std::wstring_view(texts.unexpected));
    }
  } catch (...) {
    // Showing the message failed too (no memory left for its text); this
    // form needs no memory of its own.
    ::MessageBoxW(nullptr, texts.outOfMemory.c_str(), nullptr, MB_OK | MB_TASKMODAL);
  }
}

}  // namespace win
