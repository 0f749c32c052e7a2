#include "extended/report.h"

#include <algorithm>
#include <cmath>

#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/text_format.h"

namespace kelvo::extended {
namespace {

std::string Fixed3(double v) { return Fixed(v, 3); }

std::string LineList(const std::vector<std::size_t>& lines, const char* separator) {
  std::string text;
  for (const std::size_t line : lines) {
    if (!text.empty()) text += separator;
    text += std::to_string(line);
  }
  return text;
}

std::string Padded(std::string text, std::size_t width, bool right = false) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonNumber(double v) { return std::isfinite(v) ? Fixed3(v) : std::string("null"); }

std::string JsonPoint(Vec3 p) {
  std::string text(1, '[');
  text += JsonNumber(p.x);
  text += ", ";
  text += JsonNumber(p.y);
  text += ", ";
  text += JsonNumber(p.z);
  return text + "]";
}

void FillPoints(ConversionReport& r, const ToolpathOperation& op) {
  r.points = op.points.size();
  op.points.ForEachRun([&r](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) r.rapidPoints += p[i].feedMove == 0;
  });
  r.tool = op.ToolNumber;
  r.spindle = op.SpindleSpeed;
  r.extents = ExtentsOf(op.points);
  op.points.ForEachRun([&r](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) r.outOfRange += !Drawable(p[i]);
  });
}

}  // namespace

bool Drawable(const ToolpathPoint& p) {
  for (const double v : {p.x, p.y, p.z}) {
    if (!(std::fabs(v) <= kDrawableCoordinate)) return false;
  }
  return true;
}

std::optional<Extents> ExtentsOf(const PointList& points) {
  std::optional<Extents> box;
  points.ForEachRun([&box](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!Drawable(p[i])) continue;
      if (!box) box = Extents{{p[i].x, p[i].y, p[i].z}, {p[i].x, p[i].y, p[i].z}};
      Extents& e = *box;
      e.min = {std::min(e.min.x, p[i].x), std::min(e.min.y, p[i].y), std::min(e.min.z, p[i].z)};
      e.max = {std::max(e.max.x, p[i].x), std::max(e.max.y, p[i].y), std::max(e.max.z, p[i].z)};
    }
  });
  return box;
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
  FillPoints(r, reading.op);
  r.inch = reading.inch;
  r.unitsFrom = reading.unitsFrom;
  return r;
}

}  // namespace

ConversionReport MakeReport(const DefaultReading& reading, std::string file) {
  return CommonReport(reading, std::move(file), "default");
}

ConversionReport MakeReport(const ExtendedReading& reading, std::string file) {
  ConversionReport r = CommonReport(reading, std::move(file), "extended");
  r.arcs = reading.arcs.size();
  for (const ArcRecord& arc : reading.arcs) r.arcPoints += arc.end - arc.first;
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
  std::string t = "Report on " + r.file + " (" + r.dialect + " reading)\n\n";
  if (r.passedOver.empty()) {
    t += "Passed over, with motion or machine state: nothing\n";
  } else {
    t += "Passed over, with motion or machine state:\n";
    std::size_t wordWidth = 9, howWidth = 3, countWidth = 5;
    for (const PassedOverEntry& e : r.passedOver) {
      wordWidth = std::max(wordWidth, e.word.size());
      howWidth = std::max(howWidth, e.how.size());
      countWidth = std::max(countWidth, std::to_string(e.count).size());
    }
    t += "  " + Padded("Statement", wordWidth) + "  " + Padded("How", howWidth) + "  " + Padded("Count", countWidth, true) +
         "  First lines\n";
    for (const PassedOverEntry& e : r.passedOver) {
      t += "  " + Padded(e.word, wordWidth) + "  " + Padded(e.how, howWidth) + "  " +
           Padded(std::to_string(e.count), countWidth, true) + "  " + LineList(e.lines, ", ") + "\n";
    }
  }
  if (!r.alsoPassedOver.empty()) {
    t += "Also passed over:";
    for (std::size_t i = 0; i < r.alsoPassedOver.size(); ++i) {
      t += (i == 0 ? " " : ", ") + r.alsoPassedOver[i].first + " " + std::to_string(r.alsoPassedOver[i].second);
    }
    t += "\n";
  }
  t += "\nPoints    " + std::to_string(r.points) + " (" + std::to_string(r.points - r.rapidPoints) + " feed, " +
       std::to_string(r.rapidPoints) + " rapid)\n";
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
  if (r.tools.size() > 1) {
    t += "Tools    ";
    for (std::size_t i = 0; i < r.tools.size(); ++i) {
      t += std::string(i == 0 ? " " : "; ") + std::to_string(r.tools[i].number) + " from line " +
           std::to_string(r.tools[i].line) + ": " + std::to_string(r.tools[i].points) + " points";
    }
    t += "\n";
  }
  t += "Spindle   " + std::to_string(r.spindle) + "\n";
  t += "Units     " + std::string(r.inch ? "inch" : "mm") + " (" + r.unitsFrom + ")\n";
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
  return t;
}

