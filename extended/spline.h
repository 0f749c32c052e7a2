#pragma once
// Spline motion as CAM systems of the NX family write it:
//
//   GOTO/-254.9774,466.5681,206.8891        the tool's position: first control point
//   NURBS/
//   KNOT/0.0416667,0.3750000,0.6250000,0.9583333,1.0000000
//   CNTRL/-254.9774,466.2698,206.9401       the other control points, the last
//   ...                                     one where the spline ends
//
// read as a cubic B-spline clamped at both ends: its knots are four zeros,
// the listed knots but the last, and the last four times. So m knots go with
// m + 2 CNTRL statements; anything else is not this form and is refused.

#include <string>
#include <optional>
#include <vector>

#include "extended/outcome.h"
#include "extended/vec3.h"

namespace kelvo::extended {

struct SplineResult {
  std::vector<Vec3> points;  // after the start, up to and including the end
  std::optional<Reason> error;  // why the spline was refused; nothing when it was not
  bool coarse = false;       // more than kMaxSplineSegments were needed: fewer were made
};

inline constexpr std::size_t kMaxSplineSegments = std::size_t{1} << 20;

// The spline as points that no segment strays from by more than `tolerance`.
SplineResult LineariseSpline(Vec3 start, const std::vector<Vec3>& control, const std::vector<double>& knots,
                             double tolerance);

}  // namespace kelvo::extended
