#pragma once
// One conversion job, the same for every front end: a request in (which
// file, where to, which reading, what else is wanted), a result out (a
// status, the summary, the system's reason for a failure, the report and
// the preview). The job shows nothing itself: job/messages.h says what the
// user is told about each result, and each front end shows it its own way.
//
//   JobRequest request;
//   request.input = "part.apt";
//   request.output = ImportFolder::Host().PathFile();
//   const JobResult result = RunConversionJob(request);
//   if (!result.Converted()) for (const JobMessage& m : MessagesFor(result)) ...

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_io.h"
#include "conversion/progress.h"
#include "extended/reading_values.h"

namespace kelvo {

enum class Reading {
  kStandard,  // the host's keyword rules, line by line (what the dialog has always done)
  kExtended,  // statements as CAM systems write them: continuations, arcs, splines
};

enum class ReportFormat { kNone, kText, kJson };

// Whether a standard reading looks for what it would pass over or misread in
// a way that changes the motion (extended/motion_findings.h).
enum class MotionCheck {
  kOff,
  kList,  // write the path file and list the findings in the result
  kAsk,   // with findings, write nothing: the caller asks the user, then runs again with kOff
};

struct JobRequest {
  std::filesystem::path input;   // the APT file; "-" is standard input
  std::filesystem::path output;  // the path file; replaced all at once, never a folder created
  Reading reading = Reading::kStandard;
  double chordTolerance = 0.01;  // mm, how far the extended reading's arc and spline points may stray
  std::size_t maxGeneratedPoints = extended::kDefaultMaxGeneratedPoints;  // from arcs, splines and cycles, per file
  std::optional<std::int32_t> onlyTool;  // the extended reading converts only this tool's motion
  bool worldFrame = false;               // the extended reading applies MSYS, CSYS and TRANS
  unsigned threads = 0;          // 0: one per core
  ReportFormat report = ReportFormat::kNone;
  bool preview = false;                // put the SVG preview into the result
  std::filesystem::path previewFile;  // and save it there (implies `preview`)
  ConversionProgress* progress = nullptr;  // told how far the reading is; may stop it
  MotionCheck motionCheck = MotionCheck::kOff;  // standard reading only
  // When the reading makes no motion point (an STL or G-code file named by
  // mistake, an empty file, only comments), write nothing: kNoMotion. The
  // caller asks the user, then runs again without it to write the header alone.
  bool askBeforeNoMotion = false;
  // false: the file is read as for a conversion and nothing is written (a
  // look before converting: the report, the drawing); `output` is not used.
  bool writePath = true;
  bool drawing = false;  // the preview's drawing into the result, for a window to draw
};

enum class JobStatus {
  kConverted,          // the path file is written
  kPreviewNotWritten,  // the path file is written, the preview file could not be
  kCannotOpenInput,    // missing, no access, held open by another program, a folder
  kReadFailed,         // the input opened but a read failed
  kCannotWriteOutput,  // the path file could not be created or written: it is as it was
  kOutOfMemory,
  kStopped,  // the progress asked to stop: the path file is as it was
  kMotionFindings,  // MotionCheck::kAsk found something: the path file is as it was
  kNoMotion,        // askBeforeNoMotion and no point: the path file is as it was
};

struct ConversionSummary {
  std::int32_t toolNumber = 0;
  std::int32_t spindleSpeed = 0;
  std::size_t points = 0;
  std::size_t rapidPoints = 0;
};

// A statement with motion that the extended reading could not follow.
struct MotionWarning {
  std::size_t line = 0;    // the first such statement's line
  std::string word;        // its statement word ("CIRCLE")
  std::optional<extended::Sentence> ownWord;  // when `word` is the log's own ("(text)")
  extended::How how;       // what became of it (not used: no GOTO after it)
  std::size_t statements = 1;  // how many statements like it
};

struct JobResult {
  JobStatus status = JobStatus::kConverted;
  ConversionSummary summary;        // when converted
  std::error_code error;            // the system's reason for a failure, when it gave one
  std::filesystem::path errorPath;  // the file a failure concerns
  // The file layer's own reason beside the system's (a read failed, an
  // output could not be made), and the link it would not follow: see FileFailure.
  FileProblem problem = FileProblem::kNone;
  std::filesystem::path errorLink;
  std::string report;               // text or JSON, when asked for and converted
  std::optional<extended::ConversionReport> reportData;  // what `report` says, as figures
  std::string preview;              // SVG, when asked for and converted
  std::optional<extended::PreviewDrawing> drawing;  // when asked for and converted
  // Statements with motion that the extended reading could not follow
  // (WarningText in job/messages.h words them).
  std::vector<MotionWarning> warnings;
  // What the standard reading passes over or misreads that changes the
  // motion, when a MotionCheck asked for it (FindingText in job/messages.h
  // words them).
  std::vector<extended::MotionFinding> findings;
  // The extended reading: several tools, or the one asked for never loaded.
  extended::ToolsNotice tools;

  bool Converted() const { return status == JobStatus::kConverted || status == JobStatus::kPreviewNotWritten; }
};

// Reads the input in passes, holding a few blocks of it at a time (the
// report and the preview come from the same reading), then replaces the
// output. An input that gives its bytes once (a pipe, "-") or that is the
// output itself is copied once into a nameless temporary file first, and the
// passes read the copy.
// Never throws for a failure of the files or of memory; those are statuses.
JobResult RunConversionJob(const JobRequest& request);

}  // namespace kelvo
