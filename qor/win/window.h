#pragma once
// Window objects bound to HWNDs, and how messages reach them.
//
// A Window is bound to one HWND at a time, by subclassing (comctl32's
// SetWindowSubclass) and a window property that FromHandle reads. Windows it
// creates are bound before their first message (WM_NCCREATE), existing
// children through SubclassDlgItem. Every message of a bound window goes to
// the virtual WindowProc. A class built on the layer
// overrides WindowProc with one switch over the messages it handles and hands
// every other message to its base class's WindowProc:
//
//   LRESULT MyDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
//     switch (msg) {
//       case WM_SIZE: OnSize(...); return 0;     // OnSize calls Default() first
//       default: return BaseDialog::WindowProc(msg, wp, lp);
//     }
//   }
//
// Default() runs the default handling of the message being dispatched: the
// layer's own step for it (command routing, reflection to child objects, the
// dialog steps) and then the window's previous window procedure. A handler
// that wants the default to run first calls Default() and then adds its own
// step. Call it at most once per message.
//
// No C++ exception leaves a window procedure: the dispatcher catches what a
// handler throws, shows it in a message box and goes on with the next message.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

class CmdUI;

class Window {
 public:
  Window() = default;
  // A window this object created is destroyed with it; a subclassed one is
  // only released. The derived object is gone by then, so no handler of it runs.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object bound to hWnd; null when none is.
  static Window* FromHandle(HWND hWnd);

  // Creates a window bound to this object from its first message on.
  bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                HWND parent, UINT id);
  // Binds this object to the existing child nID of parent, then runs
  // PreSubclassWindow. False when there is no such child, it is bound to an
  // object already, or it could not be bound.
  bool SubclassDlgItem(UINT nID, HWND parent);
  virtual bool DestroyWindow();

  // Called by the message loop for each message to this window or a child of
  // it before the message is dispatched; true when consumed.
  virtual bool PreTranslateMessage(MSG& msg);

  // Commands: handlers by control or menu ID and notification code
  // (BN_CLICKED, which is also the code of menu items and accelerators).
  using CommandHandler = std::function<void()>;
  using UpdateHandler = std::function<void(CmdUI&)>;
  void AddCommand(UINT id, CommandHandler handler, UINT code = BN_CLICKED);
  void AddCommandUpdate(UINT id, UpdateHandler handler);
  // True when a click/menu command handler is registered for id.
  virtual bool HasCommandHandler(UINT id) const;
  // Runs the update handler for ui's ID; false when there is none.
  bool OnUpdateCommand(CmdUI& ui);
  // Refreshes every child control through target's update handlers; with
  // disableIfNoHandler, a button that target neither updates nor handles is disabled.
  void UpdateDialogControls(Window& target, bool disableIfNoHandler);

  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  std::wstring GetDlgItemText(int id) const;
  void SetDlgItemText(int id, std::wstring_view text) const;

 protected:
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The default handling of the message being dispatched (see above).
  LRESULT Default();

  // Called once an existing window is bound (SubclassDlgItem).
  virtual void PreSubclassWindow() {}
  // Called after the window's last message (WM_NCDESTROY), once unbound and
  // once every handler of this object that was running has returned; the
  // object may delete itself here.
  virtual void PostNcDestroy() {}

  // Reflected from the parent window to the child's object. A colour request
  // (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, ...; msg says which) returns the
  // brush to paint with, or null to leave it to the parent's default.
  virtual HBRUSH OnReflectedCtlColor(HDC dc, UINT msg);
  // A WM_COMMAND notification of this control (EN_SETFOCUS, EN_KILLFOCUS,
  // ...); true when the parent's own command handlers should not see it.
  virtual bool OnReflectedCommand(UINT code);

  // The layer's part of Default(): routing and reflection, then the previous
  // window procedure. Only the layer's own classes (Dialog) extend it.
  virtual LRESULT DefaultHandling(UINT msg, WPARAM wParam, LPARAM lParam);
  // Routes a WM_COMMAND: reflection to the control's object, then the command
  // table. True when someone handled it.
  bool RouteCommand(WPARAM wParam, LPARAM lParam);
  // The window procedure the window had before it was bound.
  LRESULT CallPreviousProc(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  friend class CreationHook;
  struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  struct Command {
    UINT id;
    UINT code;
    CommandHandler handler;
  };
  struct CommandUpdate {
    UINT id;
    UpdateHandler handler;
  };

  static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR refData);
  bool Bind(HWND hWnd);
  void Unbind();

  HWND m_hWnd = nullptr;
  bool m_bOwnsWindow = false;
  Message m_current{};
  int m_nDispatchDepth = 0;     // messages of this object being handled, nested
  bool m_bNcDestroyed = false;  // PostNcDestroy is due when the depth is back at 0
  std::vector<Command> m_commands;
  std::vector<CommandUpdate> m_updates;
};

// Binds the next window the calling thread creates to `window` (before its
// first message), for the lifetime of the hook. Window::CreateEx and Dialog
// create their windows under one.
class CreationHook {
 public:
  explicit CreationHook(Window& window);
  ~CreationHook();
  CreationHook(const CreationHook&) = delete;
  CreationHook& operator=(const CreationHook&) = delete;

 private:
  static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
  HHOOK m_hHook;
  Window* m_pPrevious;
};

// Offers msg to the objects of its window and of that window's parents up
// to the top-level window, innermost first; true when one consumed it. Every
// message loop that runs our windows calls this before dispatching.
bool PreTranslateThroughWindows(MSG& msg);

// What ReportCurrentException shows for a failure that brings no message of
// its own. The program sets them in its own language before its first window.
struct FailureTexts {
  std::wstring outOfMemory;
  std::wstring unexpected;
};
void SetFailureTexts(FailureTexts texts);

// Shows the exception being handled in a message box. Only inside a catch block.
void ReportCurrentException() noexcept;

}  // namespace win
