/*
 * Parses the options for the report, the extended reader and the preview, and runs a conversion
 * that uses them. TakeExtraOption takes one option at a time into an Extras, CheckExtras then
 * judges the combination, and ConvertWithExtras does the work. Its two routes, one for each
 * reader, meet in Finish, which prints the report before it tries the preview, so a preview that
 * fails costs neither the path file nor the report. Wrong options come back as text, a failed
 * conversion as an exit status.
 */
#include "cli/extended_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <thread>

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

// Both ends are accepted; a tolerance outside them is refused, not clamped. The help and the error
// text repeat these limits in words.
constexpr double kMinChordTolerance = 0.0001, kMaxChordTolerance = 10.0;  // mm

// "--name VALUE" or "--name=VALUE": true when args[i] is the option.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value,
               bool& missing) {
  const std::string& a = args[i];
  if (a == name) {
    // The next argument is the value whatever it looks like: "--preview --report" names a file
    // "--report". Only the end of the list counts as missing in this form.
    missing = i + 1 == args.size();
    if (!missing) value = args[++i];
    return true;
  }
  // The '=' must follow the name directly, so "--preview-x=1" is not taken for "--preview": the
  // character after the name is '-'.
  if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
    missing = value.empty();
    return true;
  }
  return false;
}

std::string Utf8(const std::filesystem::path& p) {
  // u8string() yields char8_t text, which does not convert to std::string; the bytes are copied
  // unchanged.
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The default route lets ConvertAptFile fill the summary. The extended route does not call it, so
// the same figures are taken from the operation here.
void FillSummary(ConversionSummary& summary, const ToolpathOperation& op) {
  summary.toolNumber = op.ToolNumber;
  summary.spindleSpeed = op.SpindleSpeed;
  summary.points = op.points.size();
  summary.rapidPoints = 0;
  op.points.ForEachRun([&summary](const ToolpathPoint* p, std::size_t n) {
    // The points come in runs, so the count adds up over several calls and has to start from zero
    // above. A point with feedMove 0 counts as rapid.
    for (std::size_t i = 0; i < n; ++i) summary.rapidPoints += p[i].feedMove == 0;
  });
}

// Motion that the extended reader could not follow, and anything it meant to
// read but could not: a line each, also when quiet.
void WarnAboutLostMotion(const extended::PassedOverLog& log, std::FILE* err) {
  for (const extended::PassedOverEntry& e : log.entries()) {
    // The word matters only for entries that were "passed over": those without motion stay silent
    // here. An entry with another outcome is printed whatever its word is.
    if (e.how == "passed over" && extended::ClassifyWord(e.word) != extended::WordKind::kMotion) continue;
    // Names the first line of the entry, so an entry must hold at least one; the total follows
    // when there are more statements.
    std::fprintf(err, "kelvo-convert: line %zu: %s %s", e.lines.front(), e.word.c_str(), e.how.c_str());
    if (e.count > 1) std::fprintf(err, " (%zu statements)", e.count);
    std::fprintf(err, "\n");
  }
}

// The report and the preview of a converted toolpath.
int Finish(const ToolpathOperation& op, const extended::ConversionReport& report, const std::filesystem::path& input,
           const Extras& extras, std::FILE* out, std::FILE* err) {
  if (extras.report == Extras::Report::kText) std::fputs(extended::FormatReportText(report).c_str(), out);
  if (extras.report == Extras::Report::kJson) std::fputs(extended::FormatReportJson(report).c_str(), out);
  if (extras.preview.empty()) return kConversionSucceeded;
  // The option holds UTF-8. Going through u8string makes the path read it as such, where a plain
  // std::string would be taken in the system's narrow encoding on Windows.
  const std::filesystem::path preview(std::u8string(extras.preview.begin(), extras.preview.end()));
  if (extended::SaveText(preview, extended::RenderPreviewSvg(op, {Utf8(input.filename())}))) return kConversionSucceeded;
  std::fprintf(err, "kelvo-convert: %s: cannot write the preview\n", extras.preview.c_str());
  return kPreviewFailed;
}

}  // namespace

// The defaults and limits stand here as plain text: a change to Extras::chordTolerance or to the
// tolerance limits must be made here too.
const char* const kExtrasHelp =
    "  --report[=text|json]  after converting, print on stdout what the reading passed\n"
    "                     over that carries motion or machine state, with the points,\n"
    "                     tool, spindle, units and extents: a table, or JSON for tools\n"
    "  --dialect default|extended  which reader: the default one, or the one for CL\n"
    "                     files as CAM systems write them ($ continuations, CIRCLE,\n"
    "                     NURBS, GODLTA, FROM, GOFWD, CYCLE, UNIT/MM, LOAD/TOOL, MULTAX,\n"
    "                     feed per revolution, inch files known only by FEDRAT/IPM);\n"
    "                     the path file's format is the same\n"
    "  --chord-tol MM     how far points on arcs and splines may stray from them with\n"
    "                     --dialect extended (default 0.01)\n"
    "  --only-tool N      with --dialect extended: convert only the motion made with\n"
    "                     tool N loaded, and name tool N in the path file\n"
    "  --preview FILE.svg  also draw the toolpath: views from the top, the front, the\n"
    "                     right and an isometric one\n";

