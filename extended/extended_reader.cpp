#include "extended/extended_reader.h"

#include <cmath>
#include <limits>

#include "conversion/apt_reader.h"
#include "conversion/tool_angles.h"
#include "extended/arc.h"
#include "extended/spline.h"
#include "extended/statements.h"

namespace kelvo::extended {
namespace {

constexpr double kMaxCoordinate = 1e9;         // file units; a kilometre-sized cell is far beyond any robot's reach
constexpr unsigned kMaxTurns = 1000;

std::int32_t ToInt32(double v) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max(), kMin = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v > kMax ? kMax : v < kMin ? kMin : std::trunc(v));
}

bool HasWord(const Statement& s, std::string_view upperWord) {
  for (const std::string& a : s.args) {
    if (IsWord(a, upperWord)) return true;
  }
  return false;
}

std::optional<double> FirstNumber(const Statement& s) {
  for (const std::string& a : s.args) {
    if (const auto v = NumberValue(a)) return v;
  }
  return std::nullopt;
}

// Every argument as a number, or nothing when one is not.
std::optional<std::vector<double>> AllNumbers(const Statement& s) {
  std::vector<double> values;
  for (const std::string& a : s.args) {
    const auto v = NumberValue(a);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

bool InRange(const double* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::fabs(v[i]) > kMaxCoordinate) return false;
  }
  return true;
}

std::string Where(std::string_view what, std::size_t line) {
  return std::string(what) + ", line " + std::to_string(line);
}

// The units hint: UNITS/UNIT with MM or INCH(ES); a FEDRAT with IPM or MMPM.
std::optional<bool> InchHint(const Statement& s, std::string& from) {
  if ((s.word == "UNITS" || s.word == "UNIT") && !s.args.empty()) {
    const bool inch = IsWord(s.args[0], "INCH") || IsWord(s.args[0], "INCHES");
    if (!inch && !IsWord(s.args[0], "MM")) return std::nullopt;
    from = Where(s.word + "/" + s.args[0], s.line);
    return inch;
  }
  if (s.word == "FEDRAT") {
    if (HasWord(s, "IPM")) {
      from = Where("FEDRAT/IPM", s.line);
      return true;
    }
    if (HasWord(s, "MMPM")) {
      from = Where("FEDRAT/MMPM", s.line);
      return false;
    }
  }
  return std::nullopt;
}

class Reader {
 public:
  Reader(ExtendedReading& out, const ExtendedOptions& options)
      : out_(out), tolerance_(options.chordTolerance), maxGenerated_(options.maxGeneratedPoints) {
    StartOperation(out_.op);
  }

  void SetUnits(bool inch, std::string from) {
    out_.inch = inch;
    out_.unitsFrom = std::move(from);
    scale_ = inch ? kInchLength : 1.0;
  }

  void Process(const Statement& s) {
    if (s.comment) return;
    if (spline_ && s.word != "KNOT" && s.word != "CNTRL") FinishSpline();
    if (s.word == "GOTO") Goto(s);
    else if (s.word == "CIRCLE") Circle(s);
    else if (s.word == "GODLTA") Godlta(s);
    else if (s.word == "FROM") From(s);
    else if (s.word == "NURBS") StartSpline(s);
    else if (s.word == "KNOT" || s.word == "CNTRL") SplineData(s);
    else if (s.word == "RAPID") rapidPending_ = true;
    else if (s.word == "FEDRAT") Fedrat(s);
    else if (s.word == "SPINDL") Spindl(s);
    else if (s.word == "LOADTL") Tool(s, 0);
    else if (s.word == "LOAD" && !s.args.empty() && IsWord(s.args[0], "TOOL")) Tool(s, 1);
    else if (s.word == "UNITS" || s.word == "UNIT") Units(s);
    else if (s.word == "MULTAX") Multax(s);
    else if (ClassifyWord(s.word) != WordKind::kOther) Log(s, "passed over");
    else out_.passedOver.AddOther(s.word);
  }

