#include "job/conversion_job.h"

#include <algorithm>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "conversion/apt_reader.h"
#include "conversion/code_page.h"
#include "conversion/file_io.h"
#include "conversion/path_stream.h"
#include "conversion/path_writer.h"
#include "conversion/text_reader.h"
#include "conversion/toolpath.h"
#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/motion_findings.h"
#include "extended/preview_svg.h"
#include "extended/report.h"
#include "extended/save_text.h"

namespace kelvo {
namespace {

// The statement scan's share of the progress bar (its first pass): about a
// quarter of a checked run's time on a large file; the header's pass alone
// takes next to nothing.
constexpr double kScanShare = 0.25;

std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

JobResult Failure(JobStatus status, std::error_code error, const std::filesystem::path& path) {
  JobResult result;
  result.status = status;
  result.error = error;
  result.errorPath = path;
  return result;
}

ConversionSummary SummaryOf(const ToolpathOperation& op) {
  ConversionSummary summary;
  summary.toolNumber = op.ToolNumber;
  summary.spindleSpeed = op.SpindleSpeed;
  summary.points = op.points.size();
  op.points.ForEachRun([&summary](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) summary.rapidPoints += p[i].feedMove == 0;
  });
  return summary;
}

// Motion that the extended reading could not follow, and anything it meant
// to read but could not.
std::vector<MotionWarning> LostMotion(const extended::PassedOverLog& log) {
  std::vector<MotionWarning> warnings;
  for (const extended::PassedOverEntry& e : log.entries()) {
    if (e.how == "passed over" && extended::ClassifyWord(e.word) != extended::WordKind::kMotion) continue;
    warnings.push_back({e.lines.front(), e.word, e.how, e.count});
  }
  return warnings;
}

std::string ReportText(extended::ConversionReport report, ReportFormat format) {
  report.version = KELVO_VERSION;
  return format == ReportFormat::kJson ? extended::FormatReportJson(report) : extended::FormatReportText(report);
}

// One of the readings, with what it knows beyond the toolpath.
struct Readings {
  ToolpathOperation plain;  // the streamed standard reading, when nothing else is wanted
  std::optional<extended::DefaultReading> standard;
  std::optional<extended::ExtendedReading> extended;

  const ToolpathOperation& op() const {
    return standard ? standard->op : extended ? extended->op : plain;
  }
};

// Two passes over one file on one progress bar, so that it runs to the end
// once: the first pass takes the first `firstShare` of it, the second the
// rest.
class TwoPassProgress final : public ConversionProgress {
 public:
  TwoPassProgress(ConversionProgress& to, double firstShare) : to_(to), firstShare_(firstShare) {}

  void StartSecondPass() { second_ = true; }

  void Advance(std::uint64_t done, std::uint64_t total) override {
    if (total == 0) {  // no share to give: only the second pass counts bytes
      if (second_) to_.Advance(done, 0);
      return;
    }
    const double part = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    const auto split = static_cast<std::uint64_t>(static_cast<double>(total) * firstShare_);
    const auto shown = second_ ? split + static_cast<std::uint64_t>(part * static_cast<double>(total - split))
                               : static_cast<std::uint64_t>(part * static_cast<double>(split));
    to_.Advance(std::min(shown, total), total);
  }
  bool StopRequested() override { return to_.StopRequested(); }

