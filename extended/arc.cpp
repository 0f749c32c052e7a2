#include "extended/arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvo::extended {
namespace {
constexpr double kOnAxis = 1e-9;      // mm: a radius this small has no direction
constexpr double kSamePoint = 1e-6;   // mm of arc length: the end meets the start
}  // namespace

ArcOutcome LineariseArc(const ArcSpec& arc, Vec3 start, Vec3 end, double tolerance, std::vector<Vec3>& inner) {
  inner.clear();
  const Vec3 s = start - arc.centre, e = end - arc.centre;
  const double hs = Dot(s, arc.axis), he = Dot(e, arc.axis);
  const Vec3 radialStart = s - hs * arc.axis, radialEnd = e - he * arc.axis;
  const double rs = Length(radialStart), re = Length(radialEnd);
  if (rs <= kOnAxis || re <= kOnAxis) return ArcOutcome::kDegenerate;

  // Plane coordinates: u towards the start, v a quarter turn on.
  const Vec3 u = (1.0 / rs) * radialStart;
  const Vec3 v = Cross(arc.axis, u);
  constexpr double kTurn = 2.0 * std::numbers::pi;
  double sweep = std::atan2(Dot(radialEnd, v), Dot(radialEnd, u));
  if (sweep < 0) sweep += kTurn;
  if (sweep * std::max(rs, re) < kSamePoint) sweep += kTurn;
  sweep += kTurn * arc.turns;

  const double r = std::max(rs, re);
  const double step = tolerance >= r ? kTurn / 4 : std::min(kTurn / 4, 2.0 * std::acos(1.0 - tolerance / r));
  const double wanted = std::ceil(sweep / step);
  const bool coarse = wanted > static_cast<double>(kMaxArcSegments);
  const std::size_t segments = coarse ? kMaxArcSegments : static_cast<std::size_t>(wanted);
  inner.reserve(segments - 1);
  for (std::size_t k = 1; k < segments; ++k) {
    const double t = static_cast<double>(k) / static_cast<double>(segments);
    const double angle = sweep * t;
    const double radius = rs + (re - rs) * t;
    const double height = hs + (he - hs) * t;
    inner.push_back(arc.centre + height * arc.axis + radius * std::cos(angle) * u + radius * std::sin(angle) * v);
  }
  return coarse ? ArcOutcome::kCoarse : ArcOutcome::kLinearised;
}

}  // namespace kelvo::extended