std::string FormatReportJson(const ConversionReport& r) {
  std::string j = "{\n";
  j += "  \"file\": " + JsonString(r.file) + ",\n";
  j += "  \"dialect\": " + JsonString(r.dialect) + ",\n";
  j += "  \"passedOver\": [";
  for (std::size_t i = 0; i < r.passedOver.size(); ++i) {
    const PassedOverEntry& e = r.passedOver[i];
    j += std::string(i == 0 ? "\n" : ",\n") + "    {\"statement\": " + JsonString(e.word) + ", \"how\": " +
         JsonString(e.how) + ", \"count\": " + std::to_string(e.count) + ", \"firstLines\": [" +
         LineList(e.lines, ", ") + "]}";
  }
  j += r.passedOver.empty() ? "],\n" : "\n  ],\n";
  j += "  \"alsoPassedOver\": {";
  for (std::size_t i = 0; i < r.alsoPassedOver.size(); ++i) {
    j += (i == 0 ? "" : ", ") + JsonString(r.alsoPassedOver[i].first) + ": " +
         std::to_string(r.alsoPassedOver[i].second);
  }
  j += "},\n";
  j += "  \"points\": " + std::to_string(r.points) + ",\n";
  j += "  \"feedPoints\": " + std::to_string(r.points - r.rapidPoints) + ",\n";
  j += "  \"rapidPoints\": " + std::to_string(r.rapidPoints) + ",\n";
  j += "  \"arcs\": {\"statements\": " + std::to_string(r.arcs) + ", \"points\": " + std::to_string(r.arcPoints) + "},\n";
  j += "  \"splines\": {\"statements\": " + std::to_string(r.splines) + ", \"points\": " +
       std::to_string(r.splinePoints) + "},\n";
  j += "  \"cycles\": {\"statements\": " + std::to_string(r.cycles) + ", \"holes\": " + std::to_string(r.holes) +
       ", \"points\": " + std::to_string(r.holePoints) + "},\n";
  j += "  \"drives\": {\"statements\": " + std::to_string(r.drives) + ", \"points\": " +
       std::to_string(r.drivePoints) + "},\n";
  j += "  \"tool\": " + std::to_string(r.tool) + ",\n";
  j += "  \"tools\": [";
  for (std::size_t i = 0; i < r.tools.size(); ++i) {
    j += std::string(i == 0 ? "" : ", ") + "{\"tool\": " + std::to_string(r.tools[i].number) + ", \"line\": " +
         std::to_string(r.tools[i].line) + ", \"points\": " + std::to_string(r.tools[i].points) + "}";
  }
  j += "],\n";
  j += "  \"outOfRange\": " + std::to_string(r.outOfRange) + ",\n";
  j += "  \"spindle\": " + std::to_string(r.spindle) + ",\n";
  j += "  \"units\": " + JsonString(r.inch ? "inch" : "mm") + ",\n";
  j += "  \"unitsFrom\": " + JsonString(r.unitsFrom) + ",\n";
  j += "  \"extents\": " +
       (r.extents ? "{\"min\": " + JsonPoint(r.extents->min) + ", \"max\": " + JsonPoint(r.extents->max) + "}"
                  : std::string("null")) +
       "\n}\n";
  return j;
}

}  // namespace kelvo::extended
