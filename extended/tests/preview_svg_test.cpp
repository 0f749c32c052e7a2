#include "extended/preview_svg.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "extended/vec3.h"

namespace kelvo::extended {
namespace {

ToolpathPoint Point(double x, double y, double z, bool rapid = false) {
  ToolpathPoint p;
  p.feedMove = rapid ? 0 : 1;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// Checks that `xml` is well-formed as far as this writer can go wrong: tags
// nest and close, attribute values are quoted, '&' only starts the entities
// we write. Returns the first problem, or an empty text.
std::string XmlProblem(const std::string& xml) {
  std::vector<std::string> open;
  std::size_t i = 0;
  if (xml.starts_with("<?xml")) i = xml.find("?>") + 2;
  while (i < xml.size()) {
    if (xml[i] == '&') {
      const std::size_t semi = xml.find(';', i);
      const std::string entity = xml.substr(i, semi == std::string::npos ? 10 : semi + 1 - i);
      if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;") return "bad entity " + entity;
      i = semi + 1;
      continue;
    }
    if (xml[i] == '>') return "stray > at " + std::to_string(i);
    if (xml[i] != '<') {
      ++i;
      continue;
    }
    const bool closing = xml[i + 1] == '/';
    std::size_t p = i + (closing ? 2 : 1);
    const std::size_t nameEnd = xml.find_first_of(" />\n", p);
    const std::string name = xml.substr(p, nameEnd - p);
    if (name.empty()) return "empty tag name at " + std::to_string(i);
    p = nameEnd;
    for (;;) {  // attributes
      while (p < xml.size() && (xml[p] == ' ' || xml[p] == '\n')) ++p;
      if (p >= xml.size()) return "unclosed tag " + name;
      if (xml[p] == '>' || xml.compare(p, 2, "/>") == 0) break;
      const std::size_t eq = xml.find('=', p);
      if (eq == std::string::npos || xml[eq + 1] != '"') return "unquoted attribute in " + name;
      const std::size_t close = xml.find('"', eq + 2);
      if (close == std::string::npos) return "unterminated attribute in " + name;
      const std::string value = xml.substr(eq + 2, close - eq - 2);
      if (value.find('<') != std::string::npos) return "< in attribute of " + name;
      p = close + 1;
    }
    const bool selfClosing = xml[p] == '/';
    i = p + (selfClosing ? 2 : 1);
    if (closing) {
      if (open.empty() || open.back() != name) return "mismatched </" + name + ">";
      open.pop_back();
    } else if (!selfClosing) {
      open.push_back(name);
    }
    if (open.empty() && !closing && !selfClosing) return "";
  }
  return open.empty() ? "" : "unclosed <" + open.back() + ">";
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

ToolpathOperation SmallJob() {
  ToolpathOperation op;
  op.ToolNumber = 3;
  op.SpindleSpeed = 12000;
  op.points.push_back(Point(0, 0, 50, true));
  op.points.push_back(Point(10, 0, 5));
  op.points.push_back(Point(20, 10, 5));
  op.points.push_back(Point(20, 10, 60, true));
  op.points.push_back(Point(40, 10, 60, true));
  op.points.push_back(Point(40, 10, 5));
  return op;
}

TEST(PreviewSvg, IsWellFormedWithFourViewsAndALegend) {
  const std::string svg = RenderPreviewSvg(SmallJob(), {"a<b> & \"c\".apt", 1});
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_EQ(Count(svg, "<g class=\"view\">"), 4u);
  for (const char* label : {"Top (X right, Y up)", "Front (X right, Z up)", "Right (Y right, Z up)", "Isometric"}) {
    EXPECT_EQ(Count(svg, label), 1u) << label;
  }
  EXPECT_EQ(Count(svg, "class=\"feed\""), 4u);
  EXPECT_EQ(Count(svg, "class=\"rapid\""), 4u);
  EXPECT_EQ(Count(svg, "class=\"tool-axis\""), 4u);
  EXPECT_EQ(Count(svg, "a&lt;b&gt; &amp; &quot;c&quot;.apt"), 2u);  // title and heading
  EXPECT_NE(svg.find("tool axis every 1 points"), std::string::npos);
  EXPECT_NE(svg.find("6 points (3 feed, 3 rapid), 6 drawn"), std::string::npos);
  EXPECT_NE(svg.find("extents (mm): X 0.000 .. 40.000, Y 0.000 .. 10.000, Z 5.000 .. 60.000"), std::string::npos);
}

// A file name may hold any bytes; the SVG holds only characters XML allows.
TEST(PreviewSvg, FileNamesBecomeCharactersXmlAllows) {
  const std::string replaced = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string title, shown;
  } cases[] = {
      {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE\xEF\xBF\xBF.apt", "a" + replaced + replaced + ".apt"},
      {"other non-characters", "\xEF\xB7\x90\xF0\x9F\xBF\xBF\xF4\x8F\xBF\xBE", replaced + replaced + replaced},
      {"controls", "a\x01\x1B[2Jb", "a  [2Jb"},
      {"not UTF-8", "caf\xE9", "caf" + replaced},
      {"neighbours kept", "\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xF0\x9F\xBF\xBDアイ",
       "\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xF0\x9F\xBF\xBDアイ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = RenderPreviewSvg(SmallJob(), {c.title, 1});
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_EQ(Count(svg, ">Toolpath preview: " + c.shown + "<"), 1u);
    EXPECT_EQ(Count(svg, c.shown), 2u);  // title and heading
  }
}

TEST(PreviewSvg, FeedAndRapidMovesGoToTheirOwnPaths) {
  const std::string svg = RenderPreviewSvg(SmallJob(), {"job", 100});
  // Top view: two feed moves, two rapid moves, one feed move (the first point has no move to it).
  const std::size_t rapid = svg.find("class=\"rapid\"");
  const std::size_t feed = svg.find("class=\"feed\"");
  const std::string rapidPath = svg.substr(rapid, svg.find("/>", rapid) - rapid);
  const std::string feedPath = svg.substr(feed, svg.find("/>", feed) - feed);
  EXPECT_EQ(Count(rapidPath, "M"), 1u) << rapidPath;
  EXPECT_EQ(Count(rapidPath.substr(rapidPath.find(" d=")), "."), 6u) << rapidPath;  // three points of two numbers
  EXPECT_EQ(Count(feedPath, "M"), 2u) << feedPath;
  EXPECT_EQ(Count(svg, "tool-axis"), 4u);
  const std::size_t ticks = svg.find("class=\"tool-axis\"");
  EXPECT_EQ(Count(svg.substr(ticks, svg.find("/>", ticks) - ticks), "M"), 1u);  // one point in a hundred
}

TEST(PreviewSvg, EmptyToolpathSaysSo) {
  const std::string svg = RenderPreviewSvg(ToolpathOperation{}, {"empty"});
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_EQ(Count(svg, ">no points</text>"), 4u);
  EXPECT_NE(svg.find("extents: none"), std::string::npos);
}

// Largest distance of a point of `points` from the polyline through `kept`.
double Deviation(const PointList& points, const std::vector<std::size_t>& kept) {
  double worst = 0;
  for (std::size_t k = 1; k < kept.size(); ++k) {
    const ToolpathPoint &a = points[kept[k - 1]], &b = points[kept[k]];
    const Vec3 pa{a.x, a.y, a.z}, ab = Vec3{b.x, b.y, b.z} - pa;
    for (std::size_t i = kept[k - 1]; i <= kept[k]; ++i) {
      const Vec3 p = Vec3{points[i].x, points[i].y, points[i].z};
      const double t = std::clamp(Dot(p - pa, ab) / std::max(Dot(ab, ab), 1e-300), 0.0, 1.0);
      worst = std::max(worst, Length(p - (pa + t * ab)));
    }
  }
  return worst;
}

TEST(PreviewSvg, ThinningStaysWithinTheTolerance) {
  PointList spiral, zigzag;
  for (int i = 0; i < 20000; ++i) {  // a climbing spiral
    const double t = i * 0.01;
    spiral.push_back(Point(t * std::cos(t), t * std::sin(t), 0.01 * t));
  }
  // A zig-zag of growing amplitude: each split of the stretch gives up only
  // its last point, the case that made thinning quadratic.
  for (int i = 0; i < 50000; ++i) zigzag.push_back(Point(i, i % 2 == 0 ? i : -i, 0));
  for (const PointList* points : {&spiral, &zigzag}) {
    for (const double tolerance : {0.001, 0.05, 1.0}) {
      SCOPED_TRACE(testing::Message() << (points == &spiral ? "spiral " : "zig-zag ") << tolerance);
      const std::vector<std::size_t> kept = ThinPoints(*points, tolerance);
      EXPECT_EQ(kept.front(), 0u);
      EXPECT_EQ(kept.back(), points->size() - 1);
      EXPECT_LE(Deviation(*points, kept), tolerance);
      if (points == &spiral) {
        EXPECT_LT(kept.size(), points->size());
      }
    }
  }
}

TEST(PreviewSvg, ThinningKeepsEveryChangeBetweenFeedAndRapid) {
  PointList points;
  for (int i = 0; i < 1000; ++i) points.push_back(Point(i, 0, 0, (i / 10) % 2 == 1));  // ten feed, ten rapid, ...
  const std::vector<std::size_t> kept = ThinPoints(points, 1.0);
  std::vector<std::size_t> expected{0};
  for (std::size_t i = 9; i + 1 < 1000; i += 10) expected.push_back(i);
  expected.push_back(999);
  EXPECT_EQ(kept, expected);
}

TEST(PreviewSvg, StaysSmallForBigToolpaths) {
  ToolpathOperation op;
  for (int i = 0; i < 1000000; ++i) {  // a million points of dense, noisy zigzag
    const double t = i * 0.001;
    op.points.push_back(Point(std::fmod(t, 100.0), t * 0.1 + 0.3 * std::sin(i * 1.7), 0.2 * std::cos(i * 0.9), i % 5000 == 0));
  }
  const std::string svg = RenderPreviewSvg(op, {"big"});
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_LT(svg.size(), std::size_t{3} << 20);
  const std::size_t drawn = svg.find(" drawn</text>");
  ASSERT_NE(drawn, std::string::npos);
  const std::size_t comma = svg.rfind(", ", drawn);
  EXPECT_LE(std::stoul(svg.substr(comma + 2, drawn - comma - 2)), PreviewOptions{}.maxDrawnPoints);
}

// Changes between feed and rapid are kept while they fit; more than the
// bound of them and the drawing takes every n-th point, whatever the pattern.
TEST(PreviewSvg, AlternatingMovesStayWithinTheBound) {
  const struct {
    const char* name;
    bool (*rapid)(int i);
  } patterns[] = {
      {"every point", [](int i) { return i % 2 == 1; }},
      {"pairs", [](int i) { return (i / 2) % 2 == 1; }},
      {"irregular", [](int i) { return (i * 7919) % 13 < 5; }},
  };
  constexpr std::size_t kBound = 500;
  for (const auto& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    ToolpathOperation op;
    for (int i = 0; i < 20000; ++i) op.points.push_back(Point(i % 100, i / 100, 0, pattern.rapid(i)));
    PreviewOptions options{"alternating"};
    options.maxDrawnPoints = kBound;
    const std::string svg = RenderPreviewSvg(op, options);
    EXPECT_EQ(XmlProblem(svg), "");
    const std::size_t drawn = svg.find(" drawn (1 in 40: ");
    ASSERT_NE(drawn, std::string::npos);
    const std::size_t comma = svg.rfind(", ", drawn);
    EXPECT_LE(std::stoul(svg.substr(comma + 2, drawn - comma - 2)), kBound + 1);
    EXPECT_NE(svg.find("class=\"feed\""), std::string::npos);
  }
}

}  // namespace
}  // namespace kelvo::extended
