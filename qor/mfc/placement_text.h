#pragma once
// A window placement as the profile stores it, one line such as
//   flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)
// The number after "flags(" is the show command and the one after
// "showCmd(" the flags word; the normal rectangle is listed left, right,
// top, bottom. Reading and writing use the same order, so a record reads
// back as it was written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qor/mfc/dialog_geometry.h"

namespace qor::mfc {

// The fields of the system's window-placement record, length aside.
struct Placement {
  std::uint32_t flags = 0;
  std::uint32_t showCmd = 0;
  int minX = 0, minY = 0;
  int maxX = 0, maxY = 0;
  Rect normal;
  friend bool operator==(const Placement&, const Placement&) = default;
};

inline constexpr std::uint32_t PLACEMENT_SHOW_NORMAL = 1;     // SW_SHOWNORMAL
inline constexpr std::uint32_t PLACEMENT_SHOW_MINIMIZED = 2;  // SW_SHOWMINIMIZED
inline constexpr std::uint32_t PLACEMENT_SHOW_MAXIMIZED = 3;  // SW_SHOWMAXIMIZED

std::wstring FormatPlacement(const Placement& placement);

// Reads the text as the C library's wide scanf reads it with the format
// above (literal characters must match; each number may have leading white
// space and a sign); what follows the tenth number does not matter. Nothing
// unless all ten numbers are read, each within 32 bits, the show command is
// normal, minimized or maximized, and the normal rectangle has a positive
// width and height: such a text did not come from a window, and applying it
// could hide the dialog or make it unusable.
std::optional<Placement> ParsePlacement(std::wstring_view text);

// A normal rectangle with no area in common with (0, 0, screenWidth,
// screenHeight) moves to (0, 0), keeping its size.
void KeepOnScreen(Rect& normal, int screenWidth, int screenHeight);

}  // namespace qor::mfc
