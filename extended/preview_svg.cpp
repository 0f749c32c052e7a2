#include "extended/preview_svg.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/display_text.h"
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

// True for the non-characters (U+FDD0..U+FDEF, U+FFFE and U+FFFF of every
// plane): XML forbids U+FFFE and U+FFFF and asks to avoid the rest.
bool NonCharacter(std::string_view utf8) {
  char32_t c = static_cast<unsigned char>(utf8[0]) & (utf8.size() == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < utf8.size(); ++i) c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// Text as XML takes it, whatever the bytes: valid UTF-8 (a file name need
// not be), markup characters escaped, controls as spaces, non-characters as
// U+FFFD.
std::string XmlText(std::string_view text) {
  std::string out;
  const std::string valid = ValidUtf8(text);
  for (std::size_t i = 0; i < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view c(valid.data() + i, n);
    i += n;
    if (n >= 3 && NonCharacter(c)) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    switch (c[0]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (lead < 0x20) out += ' ';
        else out += c;
    }
  }
  return out;
}

using Uv = ViewPoint;

struct View {
  const char* label;
  PreviewView view;
  double x, y;  // top left of the panel
};

const View kViews[] = {
    {"Top (X right, Y up)", PreviewView::kTop, kMargin, kTop},
    {"Isometric (from +X, -Y, +Z)", PreviewView::kIsometric, 2 * kMargin + kPanelWidth, kTop},
    {"Front (X right, Z up)", PreviewView::kFront, kMargin, kTop + kPanelHeight + kMargin},
    {"Right (Y right, Z up)", PreviewView::kRight, 2 * kMargin + kPanelWidth, kTop + kPanelHeight + kMargin},
};

// Maps a view's coordinates into its panel, centred, the same scale both ways.
class PanelMap {
 public:
  PanelMap(const View& view, const std::vector<Vec3>& points, const std::vector<AxisTick>& ticks) : view_(view) {
    bool first = true;
    auto take = [&](Vec3 p) {
      const Uv q = Project(view.view, p);
      if (first) {
        lo_ = hi_ = q;
        first = false;
      }
      lo_ = {std::min(lo_.u, q.u), std::min(lo_.v, q.v)};
      hi_ = {std::max(hi_.u, q.u), std::max(hi_.v, q.v)};
    };
    for (const Vec3& p : points) take(p);
    for (const AxisTick& t : ticks) {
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
    const Uv q = Project(view_.view, p);
    return Num(left_ + (q.u - lo_.u) * scale_) + " " + Num(bottom_ - (q.v - lo_.v) * scale_);
  }

 private:
  const View& view_;
  Uv lo_{0, 0}, hi_{0, 0};
  double scale_ = 1, left_ = 0, bottom_ = 0;
};

}  // namespace

ViewPoint Project(PreviewView view, Vec3 p) {
  switch (view) {
    case PreviewView::kTop: return {p.x, p.y};
    case PreviewView::kIsometric: return {(p.x + p.y) / std::sqrt(2.0), (-p.x + p.y + 2 * p.z) / std::sqrt(6.0)};
    case PreviewView::kFront: return {p.x, p.z};
    case PreviewView::kRight: return {p.y, p.z};
  }
  return {p.x, p.y};
}

// Simplifying a stretch costs up to its length squared (a zig-zag of growing
// amplitude gives up one point per split): stretches are cut every kStretch
// candidates, so that the work stays linear in the points, for at most one
// more drawn point per kStretch.
constexpr std::size_t kStretch = 256;

// First points close to the last candidate are left out (half the
// tolerance), then each stretch between candidates kept for sure (a change
// of move kind, the first and the last) is simplified (the other half).
void PointThinner::Add(const ToolpathPoint& p) {
  if (gaveUp_) return;
  const DrawnPoint point{count_++, PositionOf(p), p.feedMove};
  // A point where the move kind changes ends one run and starts the next.
  if (waiting_) Candidate(*waiting_, waiting_->index == 0 || waiting_->feedMove != point.feedMove);
  waiting_ = point;
}

void PointThinner::Finish() {
  if (gaveUp_ || !waiting_) return;
  Candidate(*waiting_, true);
  waiting_.reset();
  if (!gaveUp_) kept_.push_back(stretch_.back());
}

void PointThinner::Candidate(const DrawnPoint& point, bool fixed) {
  if (!fixed && !(Length(point.at - stretch_.back().at) > tolerance_ / 2)) return;
  stretch_.push_back(point);
  keep_.push_back(fixed);
  const std::size_t hi = stretch_.size() - 1;
  if (hi == 0 || (!fixed && hi < kStretch)) return;
  keep_[hi] = 1;
  CloseStretch();
}

void PointThinner::CloseStretch() {
  const std::size_t last = stretch_.size() - 1;
  stack_.assign(1, {0, last});
  while (!stack_.empty()) {
    const auto [lo, hi] = stack_.back();
    stack_.pop_back();
    const Vec3 a = stretch_[lo].at, b = stretch_[hi].at;
    double worst = tolerance_ / 2;
    std::size_t at = lo;
    for (std::size_t k = lo + 1; k < hi; ++k) {
      const double d = DistanceToSegment(stretch_[k].at, a, b);
      if (d > worst) {
        worst = d;
        at = k;
      }
    }
    if (at == lo) continue;
    keep_[at] = 1;
    stack_.emplace_back(lo, at);
    stack_.emplace_back(at, hi);
  }
  for (std::size_t k = 0; k < last; ++k) {
    if (keep_[k]) kept_.push_back(stretch_[k]);
  }
  if (kept_.size() > giveUpAbove_) {
    gaveUp_ = true;
    kept_ = {};
    stretch_ = {};
    keep_ = {};
    return;
  }
  stretch_.erase(stretch_.begin(), stretch_.begin() + static_cast<std::ptrdiff_t>(last));
  keep_.assign(1, 1);
}

std::vector<std::size_t> ThinPoints(const PointList& points, double tolerance) {
  PointThinner thinner(tolerance);
  points.ForEachRun([&thinner](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) thinner.Add(p[i]);
  });
  thinner.Finish();
  std::vector<std::size_t> kept;
  kept.reserve(thinner.kept().size());
  for (const DrawnPoint& d : thinner.kept()) kept.push_back(d.index);
  return kept;
}

