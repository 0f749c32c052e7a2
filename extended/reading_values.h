#pragma once
// What a reading tells beside its points, as plain values: the figures of
// the report, the preview's drawing, the motion check's findings, the notice
// about the tools, and the limit on generated points. A job's result carries
// them to the front ends, which need none of the readers for that.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "extended/passed_over.h"
#include "extended/vec3.h"

namespace kelvo::extended {

// Points that arcs, splines and hole cycles may add to one file: a typo in a
// radius, a control point or a peck must not fill a disk. Beyond it an arc or
// spline is not used (its statement is logged) and the motion goes straight
// to its end; a hole is drilled in one feed to its depth and out.
inline constexpr std::size_t kDefaultMaxGeneratedPoints = 5'000'000;

// One LOADTL or LOAD/TOOL, with the points made while it was loaded.
struct ToolLoad {
  std::int32_t number = 0;
  std::size_t line = 0;
  std::size_t points = 0;  // converted points
};

// What a user must know about the tools of a file: more than one loaded
// (all converted under the last, or only the one asked for), or the one asked
// for never loaded.
struct ToolsNotice {
  enum class Kind { kNone, kAllUnderOne, kOnlyOne, kNotLoaded };
  Kind kind = Kind::kNone;
  std::vector<ToolLoad> tools;  // each tool once, with the line of its first load, in the order of the file
  std::int32_t tool = 0;        // the tool converted, or asked for and not loaded
};

// One finding, as data: each front end words it in its user's language.
struct MotionFinding {
  enum class Kind {
    kInchFeed,    // a FEDRAT says IPM on `line`, but lengths are read as millimetres
    kStatements,  // statements of `statements.word` that the reading took as `statements.how`
    kLineEnds,    // lines from `line` on hold CR alone as a line end (`statements`: which lines)
  };
  Kind kind = Kind::kStatements;
  std::size_t line = 0;        // kInchFeed, kLineEnds
  PassedOverEntry statements;  // kStatements, kLineEnds: how many, and the first lines

  bool operator==(const MotionFinding&) const = default;
};

struct Extents {
  Vec3 min, max;  // mm
};

struct FeedRange {
  double min = 0, max = 0;  // mm/s, as the path file holds them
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

// One point kept by the thinning.
struct DrawnPoint {
  std::size_t index;  // among the points given
  Vec3 at;
  std::int32_t feedMove;
};

// A tool-axis tick of the drawing.
struct AxisTick {
  Vec3 from, to;
};

// What a preview draws: the points kept by the thinning, the tool-axis ticks,
// and what it says of the points.
struct PreviewDrawing {
  std::vector<DrawnPoint> drawn;
  std::vector<AxisTick> ticks;
  std::size_t tickEvery = 1;
  std::size_t points = 0, rapidPoints = 0, drawable = 0;
  std::optional<Vec3> min, max;  // of the drawable points
  // Drawn from every n-th point (n = sampledEvery): too many changes between
  // feed and rapid to keep each; 0 when the thinning kept every change.
  std::size_t sampledEvery = 0;
};

}  // namespace kelvo::extended
