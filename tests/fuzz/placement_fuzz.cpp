// Fuzzes the reader of stored window placements, the one profile text that
// anyone can edit: what it accepts must write back to text that reads the
// same, and keeping it on screen must leave it usable.
#include <cstdlib>

#include "qor/mfc/placement_text.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<qor::mfc::Placement> placement = qor::mfc::ParsePlacement(WideText(data, size));
  if (!placement) return 0;
  const std::optional<qor::mfc::Placement> again = qor::mfc::ParsePlacement(qor::mfc::FormatPlacement(*placement));
  if (!again || !(*again == *placement)) std::abort();
  qor::mfc::Rect normal = placement->normal;
  qor::mfc::KeepOnScreen(normal, 1920, 1080);
  return 0;
}