  void Finish() {
    if (spline_) FinishSpline();
    DropArc();
  }

 private:
  enum class MultaxMode { kUnset, kOn, kOff };

  struct PendingArc {
    ArcSpec spec;
    std::optional<double> radius;
    std::size_t line;
  };

  struct PendingSpline {
    std::size_t line;
    std::vector<double> knots;
    std::vector<Vec3> control;
    std::string error;
  };

  void Log(const Statement& s, std::string_view how) { out_.passedOver.Add(s.word, how, s.line); }

  // Counts `points` more from arcs and splines; false, counting nothing, when
  // they would pass the file's limit.
  bool WithinLimit(std::size_t points) {
    if (points > maxGenerated_ - generated_) return false;
    generated_ += points;
    return true;
  }
  std::string OverLimit() const {
    return "not used: over the limit of " + std::to_string(maxGenerated_) + " points from arcs and splines";
  }

  void MakePoint(Vec3 p, const double* axis, bool rapid = false) {
    if (axis && (axis[0] != 0.0 || axis[1] != 0.0 || axis[2] != 0.0)) toolAxis_ = {axis[0], axis[1], axis[2]};
    const ToolAngles angles = ComputeToolAngles(toolAxis_.x, toolAxis_.y, toolAxis_.z);
    ToolpathPoint point;
    point.feedMove = rapid || rapidPending_ ? 0 : 1;
    rapidPending_ = false;
    point.x = p.x;
    point.y = p.y;
    point.z = p.z;
    point.a = angles.a;
    point.b = angles.b;
    point.c = angles.c;
    point.feed = feed_;
    out_.op.points.push_back(point);
    position_ = p;
  }

  Vec3 Scaled(const double* v) const { return {v[0] * scale_, v[1] * scale_, v[2] * scale_}; }

  // A CIRCLE waiting for its GOTO is given up when other motion comes first.
  void DropArc() {
    if (arc_) out_.passedOver.Add("CIRCLE", "not used: no GOTO after it", arc_->line);
    arc_.reset();
  }

  void Goto(const Statement& s) {
    const auto values = AllNumbers(s);
    if (!values) return Log(s, "not read: a value is not a number");
    const std::size_t n = values->size();
    const std::size_t group = multax_ == MultaxMode::kOn ? 6 : multax_ == MultaxMode::kOff ? 3 : (n == 3 || n == 6) ? n : 0;
    if (group == 0 || n == 0 || n % group != 0) return Log(s, "not read: " + std::to_string(n) + " values");
    for (std::size_t g = 0; g < n; g += group) {
      if (!InRange(values->data() + g, 3)) return Log(s, "not read: value out of range");
    }
    for (std::size_t g = 0; g < n; g += group) {
      const Vec3 p = Scaled(values->data() + g);
      if (arc_) ArcTo(p);
      MakePoint(p, group == 6 ? values->data() + g + 3 : nullptr);
    }
  }

