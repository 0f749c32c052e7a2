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
#include "extended/reading_values.h"
#include "extended/passed_over.h"
#include "extended/vec3.h"

namespace kelvo::extended {

struct DefaultReading;
struct ExtendedReading;

// The box around the drawable points; none for a toolpath without any.
std::optional<Extents> ExtentsOf(const PointList& points);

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
