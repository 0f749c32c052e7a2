#include "extended/preview_svg.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "conversion/display_text.h"
#include "extended/report.h"
#include "extended/text_format.h"
#include "extended/vec3.h"

namespace kelvo::extended {
namespace {

constexpr double kWidth = 960, kHeight = 820;
constexpr double kPanelWidth = 465, kPanelHeight = 330, kMargin = 10, kTop = 40;
constexpr double kPadding = 14, kLabelHeight = 18;
constexpr const char* kFeedColour = "#1f5fbf";
constexpr const char* kRapidColour = "#d62728";
constexpr const char* kTickColour = "#2ca02c";

Vec3 PositionOf(const ToolpathPoint& p) { return {p.x, p.y, p.z}; }

// The tool axis back from the angles: (cos a sin b, sin a sin b, cos b).
Vec3 AxisOf(const ToolpathPoint& p) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  return {std::cos(p.a * kRad) * std::sin(p.b * kRad), std::sin(p.a * kRad) * std::sin(p.b * kRad), std::cos(p.b * kRad)};
}

double DistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const double len2 = Dot(ab, ab);
  const double t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return Length(p - (a + t * ab));
}

std::string Num(double v) { return Fixed(v, 1); }
std::string Fixed3(double v) { return Fixed(v, 3); }

std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : ValidUtf8(text)) {  // a file name need not be UTF-8
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return out;
}

struct Uv {
  double u, v;
};

struct View {
  const char* label;
  Uv (*project)(Vec3);
  double x, y;  // top left of the panel
};

const View kViews[] = {
    {"Top (X right, Y up)", [](Vec3 p) { return Uv{p.x, p.y}; }, kMargin, kTop},
    {"Isometric (from +X, -Y, +Z)",
     [](Vec3 p) { return Uv{(p.x + p.y) / std::sqrt(2.0), (-p.x + p.y + 2 * p.z) / std::sqrt(6.0)}; },
     2 * kMargin + kPanelWidth, kTop},
    {"Front (X right, Z up)", [](Vec3 p) { return Uv{p.x, p.z}; }, kMargin, kTop + kPanelHeight + kMargin},
    {"Right (Y right, Z up)", [](Vec3 p) { return Uv{p.y, p.z}; }, 2 * kMargin + kPanelWidth,
     kTop + kPanelHeight + kMargin},
};

struct Tick {
  Vec3 from, to;
};

// Maps a view's coordinates into its panel, centred, the same scale both ways.
class PanelMap {
 public:
  PanelMap(const View& view, const std::vector<Vec3>& points, const std::vector<Tick>& ticks) : view_(view) {
    bool first = true;
    auto take = [&](Vec3 p) {
      const Uv q = view.project(p);
      if (first) {
        lo_ = hi_ = q;
        first = false;
      }
      lo_ = {std::min(lo_.u, q.u), std::min(lo_.v, q.v)};
      hi_ = {std::max(hi_.u, q.u), std::max(hi_.v, q.v)};
    };
    for (const Vec3& p : points) take(p);
    for (const Tick& t : ticks) {
      take(t.from);
      take(t.to);
    }
    const double w = kPanelWidth - 2 * kPadding, h = kPanelHeight - 2 * kPadding - kLabelHeight;
    const double du = hi_.u - lo_.u, dv = hi_.v - lo_.v;
    scale_ = std::min(du > 0 ? w / du : 1e300, dv > 0 ? h / dv : 1e300);
    if (scale_ == 1e300) scale_ = 1;
    left_ = view.x + kPadding + (w - du * scale_) / 2;
    bottom_ = view.y + kPadding + kLabelHeight + h - (h - dv * scale_) / 2;
  }

  std::string operator()(Vec3 p) const {
    const Uv q = view_.project(p);
    return Num(left_ + (q.u - lo_.u) * scale_) + " " + Num(bottom_ - (q.v - lo_.v) * scale_);
  }

 private:
  const View& view_;
  Uv lo_{0, 0}, hi_{0, 0};
  double scale_ = 1, left_ = 0, bottom_ = 0;
};

}  // namespace

