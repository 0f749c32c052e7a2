#include "extended/machine_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>

namespace kelvo::extended {

std::int32_t ToInt32(double v) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max(), kMin = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v > kMax ? kMax : v < kMin ? kMin : std::trunc(v));
}

bool HasWord(const Statement& s, std::string_view upperWord) {
  return std::any_of(s.args.begin(), s.args.end(), [upperWord](const std::string& a) { return IsWord(a, upperWord); });
}

std::optional<double> FirstNumber(const Statement& s) {
  for (const std::string& a : s.args) {
    if (const auto v = NumberValue(a)) return v;
  }
  return std::nullopt;
}

bool LoadsTool(const Statement& s) {
  return s.word == "LOADTL" || (s.word == "LOAD" && !s.args.empty() && IsWord(s.args[0], "TOOL"));
}

std::optional<std::int32_t> ToolNumberOf(const Statement& s) {
  const std::size_t index = s.word == "LOAD" ? 1 : 0;
  const auto value = index < s.args.size() ? NumberValue(s.args[index]) : std::nullopt;
  if (!value) return std::nullopt;
  return ToInt32(*value);
}

bool IsFrameWord(std::string_view word) {
  static constexpr std::array<std::string_view, 7> kWords = {"MSYS",   "CSYS",   "TRANS", "ORIGIN",
                                                             "ROTABL", "ROTHED", "ROTATE"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool PlacesNothing(const Statement& s) {
  static constexpr double kMsys[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  static constexpr double kCsys[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  static constexpr double kNoShift[] = {0, 0, 0};
  const std::span<const double> identity = s.word == "MSYS"                        ? std::span<const double>(kMsys)
                                           : s.word == "CSYS"                      ? std::span<const double>(kCsys)
                                           : s.word == "TRANS" || s.word == "ORIGIN" ? std::span<const double>(kNoShift)
                                                                                   : std::span<const double>();
  if (identity.empty() || s.args.size() > identity.size()) return false;
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    const std::optional<double> v = NumberValue(s.args[i]);
    if (!v || std::fabs(*v - identity[i]) > 1e-9) return false;
  }
  return true;
}

}  // namespace kelvo::extended
