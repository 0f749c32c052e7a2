#pragma once
// A dialog template's resize table: a resource of type "DLGLAYOUT" with the
// template's name, saying per control how far it moves and grows, in percent
// of the change of the dialog's client size. Format: docs/dialog-layout.md.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace win {

struct LayoutRule {
  UINT id;
  int moveX, moveY, sizeX, sizeY;  // percent, 0 to 100
};

// The rules of a table's bytes; nothing for an unknown version, a size that
// does not fit or a percentage above 100.
std::optional<std::vector<LayoutRule>> ParseDialogLayout(std::span<const std::uint8_t> bytes);

// Where a control that was at base lands when the client area has grown by
// (dx, dy), shrinking being negative; divisions truncate toward zero.
RECT LayoutRect(const RECT& base, const LayoutRule& rule, int dx, int dy);

class DialogLayout {
 public:
  // Reads the table stored for a template; false (and no rules) when there is none.
  bool Load(HINSTANCE module, const wchar_t* templateName);
  // Takes the dialog's client size and its controls' rectangles as the base.
  void Capture(HWND dialog);
  // Moves the controls for the dialog's current client size. Nothing before Capture.
  void Apply(HWND dialog) const;

 private:
  struct Control {
    LayoutRule rule;
    RECT base;
  };
  std::vector<LayoutRule> m_rules;
  std::vector<Control> m_controls;
  SIZE m_baseClient{};
  bool m_bCaptured = false;
};

}  // namespace win
