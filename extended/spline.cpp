#include "extended/spline.h"

#include <algorithm>
#include <cmath>

namespace kelvo::extended {
namespace {

constexpr int kDegree = 3;

// Why the knots do not make a sound clamped cubic, or nothing: they
// rise from above zero, and no inner value repeats more than three times (a
// fourth would break the path).
std::optional<Reason> KnotError(const std::vector<Vec3>& control, const std::vector<double>& knots) {
  if (knots.empty() || control.size() != knots.size() + 2) {
    return Reason{Why::kKnotCount, {std::to_string(knots.size()), std::to_string(control.size())}};
  }
  if (!(knots.front() > 0.0)) return Reason{Why::kKnotsFromZero, {}};
  int repeats = 1;
  for (std::size_t i = 1; i < knots.size(); ++i) {
    if (knots[i] < knots[i - 1]) return Reason{Why::kKnotsFall, {}};
    repeats = knots[i] == knots[i - 1] ? repeats + 1 : 1;
    if (repeats > kDegree || (i + 1 == knots.size() && repeats > 1)) return Reason{Why::kKnotsRepeat, {}};
  }
  return std::nullopt;
}

// de Boor's algorithm on the knot span `span` (its polynomial, also at the
// span's right end).
Vec3 Evaluate(const std::vector<Vec3>& p, const std::vector<double>& u, std::size_t span, double t) {
  Vec3 d[kDegree + 1];
  for (int j = 0; j <= kDegree; ++j) d[j] = p[span - kDegree + j];
  for (int r = 1; r <= kDegree; ++r) {
    for (int j = kDegree; j >= r; --j) {
      const std::size_t i = span - kDegree + j;
      const double alpha = (t - u[i]) / (u[i + kDegree + 1 - r] - u[i]);
      d[j] = (1.0 - alpha) * d[j - 1] + alpha * d[j];
    }
  }
  return d[kDegree];
}

// Control points of the derivative of a B-spline of `degree` with knots u
// (the derivative's knots are u without its first and last).
std::vector<Vec3> Derivative(const std::vector<Vec3>& p, const std::vector<double>& u, std::size_t offset, int degree) {
  std::vector<Vec3> q(p.size() - 1);
  for (std::size_t j = 0; j + 1 < p.size(); ++j) {
    const double h = u[offset + j + degree + 1] - u[offset + j + 1];
    q[j] = h > 0 ? (degree / h) * (p[j + 1] - p[j]) : Vec3{};
  }
  return q;
}

}  // namespace

SplineResult LineariseSpline(Vec3 start, const std::vector<Vec3>& control, const std::vector<double>& knots,
                             double tolerance) {
  SplineResult result;
  result.error = KnotError(control, knots);
  if (result.error) return result;

  std::vector<Vec3> p{start};
  p.insert(p.end(), control.begin(), control.end());
  std::vector<double> u(kDegree + 1, 0.0);
  u.insert(u.end(), knots.begin(), knots.end() - 1);
  u.insert(u.end(), kDegree + 1, knots.back());

  // On a span, the chord of a parameter step h strays at most h^2/8 times the
  // largest second derivative there, which the derivative's control points
  // bound (per coordinate).
  const std::vector<Vec3> d1 = Derivative(p, u, 0, kDegree);
  const std::vector<Vec3> d2 = Derivative(d1, u, 1, kDegree - 1);
  std::vector<std::size_t> segments;
  std::size_t total = 0;
  for (std::size_t span = kDegree; span + 1 < u.size() - kDegree; ++span) {
    const double h = u[span + 1] - u[span];
    if (h <= 0) {
      segments.push_back(0);
      continue;
    }
    Vec3 m;
    for (const Vec3& q : {d2[span - 3], d2[span - 2]}) {
      m = {std::max(m.x, std::fabs(q.x)), std::max(m.y, std::fabs(q.y)), std::max(m.z, std::fabs(q.z))};
    }
    const double n = std::ceil(h * std::sqrt(Length(m) / (8.0 * tolerance)));
    segments.push_back(std::max<std::size_t>(1, n > static_cast<double>(kMaxSplineSegments) ? kMaxSplineSegments
                                                                                               : static_cast<std::size_t>(n)));
    total += segments.back();
  }
  if (total > kMaxSplineSegments) {
    result.coarse = true;
    for (std::size_t& n : segments) n = n == 0 ? 0 : std::max<std::size_t>(1, n * kMaxSplineSegments / total);
  }
  std::size_t points = 0;
  for (const std::size_t n : segments) points += n;
  result.points.reserve(points);  // up to kMaxSplineSegments: no doubling on the way
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const std::size_t span = s + kDegree;
    for (std::size_t k = 1; k <= segments[s]; ++k) {
      const double t = u[span] + (u[span + 1] - u[span]) * static_cast<double>(k) / static_cast<double>(segments[s]);
      result.points.push_back(Evaluate(p, u, span, t));
    }
  }
  result.points.back() = p.back();  // exactly where the spline ends
  return result;
}

}  // namespace kelvo::extended
