#pragma once
// Dialogs from resource templates: modal (DoModal runs our own message loop,
// so PreTranslateMessage sees every message) or modeless (Create), with data
// exchange between controls and fields.
//
// The steps of the dialog's default handling (Default(), see window.h):
//   WM_INITDIALOG  OnInitDialog
//   WM_COMMAND     reflection and the command table, else IDOK -> OnOK, IDCANCEL -> OnCancel
// Everything else goes to the system's dialog procedure.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qor/win/window.h"

namespace win {

class Dialog;

// One pass of data exchange: into the fields (saving) or into the controls.
class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

  // Exchanges the text of control id with value. A missing control fails the pass.
  void Text(int id, std::wstring& value);
  // Fails the pass and puts the focus on control id, so the user sees where.
  void Fail(int id);

  bool SaveAndValidate() const { return m_bSaveAndValidate; }
  bool Failed() const { return m_bFailed; }

 private:
  Dialog& m_dialog;
  const bool m_bSaveAndValidate;
  bool m_bFailed = false;
};

class Dialog : public Window {
 public:
  // The template is a resource of the executable, by number or by name.
  explicit Dialog(UINT nIDTemplate, HWND parent = nullptr);
  explicit Dialog(std::wstring_view templateName, HWND parent = nullptr);

  // Creates the dialog, disables its owner (the parent, else the
  // application's main window), runs until EndDialog and destroys the window
  // (through the virtual DestroyWindow). Returns EndDialog's result; -1 when
  // the dialog could not be created or the thread was asked to quit.
  INT_PTR DoModal();
  // Creates the dialog without a modal loop; the caller's message loop must
  // call PreTranslateThroughWindows. The template becomes the given one.
  virtual bool Create(UINT nIDTemplate, HWND parent);
  virtual bool Create(std::wstring_view templateName, HWND parent);

  // Ends DoModal's loop with result. A modeless dialog is ended by DestroyWindow.
  void EndDialog(INT_PTR result);

  // Runs DoDataExchange; false when a field failed.
  bool UpdateData(bool saveAndValidate = true);

  // The dialog keys (Tab, Enter, Escape, arrows) of this dialog's window and children.
  bool PreTranslateMessage(MSG& msg) override;
  bool HasCommandHandler(UINT id) const override;

 protected:
  // The dialog's first message after its controls exist. The base fills the
  // controls from the fields (UpdateData(false)) and returns true, which puts
  // the focus on the first tab stop.
  virtual bool OnInitDialog();
  // The base takes the controls into the fields and, when that worked, ends with IDOK.
  virtual void OnOK();
  // The base ends with IDCANCEL.
  virtual void OnCancel();
  virtual void DoDataExchange(DataExchange& dx);

  LRESULT DefaultHandling(UINT msg, WPARAM wParam, LPARAM lParam) final;

  // The bytes of the resource of `type` that carries the template's name
  // (its resize table, say); empty when there is none.
  std::span<const std::uint8_t> TemplateResource(const wchar_t* type) const;

 private:
  bool CreateFromTemplate(HWND parent);
  const wchar_t* TemplateResourceName() const;

  UINT m_nIDTemplate = 0;
  std::wstring m_strTemplateName;  // used when m_nIDTemplate is 0
  HWND m_hParent = nullptr;
  bool m_bInModalLoop = false;
  bool m_bEnded = false;
  INT_PTR m_nResult = -1;
};

}  // namespace win
