#pragma once
// A picture of a toolpath as one SVG file that any browser opens: the views
// from the top (XY), the front (XZ) and the right (YZ) and an isometric one,
// feed moves in blue, rapid moves in dashed red, the tool axis as green ticks
// every few points, and a legend with the extents and the point count.
//
// Big toolpaths are thinned before drawing: points are left out only where
// the drawn path stays within a small fraction of the extents of the real
// one (well under a pixel at first, coarser until at most maxDrawnPoints
// remain), and every change between feed and rapid is kept.

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/toolpath.h"

namespace kelvo::extended {

struct PreviewOptions {
  std::string title;                  // shown above the views, usually the file name
  std::size_t tickEvery = 0;          // tool-axis tick every N points; 0: about 150 ticks in all
  std::size_t maxDrawnPoints = 20000;
};

std::string RenderPreviewSvg(const ToolpathOperation& op, const PreviewOptions& options = {});

// The indices of the points drawn: the first and last, every point where the
// move kind changes, and enough others that the drawn path strays from the
// real one by at most `tolerance` (mm).
std::vector<std::size_t> ThinPoints(const PointList& points, double tolerance);

}  // namespace kelvo::extended
