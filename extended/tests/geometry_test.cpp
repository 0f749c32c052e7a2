/*
 * Checks LineariseArc and LineariseSpline by measuring the polylines they return against closely
 * sampled or closed-form curves. An arc comes back as inner points without its two ends, so Path
 * puts start and end back before anything is measured; a spline result ends with its last control
 * point and lacks just the start. Deviation measures one way, from points to a polyline, so the
 * arc test calls it twice with the arguments swapped.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

#include "extended/arc.h"
#include "extended/outcome_text.h"
#include "extended/spline.h"

namespace kelvo::extended {
namespace {

constexpr double kPi = std::numbers::pi;

// Largest distance from a point of `dense` to the polyline.
double Deviation(const std::vector<Vec3>& polyline, const std::vector<Vec3>& dense) {
  double worst = 0;
  for (const Vec3& p : dense) {
    double best = 1e300;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
      const Vec3 ab = polyline[i] - polyline[i - 1];
      // Clamping t to 0..1 keeps the nearest point inside the segment. The floor of 1e-300 turns
      // 0/0 into 0 for a segment of no length, such as the one the spline test makes by appending
      // the last point again.
      const double t = std::clamp(Dot(p - polyline[i - 1], ab) / std::max(Dot(ab, ab), 1e-300), 0.0, 1.0);
      best = std::min(best, Length(p - (polyline[i - 1] + t * ab)));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

// A point every 0.01 degrees of a circle in the XY plane about the origin,
// from `from` radians on by `sweep`.
std::vector<Vec3> DenseCircle(double r, double from, double sweep) {
  std::vector<Vec3> points;
  // A quarter turn gives about 9000 steps. The added 1 keeps n above zero, so the division by n
  // also holds for a sweep of 0.
  const int n = static_cast<int>(std::fabs(sweep) / (kPi / 18000)) + 1;
  for (int k = 0; k <= n; ++k) {
    const double a = from + sweep * k / n;
    points.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  return points;
}

std::vector<Vec3> Path(Vec3 start, const std::vector<Vec3>& inner, Vec3 end) {
  std::vector<Vec3> path{start};
  path.insert(path.end(), inner.begin(), inner.end());
  path.push_back(end);
  return path;
}

TEST(Arc, FollowsTheCircleWithinTheTolerance) {
  // The turn runs counter-clockwise about the axis. About -Z the way from +X to +Y is therefore
  // three quarters clockwise as seen from +Z, a sweep of -3*pi/2.
  const struct {
    const char* name;
    Vec3 axis;
    Vec3 end;
    double from, sweep;  // of the circle the path must follow
  } cases[] = {
      {"QuarterCounterClockwise", {0, 0, 1}, {0, 10, 0}, 0, kPi / 2},
      {"ThreeQuartersClockwise", {0, 0, -1}, {0, 10, 0}, 0, -3 * kPi / 2},
      {"FullCircleWhenEndMeetsStart", {0, 0, 1}, {10, 0, 0}, 0, 2 * kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vec3> inner;
    const double tolerance = 0.01;
    ASSERT_EQ(LineariseArc({{0, 0, 0}, c.axis, 0}, {10, 0, 0}, c.end, tolerance, inner), ArcOutcome::kLinearised);
    const std::vector<Vec3> path = Path({10, 0, 0}, inner, c.end);
    const std::vector<Vec3> circle = DenseCircle(10, c.from, c.sweep);
    EXPECT_LE(Deviation(path, circle), tolerance);
    // The dense circle is itself a polyline: at radius 10 its chords sag about 4e-8, far below the
    // 1e-6 allowed.
    EXPECT_LE(Deviation(circle, path), 1e-6);  // every point on the circle
    // Not needlessly fine: segments nearly as long as the tolerance allows.
    const double step = 2 * std::acos(1 - tolerance / 10);
    // Radius 10 and tolerance 0.01 give a step of 0.0894 rad and a chord of 0.894, so the first
    // segment must be longer than 0.626.
    EXPECT_GT(Length(path[1] - path[0]), 0.7 * 2 * 10 * std::sin(step / 2));
  }
}

TEST(Arc, HelixClimbsEvenlyOverItsTurns) {
  std::vector<Vec3> inner;
  // Two whole turns, then a quarter, climbing 9 along the axis.
  ASSERT_EQ(LineariseArc({{0, 0, 0}, {0, 0, 1}, 2}, {5, 0, 0}, {0, 5, 9}, 0.01, inner), ArcOutcome::kLinearised);
  const std::vector<Vec3> path = Path({5, 0, 0}, inner, {0, 5, 9});
  double angle = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    // The signed turn in the XY plane; z stays out of the dot product, since the climb would
    // distort the angle. At 9 over 2.25 turns, z must be 4 once angle reaches 2*pi.
    const double step = std::atan2(Cross(path[i - 1], path[i]).z, path[i - 1].x * path[i].x + path[i - 1].y * path[i].y);
    ASSERT_GT(step, 0);  // always counter-clockwise
    angle += step;
    EXPECT_NEAR(path[i].z, 9 * angle / (2.25 * 2 * kPi), 1e-9);
    EXPECT_NEAR(std::hypot(path[i].x, path[i].y), 5, 1e-9);
  }
  EXPECT_NEAR(angle, 2.25 * 2 * kPi, 1e-9);
}

TEST(Arc, SpiralsBetweenDifferentRadii) {
  std::vector<Vec3> inner;
  ASSERT_EQ(LineariseArc({{0, 0, 0}, {0, 0, 1}, 0}, {10, 0, 0}, {-12, 0, 0}, 0.01, inner), ArcOutcome::kLinearised);
  double last = 10;
  for (const Vec3& p : inner) {
    const double r = std::hypot(p.x, p.y);
    EXPECT_GT(r, last);
    EXPECT_GT(p.y, 0);  // the upper half: counter-clockwise from +X to -X
    last = r;
  }
  EXPECT_LT(last, 12);
}

TEST(Arc, RefusesPointsOnTheAxis) {
  // The stale point shows that a refusal clears the output. The start 0,0,5 has radius 0 about the
  // axis, so it has no angle to turn from.
  std::vector<Vec3> inner{{1, 2, 3}};
  EXPECT_EQ(LineariseArc({{0, 0, 0}, {0, 0, 1}, 0}, {0, 0, 5}, {1, 0, 0}, 0.01, inner), ArcOutcome::kDegenerate);
  EXPECT_TRUE(inner.empty());
}

TEST(Arc, LimitsThePointsOfHugeArcs) {
  std::vector<Vec3> inner;
  // Keeping 1e-4 at radius 1e6 takes steps of about 2.8e-5 rad, over 200 million for these 1000.25
  // turns. The arc is still returned, with as many segments as the limit allows.
  EXPECT_EQ(LineariseArc({{0, 0, 0}, {0, 0, 1}, 1000}, {1e6, 0, 0}, {0, 1e6, 0}, 1e-4, inner), ArcOutcome::kCoarse);
  EXPECT_EQ(inner.size(), kMaxArcSegments - 1);
}

TEST(Arc, AToleranceBeyondTheRadiusStillTurnsEveryQuarter) {
  std::vector<Vec3> inner;
  // A tolerance of 5 at radius 1 would ask for acos(-4), which does not exist. Quarter steps split
  // the half turn in two, with one inner point at 0,1,0.
  ASSERT_EQ(LineariseArc({{0, 0, 0}, {0, 0, 1}, 0}, {1, 0, 0}, {-1, 0, 0}, 5.0, inner), ArcOutcome::kLinearised);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_NEAR(inner[0].y, 1.0, 1e-12);
}

Vec3 Bezier(const Vec3 (&p)[4], double t) {
  const double s = 1 - t;
  return (s * s * s) * p[0] + (3 * s * s * t) * p[1] + (3 * s * t * t) * p[2] + (t * t * t) * p[3];
}

TEST(Spline, OneKnotIsACubicBezier) {
  const Vec3 p[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 5}};
  const SplineResult r = LineariseSpline(p[0], {p[1], p[2], p[3]}, {1.0}, 0.01);
  ASSERT_EQ(r.error, std::nullopt);
  ASSERT_GT(r.points.size(), 3u);
  for (std::size_t k = 0; k < r.points.size(); ++k) {
    SCOPED_TRACE(k);
    // The start is not among the points, so of n points number k lies at t = (k + 1) / n: for four
    // points 0.25, 0.5, 0.75 and 1.
    const Vec3 expected = Bezier(p, static_cast<double>(k + 1) / static_cast<double>(r.points.size()));
    EXPECT_LT(Length(r.points[k] - expected), 1e-9);
  }
  EXPECT_EQ(r.points.back(), p[3]);
}

TEST(Spline, StaysWithinTheTolerance) {
  // The first spline of an NX job: a position, five knots, seven control points.
  const Vec3 start{-254.9774, 466.5681, 206.8891};
  const std::vector<Vec3> control = {{-254.9774, 466.2698, 206.9401}, {-254.9775, 463.5692, 207.2380},
                                     {-254.9776, 459.2589, 209.0136}, {-254.9778, 454.6135, 213.9021},
                                     {-254.9779, 453.0599, 218.2973}, {-254.9779, 452.9000, 221.0096},
                                     {-254.9779, 452.8642, 221.3100}};
  const std::vector<double> knots = {0.0416667, 0.3750000, 0.6250000, 0.9583333, 1.0000000};
  for (const double tolerance : {0.1, 0.01, 0.001}) {
    SCOPED_TRACE(tolerance);
    const SplineResult coarse = LineariseSpline(start, control, knots, tolerance);
    // A tolerance a thousand times finer stands in for the true curve.
    const SplineResult dense = LineariseSpline(start, control, knots, tolerance / 1000);
    ASSERT_EQ(coarse.error, std::nullopt);
    EXPECT_LE(Deviation(Path(start, coarse.points, coarse.points.back()), dense.points), tolerance);
    EXPECT_EQ(coarse.points.back(), control.back());
  }
}

TEST(Spline, RefusesKnotsThatDoNotFit) {
  // The control points must number two more than the knots: three knots need five, so four are
  // refused. An empty knot list is refused although 0 + 2 matches.
  const struct {
    const char* name;
    std::vector<double> knots;
    std::size_t controlPoints;
    const char* error;
  } cases[] = {
      {"TooFewControlPoints", {0.2, 0.5, 1.0}, 4, "3 knots for 4 control points"},
      {"NoKnots", {}, 2, "0 knots for 2 control points"},
      {"Falling", {0.6, 0.5}, 4, "knots fall"},
      {"StartingAtZero", {0.0, 1.0}, 4, "knots do not start above zero"},
      {"EndRepeated", {1.0, 1.0}, 4, "knots repeat too often"},
      {"InnerKnotFourTimes", {0.5, 0.5, 0.5, 0.5, 1.0}, 7, "knots repeat too often"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vec3> control;
    for (std::size_t i = 1; i <= c.controlPoints; ++i) control.push_back({static_cast<double>(i), 0, 0});
    const SplineResult r = LineariseSpline({0, 0, 0}, control, c.knots, 0.01);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(Worded(*r.error), c.error);
    EXPECT_TRUE(r.points.empty());
  }
}

}  // namespace
}  // namespace kelvo::extended