 private:
  ConversionProgress& to_;
  double firstShare_;
  bool second_ = false;
};

// The standard reading straight into the path file, holding a few blocks at
// a time: a first pass over the input for the header's values (and, with the
// motion check or a report, for what the reading would pass over or
// misread), a second that writes header and points (and tallies them for
// the report).
JobResult Stream(const JobRequest& request, unsigned threads, const std::optional<LeadByteTable>& doubleByte) {
  const bool checkMotion = request.motionCheck != MotionCheck::kOff;
  // The report takes what the reading passes over from the same scan.
  const bool scanStatements = checkMotion || request.report != ReportFormat::kNone;
  std::optional<TwoPassProgress> passes;
  if (request.progress) passes.emplace(*request.progress, scanStatements ? kScanShare : 0.0);
  ConversionProgress* const progress = passes ? &*passes : nullptr;
  std::error_code error;
  ToolpathOperation header;
  StartOperation(header);
  std::uint64_t total = 0;
  std::vector<std::string> findings;
  std::optional<extended::DefaultReading> scan;
  {
    InputFile file;
    if (!file.Open(request.input, &error)) return Failure(JobStatus::kCannotOpenInput, error, request.input);
    const auto size = std::filesystem::file_size(request.input, error);
    if (!error) total = size;
    TextReader reader(file, doubleByte ? &*doubleByte : nullptr);
    if (scanStatements) {
      if (progress) reader.ReportTo(progress, total);
      scan = extended::ScanAsDefault(reader, threads);
      if (scan->stopped) return Failure(JobStatus::kStopped, {}, request.output);
      header.ToolNumber = scan->op.ToolNumber;
      header.SpindleSpeed = scan->op.SpindleSpeed;
      if (checkMotion) findings = extended::MotionFindings(*scan);
      if (request.motionCheck == MotionCheck::kAsk && !findings.empty()) {
        JobResult asking = Failure(JobStatus::kMotionFindings, {}, request.input);
        asking.findings = std::move(findings);
        return asking;
      }
    } else if (!ScanHeaderValues(reader, header, progress)) {
      return Failure(JobStatus::kStopped, {}, request.output);
    }
  }
  if (passes) passes->StartSecondPass();
  InputFile file;
  if (!file.Open(request.input, &error)) return Failure(JobStatus::kCannotOpenInput, error, request.input);
  TextReader reader(file, doubleByte ? &*doubleByte : nullptr);
  if (progress) reader.ReportTo(progress, total);
  auto writeFailed = [&request](std::string text) {
    JobResult failed = Failure(JobStatus::kCannotWriteOutput, {}, request.output);
    failed.errorText = std::move(text);
    return failed;
  };
  OutputFile output;
  if (!output.Open(request.output)) return writeFailed(output.Error());
  // A write failure ends the reading too; it is told apart from a read failure.
  struct OutputFailed {
    std::string text;
  };
  StreamedPath streamed;
  extended::PointTally tally;
  PointsSeen tallied;
  if (request.report != ReportFormat::kNone) tallied = [&tally](const PointList& points) { tally.Add(points); };
  try {
    streamed = StreamPathFile(
        reader, header,
        [&output](std::string_view bytes) {
          try {
            output.Write(bytes.data(), bytes.size());
          } catch (const FileError& e) {
            throw OutputFailed{e.what()};
          }
        },
        threads, std::size_t{1} << 20, tallied);
  } catch (const OutputFailed& e) {
    return writeFailed(e.text);  // output's destructor drops what was written
  }
  file.Close();  // before the output is replaced: it may be the input itself
  if (progress && !reader.stopped()) progress->Advance(reader.bytesRead(), total);
  if (reader.stopped() || (progress && progress->StopRequested())) {
    return Failure(JobStatus::kStopped, {}, request.output);
  }
  // The header no longer holds if the input changed between the passes.
  if (streamed.toolNumber != header.ToolNumber || streamed.spindleSpeed != header.SpindleSpeed) {
    return Failure(JobStatus::kReadFailed, std::make_error_code(std::errc::resource_unavailable_try_again), request.input);
  }
  if (!output.Commit()) return writeFailed(output.Error());
  JobResult result;
  result.summary = {streamed.toolNumber, streamed.spindleSpeed, streamed.points, streamed.rapidPoints};
  result.findings = std::move(findings);
  if (request.report != ReportFormat::kNone) {
    result.report = ReportText(extended::MakeReport(*scan, tally, Utf8(request.input)), request.report);
  }
  return result;
}

JobResult Run(const JobRequest& request) {
  const unsigned threads = request.threads != 0 ? request.threads : std::max(1u, std::thread::hardware_concurrency());
  std::error_code error;
  // A folder opens for reading on some systems; it is no file to convert.
  if (std::filesystem::is_directory(request.input, error)) {
    return Failure(JobStatus::kCannotOpenInput, std::make_error_code(std::errc::is_a_directory), request.input);
  }
  // A pipe can be read only once, and an input that is the output itself must
  // be closed before the output is opened (Windows shares neither): both go
  // the way that holds the toolpath.
  if (request.reading == Reading::kStandard && !request.preview && request.previewFile.empty() &&
      std::filesystem::is_regular_file(request.input, error) && !SameFile(request.input, request.output)) {
    return Stream(request, threads, AnsiCodePageLeadBytes());
  }
  Readings readings;
  {
    InputFile file;
    if (!file.Open(request.input, &error)) return Failure(JobStatus::kCannotOpenInput, error, request.input);
    const std::optional<LeadByteTable> doubleByte = AnsiCodePageLeadBytes();
    TextReader reader(file, doubleByte ? &*doubleByte : nullptr);
    std::uint64_t total = 0;
    if (request.progress) {
      const auto size = std::filesystem::file_size(request.input, error);
      if (!error) total = size;
      reader.ReportTo(request.progress, total);
    }
    const bool checkMotion = request.reading == Reading::kStandard && request.motionCheck != MotionCheck::kOff;
    if (request.reading == Reading::kStandard && request.report == ReportFormat::kNone && !checkMotion) {
      StartOperation(readings.plain);
      ReadAptFile(reader, readings.plain, threads);
    } else {
      const std::string text = ReadAllText(reader);
      if (!reader.stopped()) {
        if (request.reading == Reading::kStandard) {
          // The statement scan takes a while on a large file: it is asked to stop too.
          const auto stop = [&request] { return request.progress && request.progress->StopRequested(); };
          readings.standard = extended::ReadAsDefault(text, stop);
          if (readings.standard->stopped) return Failure(JobStatus::kStopped, {}, request.output);
        } else {
          readings.extended = extended::ReadExtendedApt(text, {request.chordTolerance, request.onlyTool, request.maxGeneratedPoints});
        }
      }
    }
    if (reader.stopped()) return Failure(JobStatus::kStopped, {}, request.output);
    if (request.progress) request.progress->Advance(reader.bytesRead(), total);
  }  // closed before the output is touched: it may be the output itself
  if (request.progress && request.progress->StopRequested()) return Failure(JobStatus::kStopped, {}, request.output);

  std::vector<std::string> findings;
  if (readings.standard && request.motionCheck != MotionCheck::kOff) {
    findings = extended::MotionFindings(*readings.standard);
    if (request.motionCheck == MotionCheck::kAsk && !findings.empty()) {
      JobResult asking = Failure(JobStatus::kMotionFindings, {}, request.input);
      asking.findings = std::move(findings);
      return asking;
    }
  }

  const ToolpathOperation& op = readings.op();
  if (std::string why; !WritePathFile(op, request.output, threads, &why)) {
    JobResult failed = Failure(JobStatus::kCannotWriteOutput, {}, request.output);
    failed.errorText = std::move(why);
    return failed;
  }

  JobResult result;
  result.summary = SummaryOf(op);
  result.findings = std::move(findings);
  if (readings.extended) {
    result.warnings = LostMotion(readings.extended->passedOver);
    result.tools = extended::ToolsNoticeOf(*readings.extended, {request.chordTolerance, request.onlyTool});
  }
  if (request.report != ReportFormat::kNone) {
    result.report = ReportText(readings.extended ? extended::MakeReport(*readings.extended, Utf8(request.input))
                                                 : extended::MakeReport(*readings.standard, Utf8(request.input)),
                               request.report);
  }
  if (request.preview || !request.previewFile.empty()) {
    result.preview = extended::RenderPreviewSvg(op, {Utf8(request.input.filename())});
    if (!request.previewFile.empty() && !extended::SaveText(request.previewFile, result.preview, &result.errorText)) {
      result.status = JobStatus::kPreviewNotWritten;
      result.errorPath = request.previewFile;
    }
  }
  return result;
}

}  // namespace

JobResult RunConversionJob(const JobRequest& request) {
  try {
    return Run(request);
  } catch (const FileError& e) {  // only reading throws: writing reports its failures itself
    return Failure(JobStatus::kReadFailed, e.code(), request.input);
  } catch (const std::bad_alloc&) {
    return Failure(JobStatus::kOutOfMemory, std::make_error_code(std::errc::not_enough_memory), {});
  }
}

}  // namespace kelvo
