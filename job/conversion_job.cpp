#include "job/conversion_job.h"

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "conversion/apt_reader.h"
#include "base/code_page.h"
#include "base/file_io.h"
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
// The extended reading's first pass splits the statements without making
// points: about a third of the whole.
constexpr double kPreludeShare = 0.3;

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

// The file layer's failure of an output into the result.
void Take(FileFailure failure, JobResult& result) {
  result.errorPath = std::move(failure.path);
  result.problem = failure.problem;
  result.error = failure.error;
  result.errorLink = std::move(failure.link);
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
    if (e.how.id == extended::HowId::kPassedOver && extended::ClassifyWord(e.word) != extended::WordKind::kMotion) continue;
    warnings.push_back({e.lines.front(), e.word, e.ownWord, e.how, e.count});
  }
  return warnings;
}

// The report, as the request asked for it, into the result.
void AttachReport(extended::ConversionReport report, const JobRequest& request, JobResult& result) {
  report.version = KELVO_VERSION;
  // Only the extended reading can apply frames; the standard one keeps its report as it was.
  if (request.reading == Reading::kExtended) report.frame = request.worldFrame ? "world" : "cl";
  result.report = request.report == ReportFormat::kJson ? extended::FormatReportJson(report)
                                                        : extended::FormatReportText(report);
  result.reportData = std::move(report);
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

// The preview, when asked for, into the result, and saved when a file is named.
void AttachPreview(const JobRequest& request, std::string svg, JobResult& result) {
  result.preview = std::move(svg);
  if (FileFailure failure; !request.previewFile.empty() && !extended::SaveText(request.previewFile, result.preview, &failure)) {
    result.status = JobStatus::kPreviewNotWritten;
    Take(std::move(failure), result);
  }
}

bool WantsPreview(const JobRequest& request) { return request.preview || !request.previewFile.empty(); }

// A path file of the header alone is written only when the caller has not asked first.
std::optional<JobResult> HeldBack(const JobRequest& request, std::size_t points) {
  if (points != 0 || !request.askBeforeNoMotion) return std::nullopt;
  return Failure(JobStatus::kNoMotion, {}, request.input);
}

// The streamed readings measure and draw the points for the SVG or the drawing alike.
bool WantsPoints(const JobRequest& request) { return WantsPreview(request) || request.drawing; }

// What the preview builder drew, as the request asked for it, into the result.
void AttachDrawing(const JobRequest& request, extended::PreviewBuilder& preview, const ToolpathOperation& header,
                   JobResult& result) {
  if (request.drawing) result.drawing = preview.Finish();
  if (WantsPreview(request)) AttachPreview(request, preview.Render(header.ToolNumber, header.SpindleSpeed), result);
}

// Another program wrote the input while it was read: the passes saw two versions of it.
JobResult InputChanged(const std::filesystem::path& input) {
  JobResult failed = Failure(JobStatus::kReadFailed, MakeErrorCode(FileProblem::kChangedWhileRead), input);
  failed.problem = FileProblem::kReadFailed;
  return failed;
}

// A failure to write the path file: it is as it was.
JobResult WriteFailure(FileFailure failure) {
  JobResult failed;
  failed.status = JobStatus::kCannotWriteOutput;
  Take(std::move(failure), failed);
  return failed;
}

// A write failure thrown through a streamed reading, so that it ends the
// reading and is told apart from a read failure.
struct OutputFailed {
  FileFailure failure;
};

ByteSink WriterTo(OutputFile& output) {
  return [&output](std::string_view bytes) {
    try {
      output.Write(bytes.data(), bytes.size());
    } catch (const FileError& e) {
      throw OutputFailed{e.failure()};
    }
  };
}

// The passes of a streamed job over its input, each opening it afresh, on
// one progress bar that runs to the end once: each pass takes its share of
// the bar, in order. The input is never the output on this way, so it may
// stay open while the output is written.
class InputPasses final : public ConversionProgress {
 public:
  // `firstShare`: the first pass's share of the bar; the others share the rest alike.
  InputPasses(const JobRequest& request, double firstShare, std::size_t passes)
      : request_(request), doubleByte_(AnsiCodePageLeadBytes()) {
    shares_.push_back(firstShare);
    for (std::size_t n = 1; n < passes; ++n) shares_.push_back((1.0 - firstShare) / static_cast<double>(passes - 1));
  }

  // Gives `read` a reader over the input; the job's result when the input
  // cannot be opened, has changed since the first pass (a path file, report
  // or preview of two different files would be the result), or the user
  // asked to stop.
  std::optional<JobResult> Read(const std::function<void(TextReader&)>& read) {
    InputFile file;
    std::error_code error;
    if (!file.Open(request_.input, &error)) return Failure(JobStatus::kCannotOpenInput, error, request_.input);
    if (pass_ == 0) {
      stamp_ = file.Stamp();
      total_ = stamp_.size;
    } else if (file.Stamp() != stamp_) {
      return Changed();
    }
    TextReader reader(file, doubleByte_ ? &*doubleByte_ : nullptr);
    if (request_.progress) reader.ReportTo(this, total_);
    read(reader);
    if (request_.progress && !reader.stopped()) Advance(reader.bytesRead(), total_);
    start_ += shares_[pass_++];
    if (reader.stopped() || StopRequested()) return Failure(JobStatus::kStopped, {}, request_.output);
    if (file.Stamp() != stamp_) return Changed();
    return std::nullopt;
  }

  void Advance(std::uint64_t done, std::uint64_t total) override {
    if (total == 0) {  // no share to give: only the last pass counts bytes
      if (pass_ + 1 == shares_.size()) request_.progress->Advance(done, 0);
      return;
    }
    const double part = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    const double shown = std::min(1.0, start_ + part * shares_[pass_]);
    request_.progress->Advance(done >= total && pass_ + 1 == shares_.size()
                                   ? total
                                   : static_cast<std::uint64_t>(shown * static_cast<double>(total)),
                               total);
  }
  bool StopRequested() override { return request_.progress && request_.progress->StopRequested(); }

 private:
  JobResult Changed() const { return InputChanged(request_.input); }

  const JobRequest& request_;
  FileStamp stamp_;
  const std::optional<LeadByteTable> doubleByte_;
  std::vector<double> shares_;
  std::size_t pass_ = 0;
  double start_ = 0;
  std::uint64_t total_ = 0;
};

// The standard reading straight into the path file, holding a few blocks at
// a time: a first pass over the input for the header's values (and, with the
// motion check or a report, for what the reading would pass over or
// misread), a second that writes header and points (and tallies them for
// the report and the preview), and for a preview a third that draws them.
JobResult Stream(const JobRequest& request, unsigned threads) {
  const bool checkMotion = request.motionCheck != MotionCheck::kOff;
  const bool report = request.report != ReportFormat::kNone;
  // The report takes what the reading passes over from the same scan.
  const bool scanStatements = checkMotion || report;
  std::optional<extended::PreviewBuilder> preview;
  if (WantsPoints(request)) preview.emplace(extended::PreviewOptions{Utf8(request.input.filename())});
  InputPasses passes(request, scanStatements ? kScanShare : 0.0, preview ? 3 : 2);
  ToolpathOperation header;
  StartOperation(header);
  std::optional<extended::DefaultReading> scan;
  if (auto stopped = passes.Read([&](TextReader& reader) {
        if (scanStatements) scan = extended::ScanAsDefault(reader, threads);
        else ScanHeaderValues(reader, header);
      })) {
    return *stopped;
  }
  std::vector<extended::MotionFinding> findings;
  if (scan) {
    header.ToolNumber = scan->op.ToolNumber;
    header.SpindleSpeed = scan->op.SpindleSpeed;
    if (checkMotion) findings = extended::MotionFindings(*scan);
    if (request.motionCheck == MotionCheck::kAsk && !findings.empty()) {
      JobResult asking = Failure(JobStatus::kMotionFindings, {}, request.input);
      asking.findings = std::move(findings);
      return asking;
    }
    if (auto held = HeldBack(request, scan->points)) return *held;
  }

  OutputFile output;
  if (request.writePath && !output.Open(request.output)) return WriteFailure(output.Error());
  StreamedPath streamed;
  extended::PointTally tally;
  // The points are looked at only for a report or a preview.
  PointsSeen seen;
  if (report || preview) {
    seen = [&](const PointList& points) {
      if (report) tally.Add(points);
      if (preview) points.ForEachRun([&](const ToolpathPoint* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) preview->Measure(p[i]);
      });
    };
  }
  try {
    if (auto stopped = passes.Read([&](TextReader& reader) {
          streamed = StreamPathFile(reader, header, request.writePath ? WriterTo(output) : ByteSink(), threads,
                                    kStreamBlockBytes, seen);
        })) {
      return *stopped;  // output's destructor drops what was written
    }
  } catch (const OutputFailed& e) {
    return WriteFailure(e.failure);
  }
  // The header no longer holds if the input changed between the passes.
  if (streamed.toolNumber != header.ToolNumber || streamed.spindleSpeed != header.SpindleSpeed) {
    return InputChanged(request.input);
  }
  if (auto held = HeldBack(request, streamed.points)) return *held;  // output's destructor drops what was written
  if (preview) {
    preview->StartDrawing();
    if (auto stopped = passes.Read([&](TextReader& reader) {
          StreamPathFile(reader, header, {}, threads, kStreamBlockBytes, [&](const PointList& points) {
            points.ForEachRun([&](const ToolpathPoint* p, std::size_t n) {
              for (std::size_t i = 0; i < n; ++i) preview->Draw(p[i]);
            });
          });
        })) {
      return *stopped;
    }
  }
  if (request.writePath && !output.Commit()) return WriteFailure(output.Error());
  JobResult result;
  result.summary = {streamed.toolNumber, streamed.spindleSpeed, streamed.points, streamed.rapidPoints};
  result.findings = std::move(findings);
  if (report) {
    AttachReport(extended::MakeReport(*scan, tally, Utf8(request.input)), request, result);
  }
  if (preview) AttachDrawing(request, *preview, header, result);
  return result;
}