  // CIRCLE/xc,yc,zc,i,j,k[,r]: the motion turns counter-clockwise about
  // (i,j,k). The form with 4 more values (tolerance, thickness, tool diameter,
  // corner radius) comes from systems whose axis points the other way: the
  // motion turns clockwise about it. There TIMES,n may follow: the arc goes
  // round n times, n - 1 whole turns and then on to its end.
  void Circle(const Statement& s) {
    DropArc();
    std::vector<double> v;
    std::size_t i = 0;
    for (; i < s.args.size(); ++i) {
      const auto value = NumberValue(s.args[i]);
      if (!value) break;
      v.push_back(*value);
    }
    const bool clockwise = v.size() == 11;
    unsigned turns = 0;
    if (i < s.args.size()) {
      const auto n = clockwise && i + 2 == s.args.size() && IsWord(s.args[i], "TIMES") ? NumberValue(s.args[i + 1])
                                                                                    : std::nullopt;
      if (!n || *n < 1 || *n > kMaxTurns || *n != std::floor(*n)) return Log(s, "not read: unknown words");
      turns = static_cast<unsigned>(*n) - 1;
    }
    if (v.size() != 6 && v.size() != 7 && v.size() != 11) return Log(s, "not read: " + std::to_string(v.size()) + " values");
    if (!InRange(v.data(), v.size() == 6 ? 6 : 7)) return Log(s, "not read: value out of range");
    const Vec3 axis{v[3], v[4], v[5]};
    const double length = Length(axis);
    if (!(length > 1e-12)) return Log(s, "not read: no axis");
    PendingArc arc{{Scaled(v.data()), ((clockwise ? -1.0 : 1.0) / length) * axis, turns}, std::nullopt, s.line};
    if (v.size() > 6) arc.radius = v[6] * scale_;
    arc_ = arc;
  }

  void ArcTo(Vec3 end) {
    const PendingArc arc = *arc_;
    arc_.reset();
    if (!position_) return out_.passedOver.Add("CIRCLE", "not used: no position before it", arc.line);
    const ArcOutcome outcome = LineariseArc(arc.spec, *position_, end, tolerance_, arcPoints_);
    if (outcome == ArcOutcome::kDegenerate) {
      return out_.passedOver.Add("CIRCLE", "not used: start or end on its axis", arc.line);
    }
    if (!WithinLimit(arcPoints_.size())) return out_.passedOver.Add("CIRCLE", OverLimit(), arc.line);
    if (outcome == ArcOutcome::kCoarse) out_.passedOver.Add("CIRCLE", "linearised coarser than the tolerance", arc.line);
    ArcRecord record{arc.line, out_.op.points.size(), out_.op.points.size() + arcPoints_.size(),
                     arc.spec.centre, arc.spec.axis, arc.radius, arc.spec.turns};
    for (const Vec3& p : arcPoints_) MakePoint(p, nullptr);
    out_.arcs.push_back(record);
  }

  void Godlta(const Statement& s) {
    DropArc();
    const auto v = AllNumbers(s);
    if (!v || (v->size() != 1 && v->size() != 3)) return Log(s, "not read: neither 1 nor 3 values");
    if (!InRange(v->data(), v->size())) return Log(s, "not read: value out of range");
    if (!position_) return Log(s, "not read: no position before it");
    Vec3 delta;
    if (v->size() == 3) {
      delta = Scaled(v->data());
    } else {
      const double length = Length(toolAxis_);
      if (!(length > 1e-12)) return Log(s, "not read: no tool axis");
      delta = ((*v)[0] * scale_ / length) * toolAxis_;
    }
    MakePoint(*position_ + delta, nullptr);
  }

  void From(const Statement& s) {
    DropArc();
    const auto v = AllNumbers(s);
    if (!v || (v->size() != 3 && v->size() != 6)) return Log(s, "not read: neither 3 nor 6 values");
    if (!InRange(v->data(), 3)) return Log(s, "not read: value out of range");
    MakePoint(Scaled(v->data()), v->size() == 6 ? v->data() + 3 : nullptr, true);
  }

  void StartSpline(const Statement& s) {
    DropArc();
    spline_ = PendingSpline{s.line, {}, {}, {}};
    if (!s.args.empty()) spline_->error = "NURBS with arguments";
    else if (!position_) spline_->error = "no position before it";
  }

  void SplineData(const Statement& s) {
    if (!spline_) return Log(s, "not read: outside NURBS");
    if (!spline_->error.empty()) return;
    const auto v = AllNumbers(s);
    if (!v) {
      spline_->error = s.word + " value not a number";
    } else if (s.word == "KNOT") {
      spline_->knots.insert(spline_->knots.end(), v->begin(), v->end());
    } else if (v->size() != 3 || !InRange(v->data(), 3)) {
      spline_->error = "CNTRL without 3 values";
    } else {
      spline_->control.push_back(Scaled(v->data()));
    }
  }

