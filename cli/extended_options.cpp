#include "cli/extended_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <thread>

#include "cli/catalogue.h"
#include "conversion/messages.h"
#include "conversion/path_writer.h"
#include "extended/apt_text.h"
#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/preview_svg.h"
#include "extended/report.h"
#include "extended/save_text.h"

namespace kelvo::cli {
namespace {

constexpr double kMinChordTolerance = 0.0001, kMaxChordTolerance = 10.0;  // mm

// "--name VALUE" or "--name=VALUE": true when args[i] is the option.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value,
               bool& missing) {
  const std::string& a = args[i];
  if (a == name) {
    missing = i + 1 == args.size();
    if (!missing) value = args[++i];
    return true;
  }
  if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
    missing = value.empty();
    return true;
  }
  return false;
}

std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

void FillSummary(ConversionSummary& summary, const ToolpathOperation& op) {
  summary.toolNumber = op.ToolNumber;
  summary.spindleSpeed = op.SpindleSpeed;
  summary.points = op.points.size();
  summary.rapidPoints = 0;
  op.points.ForEachRun([&summary](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) summary.rapidPoints += p[i].feedMove == 0;
  });
}

// Motion that the extended reader could not follow, and anything it meant to
// read but could not: a line each, also when quiet.
void WarnAboutLostMotion(const extended::PassedOverLog& log, std::FILE* err, Language language) {
  for (const extended::PassedOverEntry& e : log.entries()) {
    if (e.how == "passed over" && extended::ClassifyWord(e.word) != extended::WordKind::kMotion) continue;
    std::string line =
        "kelvo-convert: " + Text(language, Msg::kLostMotion, {std::to_string(e.lines.front()), e.word, e.how});
    if (e.count > 1) line += Text(language, Msg::kStatements, {std::to_string(e.count)});
    WriteText(err, line + "\n");
  }
}

// The report and the preview of a converted toolpath.
int Finish(const ToolpathOperation& op, const extended::ConversionReport& report, const std::filesystem::path& input,
           const Extras& extras, std::FILE* out, std::FILE* err, Language language) {
  if (extras.report == Extras::Report::kText) WriteText(out, extended::FormatReportText(report));
  if (extras.report == Extras::Report::kJson) WriteText(out, extended::FormatReportJson(report));
  if (extras.preview.empty()) return kConversionSucceeded;
  const std::filesystem::path preview(std::u8string(extras.preview.begin(), extras.preview.end()));
  if (extended::SaveText(preview, extended::RenderPreviewSvg(op, {Utf8(input.filename())}))) return kConversionSucceeded;
  WriteText(err, "kelvo-convert: " + Text(language, Msg::kPreviewNotWritten, {extras.preview}) + "\n");
  return kPreviewFailed;
}

}  // namespace

bool TakeExtraOption(const std::vector<std::string>& args, std::size_t& i, Extras& extras, std::string& error,
                     Language language) {
  const std::string& a = args[i];
  if (a == "--report" || a == "--report=text") {
    extras.report = Extras::Report::kText;
    return true;
  }
  if (a == "--report=json") {
    extras.report = Extras::Report::kJson;
    return true;
  }
  if (a.starts_with("--report=")) {
    error = Text(language, Msg::kUnknownReportFormat, {a.substr(9)});
    return true;
  }
  std::string value;
  bool missing = false;
  if (TakeValue(args, i, "--dialect", value, missing)) {
    if (value == "extended" || value == "default") extras.extendedDialect = value == "extended";
    else error = missing ? Text(language, Msg::kDialectNeedsValue) : Text(language, Msg::kUnknownDialect, {value});
    return true;
  }
  if (TakeValue(args, i, "--chord-tol", value, missing)) {
    double tolerance = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tolerance);
    if (missing) {
      error = Text(language, Msg::kChordTolNeedsLength);
    } else if (ec != std::errc() || end != value.data() + value.size() || !(tolerance >= kMinChordTolerance) ||
               tolerance > kMaxChordTolerance) {
      error = Text(language, Msg::kBadChordTol, {value});
    } else {
      extras.chordTolerance = tolerance;
      extras.chordToleranceGiven = true;
    }
    return true;
  }
  if (TakeValue(args, i, "--preview", value, missing)) {
    if (missing) error = Text(language, Msg::kNeedsFileName, {"--preview"});
    else extras.preview = value;
    return true;
  }
  return false;
}

std::string CheckExtras(const Extras& extras, Language language) {
  if (extras.chordToleranceGiven && !extras.extendedDialect) return Text(language, Msg::kChordTolNeedsExtended);
  return {};
}

int ConvertWithExtras(const std::filesystem::path& input, const std::filesystem::path& pathFile, ConversionUi& ui,
                      ConversionSummary& summary, unsigned threads, const Extras& extras, std::FILE* out,
                      std::FILE* err, Language language) {
  // Read before converting: the path file may be the input itself.
  std::optional<std::string> text = extended::LoadAptText(input);
  if (!text) {
    ui.ShowMessage(kMsgCannotOpenFile);
    return kConversionFailed;
  }
  if (!extras.extendedDialect) {
    const int result = ConvertAptFile(input, pathFile, ui, &summary, threads);
    if (result != kConversionSucceeded) return result;
    const extended::DefaultReading reading = extended::ReadAsDefault(*text);
    return Finish(reading.op, extended::MakeReport(reading, Utf8(input)), input, extras, out, err, language);
  }
  extended::ExtendedReading reading;
  {
    WaitCursorScope waitCursor(ui);
    reading = extended::ReadExtendedApt(*text, {extras.chordTolerance});
    text.reset();
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    if (!WritePathFile(reading.op, pathFile, threads)) return kConversionFailed;
  }
  FillSummary(summary, reading.op);
  WarnAboutLostMotion(reading.passedOver, err, language);
  return Finish(reading.op, extended::MakeReport(reading, Utf8(input)), input, extras, out, err, language);
}

}  // namespace kelvo::cli
