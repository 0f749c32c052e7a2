#include "conversion/tool_angles.h"

#include <cmath>

namespace kelvo {
namespace {
constexpr double kTolerance = 1e-6;
constexpr double kRadToDeg = 57.29577951308232;
bool Near(double v, double target) { return std::fabs(v - target) < kTolerance; }
}  // namespace

ToolAngles ComputeToolAngles(double i, double j, double k) {
  if (k >= 1.0 || Near(k, 1.0)) {
    // Along +Z. An axis longer than a unit vector reads as pointing down.
    return {0.0, Near(k, 1.0) ? 0.0 : 180.0, 0.0};
  }
  const double r = std::sqrt(i * i + j * j);
  double a = r < kTolerance ? 0.0 : std::acos(i / r) * kRadToDeg;
  if (j < 0 && std::fabs(j) >= kTolerance) a = a * -1.0;
  double b;
  if (std::fabs(k) < kTolerance) {
    b = 90.0;
  } else {
    b = std::atan(r / std::fabs(k)) * kRadToDeg;
    if (k < 0) b = 180.0 - b;
  }
  // Multiplying (not negating a copy of 0) keeps the signed zero the host has always received.
  return {a, b, a * -1.0};
}

}  // namespace kelvo