void PreviewBuilder::Measure(const ToolpathPoint& p) {
  ++points_;
  rapidPoints_ += p.feedMove == 0;
  // Points no drawing can place (not finite, or astronomically far) are left out and counted.
  if (!Drawable(p)) return;
  ++drawable_;
  const Vec3 at = PositionOf(p);
  if (!min_) min_ = max_ = at;
  min_ = Vec3{std::min(min_->x, at.x), std::min(min_->y, at.y), std::min(min_->z, at.z)};
  max_ = Vec3{std::max(max_->x, at.x), std::max(max_->y, at.y), std::max(max_->z, at.z)};
}

void PreviewBuilder::StartDrawing() {
  const Vec3 size = min_ ? *max_ - *min_ : Vec3{};
  span_ = std::max({size.x, size.y, size.z});
  if (!(span_ > 0) || !std::isfinite(span_)) span_ = 1;
  // The finest tolerance is about half a pixel; coarser ones are drawn only
  // when it keeps too many points, the last whatever it keeps.
  double tolerance = span_ / 1000;
  std::vector<double> tolerances = {tolerance};
  while (tolerance < span_) tolerances.push_back(tolerance *= 2);
  for (const double t : tolerances) levels_.emplace_back(t, options_.maxDrawnPoints);
  sampleEvery_ = std::max<std::size_t>(1, (drawable_ + options_.maxDrawnPoints - 1) / std::max<std::size_t>(1, options_.maxDrawnPoints));
  tickEvery_ = options_.tickEvery > 0 ? options_.tickEvery : std::max<std::size_t>(1, (drawable_ + 149) / 150);
}

void PreviewBuilder::Draw(const ToolpathPoint& p) {
  if (!Drawable(p)) return;
  const std::size_t index = drawIndex_++;
  if (index % tickEvery_ == 0) {
    const Vec3 at = PositionOf(p), axis = AxisOf(p);
    if (std::isfinite(Length(axis))) ticks_.push_back({at, at + (span_ * 0.04) * axis});
  }
  for (PointThinner& level : levels_) level.Add(p);
  sampleFeed_ = sampleFeed_ || p.feedMove != 0;
  if (index % sampleEvery_ == 0 || index + 1 == drawable_) {
    sampled_.push_back({index, PositionOf(p), sampleFeed_ ? 1 : 0});
    sampleFeed_ = false;
  }
}

