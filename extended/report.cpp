/*
 * Turns a finished reading into a ConversionReport and renders that as a text table or as JSON.
 * The points run through a PointTally, either here from the reading's own list or earlier by a
 * caller whose reading kept none, and FillPoints copies the totals into the report. CommonReport
 * fills what both dialects share; the extended overloads add arcs, splines, cycles, drives and
 * tools. Both formatters read nothing but the report, so version and frame stay empty unless the
 * caller sets them before formatting.
 */
#include "extended/report.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/display_text.h"
#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/outcome_text.h"
#include "extended/text_format.h"

namespace kelvo::extended {
namespace {

std::string Fixed3(double v) { return Fixed(v, 3); }

// The separator is added once the text holds something, so an empty list gives an empty string.
std::string LineList(const std::vector<std::size_t>& lines, const char* separator) {
  std::string text;
  for (const std::size_t line : lines) {
    if (!text.empty()) text += separator;
    text += std::to_string(line);
  }
  return text;
}

// The width counts bytes, and longer text comes back whole, never cut. "12" padded to 5 on the
// right side becomes three blanks and "12".
std::string Padded(std::string text, std::size_t width, bool right = false) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// Millimetres to the micrometre, as the text report shows them; null for a
// value that is no number.
nlohmann::ordered_json JsonLength(double v) {
  if (!std::isfinite(v)) return nullptr;
  // 1.23456 becomes 1234.56, rounds to 1235 and comes out as 1.235.
  const double rounded = std::round(v * 1000.0) / 1000.0;
  return std::isfinite(rounded) ? rounded : v;  // too big to round: already whole
}

// Three plain values in braces make a JSON array, [x, y, z].
nlohmann::ordered_json JsonPoint(Vec3 p) { return {JsonLength(p.x), JsonLength(p.y), JsonLength(p.z)}; }

// Overwrites each field it touches, so a second call with another tally replaces the first one's
// figures. Tool and spindle come from the operation, not from the tally.
void FillPoints(ConversionReport& r, const PointTally& tally, const ToolpathOperation& op) {
  r.points = tally.points;
  r.rapidPoints = tally.rapidPoints;
  r.tool = op.ToolNumber;
  r.spindle = op.SpindleSpeed;
  r.extents = tally.extents;
  r.outOfRange = tally.outOfRange;
  r.seconds = tally.seconds;
  r.feeds = tally.feeds;
}

void FillPoints(ConversionReport& r, const ToolpathOperation& op) {
  PointTally tally;
  tally.Add(op.points);
  FillPoints(r, tally, op);
}

}  // namespace

// Hours, minutes and whole seconds: "1:02:03".
std::string ClockText(double seconds) {
  // Rounded before the split into parts: 59.6 s gives "0:01:00", where rounding the seconds last
  // would give a 60.
  const double whole = std::round(seconds);
  // NaN fails every comparison, so the negated form sends it to "?" along with positive infinity
  // and anything from 1e15 up. Casting NaN or infinity to an integer is undefined.
  if (!(whole < 1e15)) return "?";
  const auto s = static_cast<long long>(whole);
  // For 3723 s: 3723 / 60 is 62, and 62 % 60 leaves 2 minutes; 3723 % 60 leaves 3 seconds; 3723 /
  // 3600 is 1 hour.
  const std::string mm = std::to_string(s / 60 % 60), ss = std::to_string(s % 60);
  return std::to_string(s / 3600) + ":" + (mm.size() < 2 ? "0" : "") + mm + ":" + (ss.size() < 2 ? "0" : "") + ss;
}

bool Drawable(const ToolpathPoint& p) {
  for (const double v : {p.x, p.y, p.z}) {
    // Written as a negated "within" so that NaN is refused too; exactly 1e9 still passes.
    if (!(std::fabs(v) <= kDrawableCoordinate)) return false;
  }
  return true;
}

std::optional<Extents> ExtentsOf(const PointList& points) {
  PointTally tally;
  tally.Add(points);
  return tally.extents;
}

// Counts and the feed range are taken before the drawable check, so a point that cannot be drawn
// still shows in them. Extents and time take drawable points alone.
void PointTally::Add(const ToolpathPoint& p) {
  ++points;
  rapidPoints += p.feedMove == 0;
  if (p.feedMove != 0) {
    // The first feed move sets both ends; starting from FeedRange's zeros would pin the minimum at
    // 0.
    if (!feeds) feeds = FeedRange{p.feed, p.feed};
    feeds->min = std::min(feeds->min, p.feed);
    feeds->max = std::max(feeds->max, p.feed);
  }
  if (!Drawable(p)) {
    ++outOfRange;
    // Forgetting the previous point drops both segments that touch this one. For A, bad, B the
    // time gets neither A to bad nor bad to B, and no straight A to B either; B starts afresh.
    last_.reset();
    return;
  }
  const Vec3 at{p.x, p.y, p.z};
  // Millimetres over mm/s: 30 mm at a feed of 10 adds 3 s. The first point has no segment before
  // it.
  if (last_ && p.feed > 0) seconds += Length(at - *last_) / p.feed;
  last_ = at;
  if (!extents) extents = Extents{{p.x, p.y, p.z}, {p.x, p.y, p.z}};
  Extents& e = *extents;
  e.min = {std::min(e.min.x, p.x), std::min(e.min.y, p.y), std::min(e.min.z, p.z)};
  e.max = {std::max(e.max.x, p.x), std::max(e.max.y, p.y), std::max(e.max.z, p.z)};
}

// last_ lives on between runs and between calls, so the segment joining two parts is timed as
// well. That is why parts must come in path order.
void PointTally::Add(const PointList& more) {
  more.ForEachRun([this](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Add(p[i]);
  });
}

namespace {

// What both dialects' readings report alike.
template <class Reading>
ConversionReport CommonReport(const Reading& reading, std::string file, const char* dialect) {
  ConversionReport r;
  r.file = std::move(file);
  r.dialect = dialect;
  r.passedOver = reading.passedOver.entries();
  r.alsoPassedOver = reading.passedOver.others();
  // A reading that kept no points gets zero counts and no extents here; the overloads given a
  // PointTally fill these fields again afterwards.
  FillPoints(r, reading.op);
  r.inch = reading.inch;
  r.unitsFrom = reading.unitsFrom;
  return r;
}

// A how as the report words it: English, and no longer than a how ever was
// (an argument may quote the file).
std::string HowText(const How& how) {
  std::string text = Worded(how);
  // The cut counts bytes and may fall inside a multi-byte character; the JSON dump then replaces
  // the broken sequence.
  if (text.size() > PassedOverLog::kMaxHow) text.resize(PassedOverLog::kMaxHow);
  return text;
}

}  // namespace

ConversionReport MakeReport(const DefaultReading& reading, std::string file) {
  return CommonReport(reading, std::move(file), "default");
}

ConversionReport MakeReport(const DefaultReading& reading, const PointTally& points, std::string file) {
  ConversionReport r = CommonReport(reading, std::move(file), "default");
  // Must follow CommonReport, which would otherwise overwrite the caller's tally with one of the
  // reading's own points.
  FillPoints(r, points, reading.op);
  return r;
}

ConversionReport MakeReport(const ExtendedReading& reading, std::string file) {
  PointTally points;
  points.Add(reading.op.points);
  return MakeReport(reading, points, std::move(file));
}

ConversionReport MakeReport(const ExtendedReading& reading, const PointTally& points, std::string file) {
  ConversionReport r = CommonReport(reading, std::move(file), "extended");
  FillPoints(r, points, reading.op);
  r.arcs = reading.arcStatements;
  r.arcPoints = reading.arcPoints;
  r.splines = reading.splines;
  r.splinePoints = reading.splinePoints;
  r.cycles = reading.cycles;
  r.holes = reading.holes;
  r.holePoints = reading.holePoints;
  r.drives = reading.drives;
  r.drivePoints = reading.drivePoints;
  for (const ToolLoad& t : reading.tools) r.tools.push_back({t.number, t.line, t.points});
  return r;
}

std::string FormatReportText(const ConversionReport& r) {
  std::string t = "Report on " + TerminalSafe(r.file) + " (" + r.dialect + " reading" +
                  (r.frame.empty() ? "" : ", " + r.frame + " frame") + ")\n\n";
  if (r.passedOver.empty()) {
    t += "Passed over, with motion or machine state: nothing\n";
  } else {
    t += "Passed over, with motion or machine state:\n";
    // The starting widths are the lengths of the headings "Statement", "How" and "Count", so short
    // entries never make a column narrower than its title.
    std::size_t wordWidth = 9, howWidth = 3, countWidth = 5;
    for (const PassedOverEntry& e : r.passedOver) {
      // Measured on the same TerminalSafe text that is printed below; measuring the raw word could
      // put the columns out of line.
      wordWidth = std::max(wordWidth, TerminalSafe(e.word).size());
      howWidth = std::max(howWidth, TerminalSafe(HowText(e.how)).size());
      countWidth = std::max(countWidth, std::to_string(e.count).size());
    }
    t += "  " + Padded("Statement", wordWidth) + "  " + Padded("How", howWidth) + "  " + Padded("Count", countWidth, true) +
         "  First lines\n";
    for (const PassedOverEntry& e : r.passedOver) {
      t += "  " + Padded(TerminalSafe(e.word), wordWidth) + "  " + Padded(TerminalSafe(HowText(e.how)), howWidth) + "  " +
           Padded(std::to_string(e.count), countWidth, true) + "  " + LineList(e.lines, ", ") + "\n";
    }
  }
  if (!r.alsoPassedOver.empty()) {
    t += "Also passed over:";
    for (std::size_t i = 0; i < r.alsoPassedOver.size(); ++i) {
      t += (i == 0 ? " " : ", ") + TerminalSafe(r.alsoPassedOver[i].first) + " " +
           std::to_string(r.alsoPassedOver[i].second);
    }
    t += "\n";
  }
  t += "\nPoints    " + std::to_string(r.points) + " (" + std::to_string(r.points - r.rapidPoints) + " feed, " +
       std::to_string(r.rapidPoints) + " rapid)\n";
  // The default dialect leaves these counts at zero, so their lines are left out here. The JSON
  // writes them for both dialects.
  if (r.dialect == "extended") {
    t += "Arcs      " + std::to_string(r.arcs) + " CIRCLE statements, " + std::to_string(r.arcPoints) +
         " points added\n";
    t += "Splines   " + std::to_string(r.splines) + " NURBS statements, " + std::to_string(r.splinePoints) +
         " points added\n";
    t += "Holes     " + std::to_string(r.holes) + " in " + std::to_string(r.cycles) + " CYCLE statements, " +
         std::to_string(r.holePoints) + " points\n";
    t += "Drives    " + std::to_string(r.drives) + " GOFWD/GOBACK/GOLFT/GORGT statements, " +
         std::to_string(r.drivePoints) + " points\n";
  }
  t += "Tool      " + std::to_string(r.tool) + "\n";
  // A single tool already stands on the line above.
  if (r.tools.size() > 1) {
    t += "Tools    ";
    for (std::size_t i = 0; i < r.tools.size(); ++i) {
      // "Tools" and its blanks take nine columns; the first separator supplies the tenth, lining
      // up with the other values.
      t += std::string(i == 0 ? " " : "; ") + std::to_string(r.tools[i].number) + " from line " +
           std::to_string(r.tools[i].line) + ": " + std::to_string(r.tools[i].points) + " points";
    }
    t += "\n";
  }
  t += "Spindle   " + std::to_string(r.spindle) + "\n";
  t += "Units     " + std::string(r.inch ? "inch" : "mm") + " (" + TerminalSafe(r.unitsFrom) + ")\n";
  if (r.outOfRange > 0) {
    t += "Range     " + std::to_string(r.outOfRange) +
         " points not finite or beyond 1e9 mm: left out of the extents and the preview\n";
  }
  if (!r.extents) {
    t += "Extents   none: no points\n";
  } else {
    const Extents& e = *r.extents;
    t += "Extents   X " + Fixed3(e.min.x) + " .. " + Fixed3(e.max.x) + " mm\n";
    t += "          Y " + Fixed3(e.min.y) + " .. " + Fixed3(e.max.y) + " mm\n";
    t += "          Z " + Fixed3(e.min.z) + " .. " + Fixed3(e.max.z) + " mm\n";
  }
  t += "Time      " + Fixed3(r.seconds) + " s (" + ClockText(r.seconds) + "), estimated: each move's length over its feed\n";
  return t;
}

// Strings go in without TerminalSafe, since the dump itself escapes quotes and control characters
// below 0x20.
std::string FormatReportJson(const ConversionReport& r) {
  using Json = nlohmann::ordered_json;  // fields in the order people read them
  Json j;
  j["version"] = r.version;
  j["file"] = r.file;
  j["dialect"] = r.dialect;
  if (!r.frame.empty()) j["frame"] = r.frame;
  // Set before the loop so that an empty list is written as [] instead of the key being absent;
  // alsoPassedOver and tools do the same.
  j["passedOver"] = Json::array();
  for (const PassedOverEntry& e : r.passedOver) {
    // Each inner pair begins with a string, which makes the library build an object from the
    // braces.
    j["passedOver"].push_back({{"statement", e.word}, {"how", HowText(e.how)}, {"count", e.count}, {"firstLines", e.lines}});
  }
  j["alsoPassedOver"] = Json::object();
  // The word is the key, so a word listed twice would keep its last count.
  for (const auto& [word, count] : r.alsoPassedOver) j["alsoPassedOver"][word] = count;
  j["points"] = r.points;
  j["feedPoints"] = r.points - r.rapidPoints;
  j["rapidPoints"] = r.rapidPoints;
  j["estimatedSeconds"] = std::round(r.seconds * 1000.0) / 1000.0;
  j["arcs"] = {{"statements", r.arcs}, {"points", r.arcPoints}};
  j["splines"] = {{"statements", r.splines}, {"points", r.splinePoints}};
  j["cycles"] = {{"statements", r.cycles}, {"holes", r.holes}, {"points", r.holePoints}};
  j["drives"] = {{"statements", r.drives}, {"points", r.drivePoints}};
  j["tool"] = r.tool;
  j["tools"] = Json::array();
  for (const ConversionReport::Tool& t : r.tools) {
    j["tools"].push_back({{"tool", t.number}, {"line", t.line}, {"points", t.points}});
  }
  j["outOfRange"] = r.outOfRange;
  j["spindle"] = r.spindle;
  j["units"] = r.inch ? "inch" : "mm";
  j["unitsFrom"] = r.unitsFrom;
  // Without extents the value is null, and the key is still there.
  j["extents"] = r.extents ? Json{{"min", JsonPoint(r.extents->min)}, {"max", JsonPoint(r.extents->max)}} : Json();
  // Text from the file need not be UTF-8 (a code page's bytes): replaced, not refused.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace kelvo::extended
