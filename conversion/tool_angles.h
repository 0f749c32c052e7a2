#pragma once

#include <cstring>

namespace kelvo {

struct ToolAngles {
  double a, b, c;  // degrees
};

// Orientation angles of a tool axis (i, j, k), which is used as given (not
// normalised): a = direction of the axis's projection on XY from +X towards
// +Y, b = tilt from +Z, c = -a (or zero when the axis is along +Z).
ToolAngles ComputeToolAngles(double i, double j, double k);

// ComputeToolAngles for the last axis asked for, kept: jobs often hold one
// tool axis for thousands of points.
class ToolAngleCache {
 public:
  const ToolAngles& For(const double (&axis)[3]) {
    if (!valid_ || std::memcmp(axis, axis_, sizeof axis_) != 0) {
      angles_ = ComputeToolAngles(axis[0], axis[1], axis[2]);
      std::memcpy(axis_, axis, sizeof axis_);
      valid_ = true;
    }
    return angles_;
  }

 private:
  double axis_[3] = {0, 0, 0};
  ToolAngles angles_{};
  bool valid_ = false;
};

}  // namespace kelvo