namespace {

// A held toolpath through both of the builder's passes.
PreviewBuilder BuiltFrom(const ToolpathOperation& op, const PreviewOptions& options) {
  PreviewBuilder preview(options);
  op.points.ForEachRun([&preview](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) preview.Measure(p[i]);
  });
  preview.StartDrawing();
  op.points.ForEachRun([&preview](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) preview.Draw(p[i]);
  });
  return preview;
}

}  // namespace

PreviewDrawing DrawPreview(const ToolpathOperation& op, const PreviewOptions& options) {
  return BuiltFrom(op, options).Finish();
}

std::string RenderPreviewSvg(const ToolpathOperation& op, const PreviewOptions& options) {
  return BuiltFrom(op, options).Render(op.ToolNumber, op.SpindleSpeed);
}

PreviewDrawing PreviewBuilder::Finish() {
  PreviewDrawing d;
  bool chosen = false;  // the finest level that kept few enough points
  for (PointThinner& level : levels_) {
    level.Finish();
    if (!chosen && !level.gaveUp()) {
      d.drawn = level.kept();
      chosen = true;
    }
  }
  // Every level gave up (more feed/rapid changes than the bound): every n-th point.
  if (!chosen) {
    d.drawn = sampled_;
    d.sampledEvery = sampleEvery_;
  }
  levels_.clear();
  d.ticks = ticks_;
  d.tickEvery = tickEvery_;
  d.points = points_;
  d.rapidPoints = rapidPoints_;
  d.drawable = drawable_;
  d.min = min_;
  d.max = max_;
  return d;
}

std::string PreviewBuilder::Render(std::int32_t toolNumber, std::int32_t spindleSpeed) {
  const PreviewOptions& options = options_;
  const PreviewDrawing drawing = Finish();
  const std::vector<DrawnPoint>& drawn = drawing.drawn;
  std::vector<Vec3> drawnPositions;
  drawnPositions.reserve(drawn.size());
  for (const DrawnPoint& d : drawn) drawnPositions.push_back(d.at);
  const std::vector<AxisTick>& ticks = ticks_;
  const std::size_t leftOut = points_ - drawable_;
  const std::size_t tickEvery = tickEvery_;
  const std::size_t rapidCount = rapidPoints_;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight) +
         "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
  svg += "<title>Toolpath preview: " + XmlText(options.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Num(kMargin) + "\" y=\"26\" font-size=\"17\" font-weight=\"bold\">" + XmlText(options.title) +
         " \xE2\x80\x94 tool " + std::to_string(toolNumber) + ", spindle " + std::to_string(spindleSpeed) +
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
      const int kind = drawn[k].feedMove != 0 ? 1 : 0;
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
    for (const AxisTick& t : ticks) {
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
    if (drawable_ == 0) {
      svg += "<text x=\"" + Num(view.x + kPanelWidth / 2) + "\" y=\"" + Num(view.y + kPanelHeight / 2) +
             "\" text-anchor=\"middle\" fill=\"#888888\">no points</text>\n";
    }
    svg += "</g>\n";
  }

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
  svg += "<text x=\"" + Num(kMargin) + "\" y=\"" + Num(y + 22) + "\">" + std::to_string(points_) +
         " points (" + std::to_string(points_ - rapidCount) + " feed, " + std::to_string(rapidCount) +
         " rapid), " +
         std::to_string(drawn.size()) + " drawn" +
         (drawing.sampledEvery == 0 || drawn.empty() ? std::string() : " (1 in " + std::to_string(drawing.sampledEvery) + ": too many changes between feed and rapid to draw each)") +
         (leftOut > 0 ? ", " + std::to_string(leftOut) + " left out: not finite or beyond 1e9 mm" : std::string()) +
         "</text>\n";
  std::string extentText = "extents: none";
  if (min_) {
    extentText = "extents (mm): X " + Fixed3(min_->x) + " .. " + Fixed3(max_->x) + ", Y " + Fixed3(min_->y) + " .. " +
                 Fixed3(max_->y) + ", Z " + Fixed3(min_->z) + " .. " + Fixed3(max_->z);
  }
  svg += "<text x=\"" + Num(kMargin) + "\" y=\"" + Num(y + 42) + "\">" + extentText + "</text>\n";
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace kelvo::extended
