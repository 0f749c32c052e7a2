#include "job/conversion_job.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "conversion/apt_reader.h"
#include "base/code_page.h"
#include "base/file_io.h"
#include "conversion/path_stream.h"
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

// The passes of a job over its input, each from its start, on one progress
// bar that runs to the end once: each pass takes its share of the bar, in
// order. A file on a disk is opened afresh for each pass. An input that gives
// its bytes once (a pipe, standard input as "-") is copied first into a
// nameless temporary file, and so is an input that is the output itself
// (which must be closed before the output replaces it: Windows shares
// neither); the passes then read the copy.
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
    if (auto failed = Open(file)) return failed;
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
    if (reader.stopped() || StopRequested()) return Stopped();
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
  JobResult Stopped() const { return Failure(JobStatus::kStopped, {}, request_.output); }

  // Opens the input for the next pass, copying it first on the first pass when it must be.
  std::optional<JobResult> Open(InputFile& file) {
    std::error_code error;
    if (copied_) {
      if (!copy_.Rewound(file, &error)) return Failure(JobStatus::kReadFailed, error, request_.input);
      return std::nullopt;
    }
    const bool standardInput = request_.input == "-";
    // Asked before the input is open: Windows lets nobody else open it then.
    const bool isOutput = pass_ == 0 && !standardInput && request_.writePath && SameFile(request_.input, request_.output);
    if (!(standardInput ? file.OpenStandardInput(&error) : file.Open(request_.input, &error))) {
      return Failure(JobStatus::kCannotOpenInput, error, request_.input);
    }
    // Standard input is copied even from a file: no name opens it again.
    if (pass_ > 0 || (!standardInput && file.Rereadable() && !isOutput)) return std::nullopt;
    const bool done = copy_.CopyFrom(file, &error, [this](std::uint64_t bytes) {
      if (request_.progress) request_.progress->Advance(bytes, 0);
      return !StopRequested();
    });
    if (!done) return StopRequested() ? Stopped() : Failure(JobStatus::kReadFailed, error, request_.input);
    copied_ = true;
    file.Close();  // the input itself: the output may replace it
    if (!copy_.Rewound(file, &error)) return Failure(JobStatus::kReadFailed, error, request_.input);
    return std::nullopt;
  }

  const JobRequest& request_;
  FileStamp stamp_;
  const std::optional<LeadByteTable> doubleByte_;
  std::vector<double> shares_;
  std::size_t pass_ = 0;
  double start_ = 0;
  std::uint64_t total_ = 0;
  InputFile copy_;  // of an input read once or that is the output
  bool copied_ = false;
};

// A reading of the input in passes, the same way for both readings: first
// its prelude (the units, the header's tool and spindle, the check's
// findings), then, as often as the job asks, its points into the consumers.
class PassReading {
 public:
  virtual ~PassReading() = default;
  // The prelude's share of the progress bar.
  virtual double PreludeShare() const = 0;
  // The first pass.
  virtual void Prelude(TextReader& reader) = 0;
  // After the prelude: the job's result when it ends here (the caller is asked first).
  virtual std::optional<JobResult> Asking() { return std::nullopt; }
  // The path file's header, as the prelude found it.
  virtual const ToolpathOperation& Header() const = 0;
  // A later pass: every point into `stream`, in order. The tool and spindle
  // in effect at the end: the header's, unless the input changed between the passes.
  virtual std::pair<std::int32_t, std::int32_t> Points(TextReader& reader, PointStream& stream) = 0;
  // What the reading has to say beyond its points (the report from `tally`).
  virtual void Tell(const extended::PointTally& tally, JobResult& result) = 0;
};

// The standard reading: the keyword rules line by line. Its prelude reads
// only the header's lines, or with the motion check or a report every
// statement (what the reading passes over or misreads).
class StandardPasses final : public PassReading {
 public:
  StandardPasses(const JobRequest& request, unsigned threads) : request_(request), threads_(threads) {
    StartOperation(header_);
  }

  double PreludeShare() const override { return Scans() ? kScanShare : 0.0; }

  void Prelude(TextReader& reader) override {
    if (!Scans()) {
      ScanHeaderValues(reader, header_);
      return;
    }
    scan_ = extended::ScanAsDefault(reader, threads_);
    header_.ToolNumber = scan_->op.ToolNumber;
    header_.SpindleSpeed = scan_->op.SpindleSpeed;
    if (request_.motionCheck != MotionCheck::kOff) findings_ = extended::MotionFindings(*scan_);
  }

  std::optional<JobResult> Asking() override {
    if (request_.motionCheck == MotionCheck::kAsk && !findings_.empty()) {
      JobResult asking = Failure(JobStatus::kMotionFindings, {}, request_.input);
      asking.findings = std::move(findings_);
      return asking;
    }
    return scan_ ? HeldBack(request_, scan_->points) : std::nullopt;
  }

  const ToolpathOperation& Header() const override { return header_; }

  std::pair<std::int32_t, std::int32_t> Points(TextReader& reader, PointStream& stream) override {
    const AptReaderState end = StreamStandardPoints(reader, stream);
    return {end.toolNumber, end.spindleSpeed};
  }

  void Tell(const extended::PointTally& tally, JobResult& result) override {
    result.findings = std::move(findings_);
    if (request_.report != ReportFormat::kNone) {
      AttachReport(extended::MakeReport(*scan_, tally, Utf8(request_.input)), request_, result);
    }
  }