std::vector<std::size_t> ThinPoints(const PointList& points, double tolerance) {
  const std::size_t n = points.size();
  if (n == 0) return {};
  // A point where the move kind changes ends one run and starts the next.
  auto boundary = [&](std::size_t i) { return i == 0 || i + 1 == n || points[i].feedMove != points[i + 1].feedMove; };

  // First leave out points close to the last one kept (half the tolerance),
  // then simplify each run (the other half).
  std::vector<std::size_t> candidates;
  std::vector<char> keep;
  for (std::size_t i = 0; i < n; ++i) {
    const bool fixed = boundary(i);
    if (fixed || Length(PositionOf(points[i]) - PositionOf(points[candidates.back()])) > tolerance / 2) {
      candidates.push_back(i);
      keep.push_back(fixed);
    }
  }
  // Simplifying a stretch costs up to its length squared (a zig-zag of
  // growing amplitude gives up one point per split): stretches are cut every
  // kStretch candidates, so that the work stays linear in the points, for at
  // most one more drawn point per kStretch.
  constexpr std::size_t kStretch = 256;
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  for (std::size_t lo = 0, hi = 1; hi < candidates.size(); ++hi) {
    if (!keep[hi] && hi - lo < kStretch) continue;
    keep[hi] = 1;
    stack.emplace_back(lo, hi);
    lo = hi;
  }
  while (!stack.empty()) {
    const auto [lo, hi] = stack.back();
    stack.pop_back();
    const Vec3 a = PositionOf(points[candidates[lo]]), b = PositionOf(points[candidates[hi]]);
    double worst = tolerance / 2;
    std::size_t at = lo;
    for (std::size_t k = lo + 1; k < hi; ++k) {
      const double d = DistanceToSegment(PositionOf(points[candidates[k]]), a, b);
      if (d > worst) {
        worst = d;
        at = k;
      }
    }
    if (at == lo) continue;
    keep[at] = 1;
    stack.emplace_back(lo, at);
    stack.emplace_back(at, hi);
  }
  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (keep[k]) kept.push_back(candidates[k]);
  }
  return kept;
}

