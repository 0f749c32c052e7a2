#pragma once
// The library's dialog base. On top of win::Dialog it remembers its window
// placement and named values in the profile under its key, keeps its
// creation size as the minimum and moves anchored controls, follows its
// monitor's DPI (controls, font and stored size), draws a size grip and a
// background bitmap, filters Escape and Enter, runs a one-shot
// hook 100 ms after initialisation, and can replace its edit children by
// calculating edits. Each addition is a protected setting that a derived
// dialog assigns in its constructor (or in its OnInitDialog before calling
// this one's); the defaults give a plain modal dialog whose placement is
// remembered.

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "qor/mfc/dialog_geometry.h"
#include "qor/win/dialog.h"
#include "qor/win/tooltip.h"
#include "qor/os/unique_handle.h"

namespace qor::mfc {

// Keyboard handling (m_nKeyFlags).
inline constexpr UINT KEY_EAT_ESCAPE = 0x1;    // Escape does not cancel
inline constexpr UINT KEY_EAT_ENTER = 0x2;     // Enter off the OK and Cancel buttons is swallowed
inline constexpr UINT KEY_ENTER_AS_TAB = 0x4;  // ... or moves the focus as Tab does

inline constexpr UINT_PTR IDT_POST_INIT = 99990001;
inline constexpr UINT POST_INIT_DELAY_MS = 100;
inline constexpr int TOOLTIP_MAX_WIDTH = 420;
inline constexpr COLORREF CALC_EDIT_FOCUS_BACK = RGB(255, 255, 200);

// The calculating edit as the dialog base sees it. The calculating edit
// (CxEdit) derives from it; the dialog owns the objects it attaches.
class CalcEdit : public win::Window {
 public:
  // Paint in focusBack, with a new solid brush of it, while focused.
  virtual void HighlightFocus(COLORREF focusBack) = 0;
};

class CxDialog : public win::Dialog {
 public:
  // While true, every CxDialog replaces its "Edit" children by calculating
  // edits in OnInitDialog. Nothing turns it on by default.
  static bool s_bAutoCalcEdits;
  // Makes the calculating edits: CxEdit with its default options unless a
  // program wants edits of its own. While null, nothing is attached.
  static std::unique_ptr<CalcEdit> (*s_pfnNewCalcEdit)();

  explicit CxDialog(UINT nIDTemplate, HWND parent = nullptr);
  ~CxDialog() override;

  // Writes the named values and (with m_bSavePlacement) the placement, then
  // destroys the window.
  bool DestroyWindow() override;
  bool PreTranslateMessage(MSG& msg) override;
  // Modeless creation; the profile key becomes "Dialog:<id>" or "Dialog:<name>".
  bool Create(UINT nIDTemplate, HWND parent) override;
  bool Create(std::wstring_view templateName, HWND parent) override;

  // Section "DialogData", entry "<profile key>:<name>": an integer, a double
  // as "%f" text, or a text. Returns the profile write's result.
  bool WriteDialogData(std::wstring_view name, int value) const;
  bool WriteDialogData(std::wstring_view name, double value) const;
  bool WriteDialogData(std::wstring_view name, std::wstring_view value) const;

  // Calculating edits: every direct child of window class "Edit" (exactly),
  // one child by ID, and deleting them all.
  void SubclassCalcEdits();
  void SubclassCalcEdit(UINT nID);
  void DeleteCalcEdits();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Runs once per window, 100 ms after OnInitDialog.
  virtual void OnPostInitDialog() {}
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Centres the window and applies the stored placement, or, without one,
  // the preset position and size. True when nothing stored was applied.
  bool RestorePlacement();

  // Message handlers (default handling first unless said otherwise).
  int OnCreate(const CREATESTRUCTW& cs);
  void OnWindowPosChanging(WINDOWPOS& pos);
  void OnTimer(UINT_PTR id);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();
  void OnGetMinMaxInfo(MINMAXINFO& info);
  void OnSize(UINT type, int cx, int cy);
  // The window moved to a monitor of another DPI: controls, fonts, minimum
  // and layout take the new scale, and the window the suggested rectangle.
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  LRESULT OnNcHitTest(POINT screenPoint);
  void OnLButtonDown(UINT keys, POINT point);
  void OnInitMenuPopup(HMENU popup, UINT index, bool systemMenu);

  std::wstring m_strProfileKey;
  bool m_bVisible = true;         // false: the window is never shown
  bool m_bSizeGrip = false;       // draw and hit-test a size grip
  bool m_bSavePlacement = true;   // restore the placement at init, save it at destruction
  bool m_bDragMove = false;       // a left-button press in the client area moves the window
  bool m_bModeless = false;       // OK and Cancel destroy the window
  bool m_bAutoDelete = false;     // the object deletes itself after the window's last message
  POINT m_ptInitial{-1, -1};      // preset top-left corner; -1: none
  SIZE m_sizeInitial{-1, -1};     // preset size; -1: none, 0: the window's own
  UINT m_nKeyFlags = 0;           // KEY_*
  qor::os::UniqueHbitmap m_hBackground;
  SIZE m_sizeBackground{0, 0};    // positive whenever m_hBackground is set
  int m_nBackgroundMode = BG_TOPLEFT;
  RECT m_rcSizeGrip{};            // grip area at the last paint, client coordinates
  SIZE m_sizeClient{0, 0};        // client size at the last OnSize
  SIZE m_sizeMinTrack{0, 0};      // window size at creation: the minimum
  UINT m_nDpi = 0;                // DPI the window is laid out for, from OnInitDialog on
  std::map<UINT, UINT> m_anchors;  // control ID -> ANCHOR_*
  // The template's resize table as anchors, for controls without their own.
  std::map<unsigned, unsigned> m_tableAnchors;
  HACCEL m_hAccel = nullptr;      // not owned
  win::ToolTip m_toolTip;
  std::map<UINT, std::unique_ptr<CalcEdit>> m_calcEdits;
  // Written at DestroyWindow; the variables belong to the derived dialog.
  std::map<std::wstring, int*> m_intValues;
  std::map<std::wstring, double*> m_realValues;
  std::map<std::wstring, std::wstring*> m_textValues;

 private:
  void DrawBackground(HDC dc) const;
  void DrawSizeGrip();
  void MoveAnchoredControls(int dx, int dy);
  // Every control's place and size, and their font, from one DPI to another.
  void ScaleControls(UINT from, UINT to);
  void WriteNamedValues() const;
  void SavePlacement() const;

  UINT m_nFontDpi = 0;             // DPI of the template's font
  qor::os::UniqueHfont m_hDpiFont;  // the controls' font at m_nDpi, once it differs
};

// The placement stored in section "WindowPlacement" under key. False when
// there is none usable (qor/mfc/placement_text.h); a usable one lying wholly
// outside (0, 0)-(virtual-screen size) is moved to (0, 0).
bool ReadPlacementProfile(std::wstring_view key, WINDOWPLACEMENT& wp);
bool WritePlacementProfile(std::wstring_view key, const WINDOWPLACEMENT& wp);

}  // namespace qor::mfc
