// Fuzzes the extended reading as kelvo-convert runs it with --report and
// --preview: the statements twice (the prelude, then the points, each
// tallied for the report and measured for the preview), the points a third
// time to draw them, then the report as text and JSON and the SVG. The
// standard reading's statement scan and its report come along. Run under a
// memory limit (scripts/fuzz.sh): nothing may hold more than the statement
// at hand, the report's lists or the drawn points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion/toolpath.h"
#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/motion_findings.h"
#include "extended/preview_svg.h"
#include "extended/report.h"
#include "extended/statements.h"

namespace {

using namespace kelvo::extended;

// The points of the text, to `sink`, as the second and third passes make them.
ExtendedReading Read(std::string_view text, const ExtendedPrelude& prelude, const ExtendedOptions& options,
                     const PointSink& sink) {
  ExtendedReader reader(prelude, options, sink);
  Statement s;
  for (StatementReader statements(text, LineEnds::kAnyCr); statements.Next(s);) reader.Process(s);
  return reader.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Arcs and splines make points up to a limit; a small one keeps each run quick.
  ExtendedOptions options;
  options.maxGeneratedPoints = 100'000;
  options.chordTolerance = size > 0 && (data[0] & 1) ? 0.001 : 0.01;
  if (size > 0 && (data[0] & 2)) options.onlyTool = 1;

  ExtendedPrelude prelude;
  Statement s;
  for (StatementReader statements(text, LineEnds::kAnyCr); statements.Next(s);) prelude.Take(s);
  PointTally tally;
  PreviewBuilder preview(PreviewOptions{"fuzz"});
  const ExtendedReading reading = Read(text, prelude, options, [&](const kelvo::ToolpathPoint& p) {
    tally.Add(p);
    preview.Measure(p);
  });
  preview.StartDrawing();
  std::size_t drawn = 0;
  Read(text, prelude, options, [&](const kelvo::ToolpathPoint& p) {
    preview.Draw(p);
    ++drawn;
  });
  // The same statements make the same points every time.
  if (drawn != reading.points || tally.points != reading.points) std::abort();
  const ConversionReport report = MakeReport(reading, tally, "fuzz.apt");
  const std::string svg = preview.Render(reading.op.ToolNumber, reading.op.SpindleSpeed);
  if (FormatReportText(report).empty() || FormatReportJson(report).empty() || svg.empty()) std::abort();
  for (const MotionFinding& f : MotionFindings(ReadAsDefault(text))) {
    if (FindingText(f).empty()) std::abort();
  }
  (void)ToolsNoticeOf(reading, options);
  return 0;
}
