#pragma once
// What a statement says of the machine's state, as both readings and the
// standard reading's check take it: the words it names, the tool it loads,
// whether a coordinate frame moves the points.
//
//   LOAD/TOOL,16,ADJUST,16      loads tool 16 (so does LOADTL/16)
//   MSYS/0,0,0,1,0,0,0,1,0      a frame that leaves every point where it is
//   MSYS/0,0,0,0,1,0,1,0,0      one that turns them (X and Y swapped, Z down)

#include <cstdint>
#include <optional>
#include <string_view>

#include "extended/statements.h"

namespace kelvo::extended {

// v truncated to an integer, clamped to the 32-bit range.
std::int32_t ToInt32(double v);

// Whether an argument is `upperWord`, in any case.
bool HasWord(const Statement& s, std::string_view upperWord);

// The first argument that is a number.
std::optional<double> FirstNumber(const Statement& s);

// LOADTL/n or LOAD/TOOL,n.
bool LoadsTool(const Statement& s);
// The number a tool-loading statement names, when it can be read.
std::optional<std::int32_t> ToolNumberOf(const Statement& s);

// Words that place the points in a coordinate frame, or turn the table or
// head: what neither reading applies (MSYS, CSYS, TRANS, ORIGIN, ROTABL,
// ROTHED, ROTATE).
bool IsFrameWord(std::string_view word);
// A frame that leaves every point where it is: MSYS with the origin and the
// X and Y axes, CSYS as the 3 x 4 identity matrix, TRANS or ORIGIN by nothing.
// Passing it over changes nothing.
bool PlacesNothing(const Statement& s);

}  // namespace kelvo::extended