std::string RenderPreviewSvg(const ToolpathOperation& op, const PreviewOptions& options) {
  // Points no drawing can place (not finite, or astronomically far) are left out and counted.
  std::size_t leftOut = 0;
  op.points.ForEachRun([&leftOut](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) leftOut += !Drawable(p[i]);
  });
  PointList drawable;
  if (leftOut > 0) {
    op.points.ForEachRun([&drawable](const ToolpathPoint* p, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        if (Drawable(p[i])) drawable.push_back(p[i]);
      }
    });
  }
  const PointList& points = leftOut > 0 ? drawable : op.points;
  const std::optional<Extents> extents = ExtentsOf(points);
  const Vec3 size = extents ? extents->max - extents->min : Vec3{};
  double span = std::max({size.x, size.y, size.z});
  if (!(span > 0) || !std::isfinite(span)) span = 1;

  double tolerance = span / 1000;  // about half a pixel
  std::vector<std::size_t> drawn = ThinPoints(points, tolerance);
  while (drawn.size() > options.maxDrawnPoints && tolerance < span) {
    tolerance *= 2;
    drawn = ThinPoints(points, tolerance);
  }
  std::vector<Vec3> drawnPositions;
  drawnPositions.reserve(drawn.size());
  for (const std::size_t i : drawn) drawnPositions.push_back(PositionOf(points[i]));

  const std::size_t tickEvery =
      options.tickEvery > 0 ? options.tickEvery : std::max<std::size_t>(1, (points.size() + 149) / 150);
  std::vector<Tick> ticks;
  for (std::size_t i = 0; i < points.size(); i += tickEvery) {
    const Vec3 p = PositionOf(points[i]), axis = AxisOf(points[i]);
    if (std::isfinite(Length(axis))) ticks.push_back({p, p + (span * 0.04) * axis});
  }

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight) +
         "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
  svg += "<title>Toolpath preview: " + XmlText(options.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Num(kMargin) + "\" y=\"26\" font-size=\"17\" font-weight=\"bold\">" + XmlText(options.title) +
         " \xE2\x80\x94 tool " + std::to_string(op.ToolNumber) + ", spindle " + std::to_string(op.SpindleSpeed) +
         "</text>\n";

  for (const View& view : kViews) {
    const PanelMap map(view, drawnPositions, ticks);
    svg += "<g class=\"view\">\n";
    svg += "<rect x=\"" + Num(view.x) + "\" y=\"" + Num(view.y) + "\" width=\"" + Num(kPanelWidth) + "\" height=\"" +
           Num(kPanelHeight) + "\" fill=\"#f7f7f7\" stroke=\"#bbbbbb\"/>\n";
    svg += "<text x=\"" + Num(view.x + 8) + "\" y=\"" + Num(view.y + 18) + "\">" + view.label + "</text>\n";
    std::string feed, rapid, tickPath;
    int lastKind = -1;
    for (std::size_t k = 1; k < drawn.size(); ++k) {
      const int kind = points[drawn[k]].feedMove != 0 ? 1 : 0;
      std::string& d = kind ? feed : rapid;
      if (kind != lastKind) {
        d += 'M';
        d += map(drawnPositions[k - 1]);
        d += 'L';
      }
      d += map(drawnPositions[k]);
      d += ' ';
      lastKind = kind;
    }
    for (const Tick& t : ticks) {
      tickPath += 'M';
      tickPath += map(t.from);
      tickPath += 'L';
      tickPath += map(t.to);
      tickPath += ' ';
    }
    if (!tickPath.empty()) {
      svg += "<path class=\"tool-axis\" fill=\"none\" stroke=\"" + std::string(kTickColour) +
             "\" stroke-width=\"0.8\" d=\"" + tickPath + "\"/>\n";
    }
    if (!rapid.empty()) {
      svg += "<path class=\"rapid\" fill=\"none\" stroke=\"" + std::string(kRapidColour) +
             "\" stroke-width=\"0.8\" stroke-dasharray=\"4 3\" d=\"" + rapid + "\"/>\n";
    }
    if (!feed.empty()) {
      svg += "<path class=\"feed\" fill=\"none\" stroke=\"" + std::string(kFeedColour) +
             "\" stroke-width=\"0.9\" stroke-linejoin=\"round\" d=\"" + feed + "\"/>\n";
    }
    if (points.empty()) {
      svg += "<text x=\"" + Num(view.x + kPanelWidth / 2) + "\" y=\"" + Num(view.y + kPanelHeight / 2) +
             "\" text-anchor=\"middle\" fill=\"#888888\">no points</text>\n";
    }
    svg += "</g>\n";
  }

  std::size_t rapidCount = 0;
  op.points.ForEachRun([&rapidCount](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) rapidCount += p[i].feedMove == 0;
  });
  const double y = kTop + 2 * (kPanelHeight + kMargin) + 16;
  auto sample = [&](double x, const char* colour, const char* dash, const std::string& text) {
    svg += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(y - 4) + "\" x2=\"" + Num(x + 28) + "\" y2=\"" + Num(y - 4) +
           "\" stroke=\"" + colour + "\" stroke-width=\"2\"" + dash + "/>\n";
    svg += "<text x=\"" + Num(x + 34) + "\" y=\"" + Num(y) + "\">" + text + "</text>\n";
  };
  svg += "<g class=\"legend\">\n";
  sample(kMargin, kFeedColour, "", "feed moves");
  sample(kMargin + 150, kRapidColour, " stroke-dasharray=\"4 3\"", "rapid moves");
  sample(kMargin + 300, kTickColour, "", "tool axis every " + std::to_string(tickEvery) + " points");
  svg += "<text x=\"" + Num(kMargin) + "\" y=\"" + Num(y + 22) + "\">" + std::to_string(op.points.size()) +
         " points (" + std::to_string(op.points.size() - rapidCount) + " feed, " + std::to_string(rapidCount) +
         " rapid), " +
         std::to_string(drawn.size()) + " drawn" +
         (leftOut > 0 ? ", " + std::to_string(leftOut) + " left out: not finite or beyond 1e9 mm" : std::string()) +
         "</text>\n";
  std::string extentText = "extents: none";
  if (extents) {
    extentText = "extents (mm): X " + Fixed3(extents->min.x) + " .. " + Fixed3(extents->max.x) + ", Y " +
                 Fixed3(extents->min.y) + " .. " + Fixed3(extents->max.y) + ", Z " + Fixed3(extents->min.z) + " .. " +
                 Fixed3(extents->max.z);
  }
  svg += "<text x=\"" + Num(kMargin) + "\" y=\"" + Num(y + 42) + "\">" + extentText + "</text>\n";
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace kelvo::extended