  void FinishSpline() {
    PendingSpline spline = std::move(*spline_);
    spline_.reset();
    if (spline.error.empty()) {
      SplineResult result = LineariseSpline(*position_, spline.control, spline.knots, tolerance_);
      spline.error = std::move(result.error);
      if (spline.error.empty() && !WithinLimit(result.points.size())) {
        return out_.passedOver.Add("NURBS", OverLimit(), spline.line);
      }
      if (spline.error.empty()) {
        if (result.coarse) out_.passedOver.Add("NURBS", "linearised coarser than the tolerance", spline.line);
        for (const Vec3& p : result.points) MakePoint(p, nullptr);
        ++out_.splines;
        out_.splinePoints += result.points.size();
        return;
      }
    }
    out_.passedOver.Add("NURBS", "not evaluated: " + spline.error, spline.line);
  }

  void Fedrat(const Statement& s) {
    if (HasWord(s, "IPR") || HasWord(s, "MMPR")) return Log(s, "not read: feed per revolution");
    const auto value = FirstNumber(s);
    if (!value) return Log(s, "not read: no value");
    const bool inchFeed = HasWord(s, "IPM") || (!HasWord(s, "MMPM") && out_.inch);
    feed_ = *value * (inchFeed ? kInchFeedFactor : kMetricFeedFactor);
  }

  void Spindl(const Statement& s) {
    if (HasWord(s, "ON") || HasWord(s, "OFF")) return;  // the speed in effect stays
    if (HasWord(s, "SFM") || HasWord(s, "SMM")) return Log(s, "not read: surface speed");
    const auto value = FirstNumber(s);
    if (!value) return Log(s, "not read: no value");
    out_.op.SpindleSpeed = ToInt32(*value);
  }

  void Tool(const Statement& s, std::size_t index) {
    const auto value = index < s.args.size() ? NumberValue(s.args[index]) : std::nullopt;
    if (!value) return Log(s, "not read: no tool number");
    out_.op.ToolNumber = ToInt32(*value);
  }

  void Units(const Statement& s) {
    std::string from;
    const auto inch = InchHint(s, from);
    if (!inch) return Log(s, "not read: unknown units");
    SetUnits(*inch, std::move(from));
  }

  void Multax(const Statement& s) {
    if (s.args.empty() || IsWord(s.args[0], "ON")) multax_ = MultaxMode::kOn;
    else if (IsWord(s.args[0], "OFF")) multax_ = MultaxMode::kOff;
    else Log(s, "not read: neither ON nor OFF");
  }

  ExtendedReading& out_;
  const double tolerance_;
  const std::size_t maxGenerated_;
  std::size_t generated_ = 0;
  double scale_ = 1.0;
  double feed_ = kStartingFeed;  // mm/s
  bool rapidPending_ = false;
  Vec3 toolAxis_{0, 0, 1};
  std::optional<Vec3> position_;
  MultaxMode multax_ = MultaxMode::kUnset;
  std::optional<PendingArc> arc_;
  std::optional<PendingSpline> spline_;
  std::vector<Vec3> arcPoints_;
};

}  // namespace

ExtendedReading ReadExtendedApt(std::string_view text, const ExtendedOptions& options) {
  ExtendedReading reading;
  Reader reader(reading, options);
  Statement s;
  std::string from = "no units in the file: millimetres";
  bool inch = false;
  for (StatementReader hints(text); hints.Next(s);) {
    if (const auto hint = InchHint(s, from)) {
      inch = *hint;
      break;
    }
  }
  reader.SetUnits(inch, from);
  for (StatementReader statements(text); statements.Next(s);) reader.Process(s);
  reader.Finish();
  return reading;
}

}  // namespace kelvo::extended
