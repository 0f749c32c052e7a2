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

// The box around the drawable points; none for a toolpath without any.
std::optional<Extents> ExtentsOf(const PointList& points);

struct FeedRange {
  double min = 0, max = 0;  // mm/s, as the path file holds them
};

// What the report says of a toolpath's points, taken a part at a time, in
// the order of the path file.
struct PointTally {
  std::size_t points = 0, rapidPoints = 0;
  std::optional<Extents> extents;  // of the drawable points
  std::size_t outOfRange = 0;      // points that cannot be drawn
  // The machining time: each segment's length over the feed on the line that
  // ends it (a rapid line's too). A segment with a point that cannot be drawn,
  // or whose feed is not above 0, adds nothing.
  double seconds = 0;
  std::optional<FeedRange> feeds;  // of the feed moves

  void Add(const ToolpathPoint& p);
  void Add(const PointList& more);

 private:
  std::optional<Vec3> last_;  // the previous point, when drawable
};

struct ConversionReport {
  std::string version;  // of the program that made the report
  std::string file;
  std::string dialect;  // "default" or "extended"
  std::string frame;    // "cl" (as the file writes the points) or "world"; not shown when empty
  std::vector<PassedOverEntry> passedOver;
  std::vector<std::pair<std::string, std::size_t>> alsoPassedOver;  // other words, counted
  std::size_t points = 0, rapidPoints = 0;
  std::int32_t tool = 0, spindle = 0;
  bool inch = false;
  std::string unitsFrom;
  std::optional<Extents> extents;  // of the points within kDrawableCoordinate
  // Points with a coordinate that is not finite or beyond kDrawableCoordinate:
  // left out of the extents and the preview.
  std::size_t outOfRange = 0;
  double seconds = 0;              // estimated machining time (PointTally)
  std::optional<FeedRange> feeds;  // of the feed moves, mm/s
  // Extended dialect only: CIRCLE and NURBS statements turned into points,
  // and how many points they added; the same for canned cycles (and their
  // holes) and for GOFWD and its kin; each tool loaded.
  std::size_t arcs = 0, arcPoints = 0, splines = 0, splinePoints = 0;
  std::size_t cycles = 0, holes = 0, holePoints = 0, drives = 0, drivePoints = 0;
  struct Tool {
    std::int32_t number = 0;
    std::size_t line = 0, points = 0;
  };
  std::vector<Tool> tools;
};

// Coordinates (mm) beyond this are no real machine's: a preview cannot draw them.
inline constexpr double kDrawableCoordinate = 1e9;

// Whether a point can be drawn: every coordinate finite and within kDrawableCoordinate.
bool Drawable(const ToolpathPoint& p);

ConversionReport MakeReport(const DefaultReading& reading, std::string file);
// For a reading that kept no points: they were tallied as they went by.
ConversionReport MakeReport(const DefaultReading& reading, const PointTally& points, std::string file);
ConversionReport MakeReport(const ExtendedReading& reading, std::string file);
ConversionReport MakeReport(const ExtendedReading& reading, const PointTally& points, std::string file);

std::string FormatReportText(const ConversionReport& report);
// A time as hours, minutes and whole seconds ("1:02:03"), as the report shows it.
std::string ClockText(double seconds);
std::string FormatReportJson(const ConversionReport& report);

}  // namespace kelvo::extended
