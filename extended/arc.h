#pragma once
// Circular and helical arcs as straight segments. An arc runs from the
// tool's position to the next point, counter-clockwise about its axis (right
// hand rule); a start and end at different heights along the axis make a
// helix, different distances from it a spiral.

#include <cstddef>
#include <vector>

#include "extended/vec3.h"

namespace kelvo::extended {

struct ArcSpec {
  Vec3 centre;
  Vec3 axis;           // unit length; the motion turns counter-clockwise about it
  unsigned turns = 0;  // whole turns before the sweep to the end
};

enum class ArcOutcome {
  kLinearised,
  kCoarse,       // the sweep needed more than kMaxArcSegments segments: fewer were made
  kDegenerate,   // start or end on the axis: no arc to follow
};

inline constexpr std::size_t kMaxArcSegments = std::size_t{1} << 16;

// Replaces `inner` by the points strictly between `start` and `end`, so that
// no segment of start, inner..., end strays from the arc by more than
// `tolerance` (at least one point every quarter turn). An end that meets the
// start makes a full circle.
ArcOutcome LineariseArc(const ArcSpec& arc, Vec3 start, Vec3 end, double tolerance, std::vector<Vec3>& inner);

}  // namespace kelvo::extended
