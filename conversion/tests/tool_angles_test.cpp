#include "conversion/tool_angles.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace kelvo {
namespace {

struct AngleCase {
  const char* name;
  double i, j, k;
  double a, b, c;
  bool cNegativeZero;
};

const AngleCase kAngleCases[] = {
    {"AlongZ", 0, 0, 1, 0, 0, 0, false},
    {"WithinToleranceOfZ", 0, 0, 0.9999995, 0, 0, 0, false},
    {"LongerThanUnitReadsAsDown", 0, 0, 2, 0, 180, 0, false},
    {"ShortAlongZ", 0, 0, 0.5, 0, 0, 0, true},
    {"Down", 0, 0, -1, 0, 180, 0, true},
    {"AlongX", 1, 0, 0, 0, 90, 0, true},
    {"AlongY", 0, 1, 0, 90, 90, -90, false},
    {"AlongMinusY", 0, -1, 0, -90, 90, 90, false},
    {"AlongMinusX", -1, 0, 0, 180, 90, -180, false},
    {"Tilted45", 0.5, 0.5, 0.70710678, 45, 45, -45, false},
    {"TiltedDownMinusY", 0.5, -0.5, -0.70710678, -45, 135, 45, false},
    {"TinyNegativeJKeepsSign", -1, -5e-7, 0, 180, 90, -180, false},
    {"NegativeJTurnsSign", -1, -2e-6, 0, -180, 90, 180, false},
};

TEST(ToolAngles, TableOfAxes) {
  for (const auto& t : kAngleCases) {
    SCOPED_TRACE(t.name);
    const ToolAngles r = ComputeToolAngles(t.i, t.j, t.k);
    EXPECT_NEAR(r.a, t.a, 1e-3);
    EXPECT_NEAR(r.b, t.b, 1e-3);
    EXPECT_NEAR(r.c, t.c, 1e-3);
    if (t.c == 0) {
      EXPECT_EQ(std::signbit(r.c), t.cNegativeZero);
    }
  }
}

TEST(ToolAngles, UnitAxisIsReconstructedFromAngles) {
  const double axes[][3] = {{0.3, -0.4, 0.866025}, {-0.6, 0.0, -0.8}, {0.0, 0.6, 0.8}};
  for (const auto& v : axes) {
    const ToolAngles r = ComputeToolAngles(v[0], v[1], v[2]);
    const double rad = 3.14159265358979323846 / 180.0;
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(std::cos(r.a * rad) * std::sin(r.b * rad), v[0] / n, 1e-6);
    EXPECT_NEAR(std::sin(r.a * rad) * std::sin(r.b * rad), v[1] / n, 1e-6);
    EXPECT_NEAR(std::cos(r.b * rad), v[2] / n, 1e-6);
  }
}

TEST(ToolAngles, CacheGivesWhatComputingGives) {
  // Repeats, alternations and axes that differ only in the sign of a zero.
  ToolAngleCache cache;
  const double axes[][3] = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, -0.0, 0}, {-0.0, 0, 0.5}, {0, 0, 0.5},
                            {0.5, -0.5, -0.70710678}, {0, 0, 1}, {0.5, -0.5, -0.70710678}, {0.5, -0.5, -0.70710678}};
  for (const auto& axis : axes) {
    const ToolAngles want = ComputeToolAngles(axis[0], axis[1], axis[2]);
    const ToolAngles got = cache.For(axis);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << axis[0] << "," << axis[1] << "," << axis[2];
  }
}

}  // namespace
}  // namespace kelvo