bool TakeExtraOption(const std::vector<std::string>& args, std::size_t& i, Extras& extras, std::string& error) {
  const std::string& a = args[i];
  // The format is optional, so this option does not go through TakeValue: in "--report in.apt" the
  // input's name must not be swallowed as a value.
  if (a == "--report" || a == "--report=text") {
    extras.report = Extras::Report::kText;
    return true;
  }
  if (a == "--report=json") {
    extras.report = Extras::Report::kJson;
    return true;
  }
  // An empty format ends here too. The option still counts as taken; the error text alone tells
  // the caller that it was wrong.
  if (a.starts_with("--report=")) {
    error = "unknown report format " + a.substr(9) + " (text or json)";
    return true;
  }
  std::string value;
  bool missing = false;
  if (TakeValue(args, i, "--dialect", value, missing)) {
    // A missing value is empty and so matches neither name; `missing` then picks the message. When
    // the option is repeated, the last one decides.
    if (value == "extended" || value == "default") extras.extendedDialect = value == "extended";
    else error = missing ? "option --dialect needs default or extended" : "unknown dialect " + value;
    return true;
  }
  if (TakeValue(args, i, "--chord-tol", value, missing)) {
    double tolerance = 0;
    // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the
    // first character that does not fit: "0.5mm" leaves `end` at the 'm' and is refused below.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tolerance);
    if (missing) {
      error = "option --chord-tol needs a length in millimetres";
    } else if (ec != std::errc() || end != value.data() + value.size() || !(tolerance >= kMinChordTolerance) ||
               tolerance > kMaxChordTolerance) {
      error = "bad chord tolerance " + value + " (0.0001 to 10 mm)";
    } else {
      extras.chordTolerance = tolerance;
      // Remembers that the user gave a value, even one equal to the default, so that CheckExtras
      // can refuse it without the extended dialect.
      extras.chordToleranceGiven = true;
    }
    return true;
  }
  if (TakeValue(args, i, "--only-tool", value, missing)) {
    std::int32_t tool = 0;
    // Whole numbers only: "4.5" stops at the point, and 3000000000 does not fit 32 bits and sets
    // `ec`.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tool);
    if (missing) error = "option --only-tool needs a tool number";
    else if (ec != std::errc() || end != value.data() + value.size()) error = "bad tool number " + value;
    else extras.onlyTool = tool;
    return true;
  }
  if (TakeValue(args, i, "--preview", value, missing)) {
    if (missing) error = "option --preview needs a file name";
    else extras.preview = value;
    return true;
  }
  return false;
}

// To be called once all arguments are taken: "--only-tool 4 --dialect extended" is valid, but
// looks wrong until the second option is read.
std::string CheckExtras(const Extras& extras) {
  if (extras.chordToleranceGiven && !extras.extendedDialect) return "--chord-tol needs --dialect extended";
  // Tests whether a tool was given, not its number, so tool 0 counts as well.
  if (extras.onlyTool && !extras.extendedDialect) return "--only-tool needs --dialect extended";
  return {};
}

int ConvertWithExtras(const std::filesystem::path& input, const std::filesystem::path& pathFile, ConversionUi& ui,
                      ConversionSummary& summary, unsigned threads, const Extras& extras, std::FILE* out,
                      std::FILE* err) {
  // Read before converting: the path file may be the input itself.
  std::optional<std::string> text = extended::LoadAptText(input);
  if (!text) {
    ui.ShowMessage(kMsgCannotOpenFile);
    return kConversionFailed;
  }
  if (!extras.extendedDialect) {
    const int result = ConvertAptFile(input, pathFile, ui, &summary, threads);
    if (result != kConversionSucceeded) return result;
    // The path file is already written by ConvertAptFile. This second reading of the text only
    // supplies the operation and the findings for the report and the preview.
    const extended::DefaultReading reading = extended::ReadAsDefault(*text);
    return Finish(reading.op, extended::MakeReport(reading, Utf8(input)), input, extras, out, err);
  }
  const extended::ExtendedOptions options{extras.chordTolerance, extras.onlyTool};
  extended::ExtendedReading reading;
  {
    // The braces end the wait cursor once the path file is written, before the warnings and the
    // report.
    WaitCursorScope waitCursor(ui);
    reading = extended::ReadExtendedApt(*text, options);
    // Frees the input's text before the write; from here on everything comes from `reading`.
    text.reset();
    // Zero threads means as many as the hardware has. hardware_concurrency() may itself return 0
    // when it cannot tell, hence at least one.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // On failure the summary stays as the caller passed it, and neither warnings nor a report are
    // printed.
    if (!WritePathFile(reading.op, pathFile, threads)) return kConversionFailed;
  }
  FillSummary(summary, reading.op);
  WarnAboutLostMotion(reading.passedOver, err);
  // Warnings go to `err`, which keeps them out of a JSON report on `out`.
  if (const std::string tools = extended::SeveralToolsWarning(reading, options); !tools.empty()) {
    std::fprintf(err, "kelvo-convert: %s\n", tools.c_str());
  }
  return Finish(reading.op, extended::MakeReport(reading, Utf8(input)), input, extras, out, err);
}

}  // namespace kelvo::cli