 private:
  // The report takes what the reading passes over from the same scan.
  bool Scans() const { return request_.motionCheck != MotionCheck::kOff || request_.report != ReportFormat::kNone; }

  const JobRequest& request_;
  const unsigned threads_;
  ToolpathOperation header_;
  std::optional<extended::DefaultReading> scan_;
  std::vector<extended::MotionFinding> findings_;
};

// The extended reading: statements as CAM systems write them. Its prelude
// splits the statements without making points; each later pass makes them
// one at a time, handed on in blocks.
class ExtendedPasses final : public PassReading {
 public:
  explicit ExtendedPasses(const JobRequest& request)
      : request_(request),
        options_{request.chordTolerance, request.onlyTool, request.maxGeneratedPoints, request.worldFrame} {
    StartOperation(header_);
  }

  double PreludeShare() const override { return kPreludeShare; }

  void Prelude(TextReader& reader) override {
    prelude_ = extended::ReadExtendedPrelude(reader);
    header_.ToolNumber = request_.onlyTool.value_or(prelude_.toolNumber);
    header_.SpindleSpeed = prelude_.spindleSpeed;
  }

  const ToolpathOperation& Header() const override { return header_; }

  std::pair<std::int32_t, std::int32_t> Points(TextReader& reader, PointStream& stream) override {
    PointList block;
    reading_ = extended::ReadExtendedApt(reader, prelude_, options_, [&](const ToolpathPoint& p) {
      block.push_back(p);
      if (block.size() == kStreamBlockPoints) {
        stream.Put(block);
      }
    });
    stream.Put(block);
    return {reading_.op.ToolNumber, reading_.op.SpindleSpeed};
  }

  void Tell(const extended::PointTally& tally, JobResult& result) override {
    result.warnings = LostMotion(reading_.passedOver);
    result.tools = extended::ToolsNoticeOf(reading_, options_);
    if (request_.report != ReportFormat::kNone) {
      AttachReport(extended::MakeReport(reading_, tally, Utf8(request_.input)), request_, result);
    }
  }

 private:
  const JobRequest& request_;
  const extended::ExtendedOptions options_;
  ToolpathOperation header_;
  extended::ExtendedPrelude prelude_;
  extended::ExtendedReading reading_;
};

// The job's one way from input to consumers: the reading's prelude pass,
// then a pass that streams its points into the path file (and tallies them
// for the report and measures them for the preview), and for a preview a
// third that draws them. Holds a few blocks at a time, never the toolpath.
JobResult Run(const JobRequest& request) {
  const unsigned threads = request.threads != 0 ? request.threads : std::max(1u, std::thread::hardware_concurrency());
  std::error_code error;
  // A folder opens for reading on some systems; it is no file to convert.
  if (request.input != "-" && std::filesystem::is_directory(request.input, error)) {
    return Failure(JobStatus::kCannotOpenInput, std::make_error_code(std::errc::is_a_directory), request.input);
  }
  std::unique_ptr<PassReading> reading;
  if (request.reading == Reading::kStandard) reading = std::make_unique<StandardPasses>(request, threads);
  else reading = std::make_unique<ExtendedPasses>(request);
  std::optional<extended::PreviewBuilder> preview;
  if (WantsPoints(request)) preview.emplace(extended::PreviewOptions{Utf8(request.input.filename())});
  InputPasses passes(request, reading->PreludeShare(), preview ? 3 : 2);
  if (auto stopped = passes.Read([&](TextReader& reader) { reading->Prelude(reader); })) return *stopped;
  if (auto asking = reading->Asking()) return *asking;
  const ToolpathOperation& header = reading->Header();

  OutputFile output;
  if (request.writePath && !output.Open(request.output)) return WriteFailure(output.Error());
  StreamThreads pipeline(threads);
  const bool report = request.report != ReportFormat::kNone;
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
  StreamedPath streamed;
  std::pair<std::int32_t, std::int32_t> end;
  try {
    if (auto stopped = passes.Read([&](TextReader& reader) {
          PointStream stream(pipeline, header, request.writePath ? WriterTo(output) : ByteSink(), seen);
          end = reading->Points(reader, stream);
          streamed = stream.Finish();
        })) {
      return *stopped;  // output's destructor drops what was written
    }
  } catch (const OutputFailed& e) {
    return WriteFailure(e.failure);
  }
  // The header no longer holds if the input changed between the passes.
  if (end != std::pair(header.ToolNumber, header.SpindleSpeed)) return InputChanged(request.input);
  if (auto held = HeldBack(request, streamed.points)) return *held;  // output's destructor drops what was written
  if (preview) {
    preview->StartDrawing();
    if (auto stopped = passes.Read([&](TextReader& reader) {
          PointStream stream(pipeline, header, {}, [&](const PointList& points) {
            points.ForEachRun([&](const ToolpathPoint* p, std::size_t n) {
              for (std::size_t i = 0; i < n; ++i) preview->Draw(p[i]);
            });
          });
          reading->Points(reader, stream);
          stream.Finish();
        })) {
      return *stopped;
    }
  }
  if (request.writePath && !output.Commit()) return WriteFailure(output.Error());
  JobResult result;
  result.summary = {header.ToolNumber, header.SpindleSpeed, streamed.points, streamed.rapidPoints};
  reading->Tell(tally, result);
  if (preview) AttachDrawing(request, *preview, header, result);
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
