#pragma once
// The conversion report: what the reading passed over that carries motion or
// machine state, and what it made of the file (points, tool, spindle, units,
// extents). As a plain-text table for people, as JSON for tools.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/toolpath.h"
#include "extended/passed_over.h"
#include "extended/vec3.h"

namespace kelvo::extended {

struct DefaultReading;
struct ExtendedReading;

struct Extents {
  Vec3 min, max;  // mm
};

// The box around the points; none for a toolpath without points.
std::optional<Extents> ExtentsOf(const PointList& points);

struct ConversionReport {
  std::string version;  // of the program that made the report
  std::string file;
  std::string dialect;  // "default" or "extended"
  std::vector<PassedOverEntry> passedOver;
  std::vector<std::pair<std::string, std::size_t>> alsoPassedOver;  // other words, counted
  std::size_t points = 0, rapidPoints = 0;
  std::int32_t tool = 0, spindle = 0;
  bool inch = false;
  std::string unitsFrom;
  std::optional<Extents> extents;
  // Extended dialect only: CIRCLE and NURBS statements turned into points,
  // and how many points they added.
  std::size_t arcs = 0, arcPoints = 0, splines = 0, splinePoints = 0;
};

ConversionReport MakeReport(const DefaultReading& reading, std::string file);
ConversionReport MakeReport(const ExtendedReading& reading, std::string file);

std::string FormatReportText(const ConversionReport& report);
std::string FormatReportJson(const ConversionReport& report);

}  // namespace kelvo::extended
