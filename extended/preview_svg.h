#pragma once
// A picture of a toolpath as one SVG file that any browser opens: the views
// from the top (XY), the front (XZ) and the right (YZ) and an isometric one,
// feed moves in blue, rapid moves in dashed red, the tool axis as green ticks
// every few points, and a legend with the extents and the point count.
//
// Big toolpaths are thinned before drawing: points are left out only where
// the drawn path stays within a small fraction of the extents of the real
// one (well under a pixel at first, coarser until at most maxDrawnPoints
// remain), and every change between feed and rapid is kept. A path whose
// changes alone are more than maxDrawnPoints is drawn from every n-th point
// instead, so that the drawing stays small whatever the path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/toolpath.h"
#include "extended/reading_values.h"
#include "extended/vec3.h"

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

// ThinPoints one point at a time, holding the stretch at hand and the points
// kept. Once more than `giveUpAbove` are kept it stops and keeps nothing more
// (gaveUp()): the drawing then needs a coarser tolerance.
class PointThinner {
 public:
  explicit PointThinner(double tolerance, std::size_t giveUpAbove = SIZE_MAX)
      : tolerance_(tolerance), giveUpAbove_(giveUpAbove) {}
  void Add(const ToolpathPoint& p);
  void Finish();  // after the last point
  const std::vector<DrawnPoint>& kept() const { return kept_; }
  bool gaveUp() const { return gaveUp_; }

 private:
  void Candidate(const DrawnPoint& point, bool fixed);
  void CloseStretch();

  double tolerance_;
  std::size_t giveUpAbove_;
  std::optional<DrawnPoint> waiting_;  // the last point: a boundary or not, once the next is known
  std::size_t count_ = 0;
  std::vector<DrawnPoint> stretch_;  // candidates since the last one kept for sure
  std::vector<char> keep_;
  std::vector<std::pair<std::size_t, std::size_t>> stack_;
  std::vector<DrawnPoint> kept_;
  bool gaveUp_ = false;
};

// The four views of a preview, in the order they are laid out (two rows).
enum class PreviewView { kTop, kIsometric, kFront, kRight };
inline constexpr PreviewView kPreviewViews[] = {PreviewView::kTop, PreviewView::kIsometric, PreviewView::kFront,
                                                PreviewView::kRight};

// Where a point lies in a view: across (u, to the right) and up (v).
struct ViewPoint {
  double u, v;
};
// Top: X right, Y up. Isometric: from +X, -Y, +Z. Front: X right, Z up. Right: Y right, Z up.
ViewPoint Project(PreviewView view, Vec3 p);

// The drawing of a held toolpath (RenderPreviewSvg draws the same).
PreviewDrawing DrawPreview(const ToolpathOperation& op, const PreviewOptions& options = {});

// The preview of a toolpath seen twice, a point at a time, so that it needs
// no more memory than the points drawn: each point first to Measure (counts,
// extents), then, in the same order, to Draw (thinning at every tolerance the
// drawing may need, tool-axis ticks). The same picture as RenderPreviewSvg.
class PreviewBuilder {
 public:
  explicit PreviewBuilder(PreviewOptions options) : options_(std::move(options)) {}
  void Measure(const ToolpathPoint& p);
  void StartDrawing();  // after the last Measure
  void Draw(const ToolpathPoint& p);
  // After the last Draw: what to draw, for a window, or as SVG.
  PreviewDrawing Finish();
  std::string Render(std::int32_t toolNumber, std::int32_t spindleSpeed);

 private:
  PreviewOptions options_;
  std::size_t points_ = 0, rapidPoints_ = 0, drawable_ = 0;
  std::optional<Vec3> min_, max_;
  double span_ = 1;
  std::size_t tickEvery_ = 1, drawIndex_ = 0;
  std::vector<PointThinner> levels_;  // finest first, doubling the tolerance
  // Every sampleEvery_-th drawable point and the last, for when every level
  // keeps too many; a sample is a feed move when any move since the last one was.
  std::size_t sampleEvery_ = 1;
  bool sampleFeed_ = false;
  std::vector<DrawnPoint> sampled_;
  std::vector<AxisTick> ticks_;
};

}  // namespace kelvo::extended