// The extended reading straight into the path file: a first pass for the
// units and the header's values, a second that reads the statements and
// writes each point as it is made (and tallies it for the report and the
// preview), and for a preview a third that draws them. Holds the statement
// at hand and a buffer of point lines, never the toolpath.
JobResult StreamExtended(const JobRequest& request) {
  const extended::ExtendedOptions options{request.chordTolerance, request.onlyTool, request.maxGeneratedPoints,
                                          request.worldFrame};
  std::optional<extended::PreviewBuilder> preview;
  if (WantsPoints(request)) preview.emplace(extended::PreviewOptions{Utf8(request.input.filename())});
  InputPasses passes(request, kPreludeShare, preview ? 3 : 2);
  extended::ExtendedPrelude prelude;
  if (auto stopped = passes.Read([&](TextReader& reader) { prelude = extended::ReadExtendedPrelude(reader); })) {
    return *stopped;
  }
  ToolpathOperation header;
  StartOperation(header);
  header.ToolNumber = request.onlyTool.value_or(prelude.toolNumber);
  header.SpindleSpeed = prelude.spindleSpeed;

  OutputFile output;
  if (request.writePath && !output.Open(request.output)) return WriteFailure(output.Error());
  const ByteSink write = request.writePath ? WriterTo(output) : [](std::string_view) {};
  std::string lines = PathFileHeader(header);
  constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
  extended::PointTally tally;  // for a report
  const bool report = request.report != ReportFormat::kNone;
  std::size_t rapidPoints = 0;
  extended::ExtendedReading reading;
  try {
    if (auto stopped = passes.Read([&](TextReader& reader) {
          reading = extended::ReadExtendedApt(reader, prelude, options, [&](const ToolpathPoint& p) {
            char line[kMaxPointLine];
            lines.append(line, FormatPointLine(p, line));
            if (lines.size() >= kFlushBytes) {
              write(lines);
              lines.clear();
            }
            rapidPoints += p.feedMove == 0;
            if (report) tally.Add(p);
            if (preview) preview->Measure(p);
          });
          write(lines);
        })) {
      return *stopped;  // output's destructor drops what was written
    }
  } catch (const OutputFailed& e) {
    return WriteFailure(e.failure);
  }
  // The header no longer holds if the input changed between the passes.
  if (reading.op.ToolNumber != header.ToolNumber || reading.op.SpindleSpeed != header.SpindleSpeed) {
    return InputChanged(request.input);
  }
  if (auto held = HeldBack(request, reading.points)) return *held;  // output's destructor drops what was written
  if (preview) {
    preview->StartDrawing();
    if (auto stopped = passes.Read([&](TextReader& reader) {
          extended::ReadExtendedApt(reader, prelude, options, [&](const ToolpathPoint& p) { preview->Draw(p); });
        })) {
      return *stopped;
    }
  }
  if (request.writePath && !output.Commit()) return WriteFailure(output.Error());
  JobResult result;
  result.summary = {header.ToolNumber, header.SpindleSpeed, reading.points, rapidPoints};
  result.warnings = LostMotion(reading.passedOver);
  result.tools = extended::ToolsNoticeOf(reading, options);
  if (report) {
    AttachReport(extended::MakeReport(reading, tally, Utf8(request.input)), request, result);
  }
  if (preview) AttachDrawing(request, *preview, header, result);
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
  if (std::filesystem::is_regular_file(request.input, error) && !SameFile(request.input, request.output)) {
    return request.reading == Reading::kStandard ? Stream(request, threads) : StreamExtended(request);
  }
  Readings readings;
  {
    InputFile file;
    if (!file.Open(request.input, &error)) return Failure(JobStatus::kCannotOpenInput, error, request.input);
    const std::optional<LeadByteTable> doubleByte = AnsiCodePageLeadBytes();
    TextReader reader(file, doubleByte ? &*doubleByte : nullptr);
    if (request.reading == Reading::kExtended) reader.EndLinesAtLoneCr();  // as its statements are split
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
          readings.extended = extended::ReadExtendedApt(
              text, {request.chordTolerance, request.onlyTool, request.maxGeneratedPoints, request.worldFrame});
        }
      }
    }
    if (reader.stopped()) return Failure(JobStatus::kStopped, {}, request.output);
    if (request.progress) request.progress->Advance(reader.bytesRead(), total);
  }  // closed before the output is touched: it may be the output itself
  if (request.progress && request.progress->StopRequested()) return Failure(JobStatus::kStopped, {}, request.output);

  std::vector<extended::MotionFinding> findings;
  if (readings.standard && request.motionCheck != MotionCheck::kOff) {
    findings = extended::MotionFindings(*readings.standard);
    if (request.motionCheck == MotionCheck::kAsk && !findings.empty()) {
      JobResult asking = Failure(JobStatus::kMotionFindings, {}, request.input);
      asking.findings = std::move(findings);
      return asking;
    }
  }

  const ToolpathOperation& op = readings.op();
  if (auto held = HeldBack(request, op.points.size())) return *held;
  if (FileFailure why; request.writePath && !WritePathFile(op, request.output, threads, &why)) {
    return WriteFailure(std::move(why));
  }

  JobResult result;
  result.summary = SummaryOf(op);
  result.findings = std::move(findings);
  if (readings.extended) {
    result.warnings = LostMotion(readings.extended->passedOver);
    result.tools = extended::ToolsNoticeOf(*readings.extended, {request.chordTolerance, request.onlyTool});
  }
  if (request.report != ReportFormat::kNone) {
    AttachReport(readings.extended ? extended::MakeReport(*readings.extended, Utf8(request.input))
                                   : extended::MakeReport(*readings.standard, Utf8(request.input)),
                 request, result);
  }
  if (request.drawing) result.drawing = extended::DrawPreview(op, {Utf8(request.input.filename())});
  if (WantsPreview(request)) AttachPreview(request, extended::RenderPreviewSvg(op, {Utf8(request.input.filename())}), result);
  return result;
}

}  // namespace

JobResult RunConversionJob(const JobRequest& request) {
  try {
    return Run(request);
  } catch (const FileError& e) {  // only reading throws: writing reports its failures itself
    JobResult failed = Failure(JobStatus::kReadFailed, e.code(), request.input);
    failed.problem = e.failure().problem;
    return failed;
  } catch (const std::bad_alloc&) {
    return Failure(JobStatus::kOutOfMemory, std::make_error_code(std::errc::not_enough_memory), {});
  }
}

}  // namespace kelvo
