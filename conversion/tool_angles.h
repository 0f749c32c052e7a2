#pragma once

namespace kelvo {

struct ToolAngles {
  double a, b, c;  // degrees
};

// Orientation angles of a tool axis (i, j, k), which is used as given (not
// normalised): a = direction of the axis's projection on XY from +X towards
// +Y, b = tilt from +Z, c = -a (or zero when the axis is along +Z).
ToolAngles ComputeToolAngles(double i, double j, double k);

}  // namespace kelvo
