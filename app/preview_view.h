#pragma once
// The preview's drawing, painted with GDI: the four views of the toolpath
// (top, isometric, front, right) in a two-by-two grid, feed moves blue,
// rapid moves dotted red, the tool axis as green ticks. Each view fits the
// drawn points to its panel; the wheel zooms all four about the cursor and a
// drag pans them together.

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "extended/preview_svg.h"

class CPreviewView {
 public:
  // What to draw from now on (none: empty panels); the zoom and pan start afresh.
  void SetDrawing(std::optional<kelvo::extended::PreviewDrawing> drawing);
  // The panels' captions, in the order of extended::kPreviewViews.
  void SetLabels(std::array<std::wstring, 4> labels) { m_labels = std::move(labels); }

  // Paints the views into area of dc, buffered so that nothing flickers.
  void Paint(HDC dc, const RECT& area) const;
  // Zooms by `notches` of the wheel (positive: closer) about `at`, a point of area.
  void Zoom(double notches, POINT at, const RECT& area);
  void Pan(int dx, int dy);

 private:
  // The box of a view's drawn points and ticks.
  struct Fit {
    kelvo::extended::ViewPoint centre{0, 0};
    double width = 0, height = 0;  // mm
  };
  // Each panel's rectangle within area.
  static std::array<RECT, 4> Panels(const RECT& area);
  void DrawPanel(HDC dc, const RECT& panel, std::size_t view) const;

  std::optional<kelvo::extended::PreviewDrawing> m_drawing;
  std::array<Fit, 4> m_fits{};
  std::array<std::wstring, 4> m_labels;
  double m_zoom = 1;
  double m_panX = 0, m_panY = 0;  // pixels
};
