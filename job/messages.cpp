#include "job/messages.h"

#include "conversion/display_text.h"
#include "conversion/file_io.h"

namespace kelvo {
namespace {

JobMessage Detail(JobText id, std::string text, std::string subject = {}) {
  return {true, std::move(text), id, std::move(subject)};
}
JobMessage Message(JobText id, const char* text) { return {false, text, id, {}}; }

// "PATH: reason" for a failure: the file layer's words when it gave them,
// else the path and the system's reason.
std::string FileFailure(const JobResult& r) {
  if (!r.errorText.empty()) return r.errorText;
  return DisplayPath(r.errorPath) + (r.error ? ": " + SystemReason(r.error) : std::string());
}

}  // namespace

std::vector<JobMessage> MessagesFor(const JobResult& r) {
  const JobMessage cannotOpen = Message(JobText::kCannotOpenFile, kMsgCannotOpenFile);
  const JobMessage failed = Message(JobText::kPathGenerationFailed, kMsgPathGenerationFailed);
  switch (r.status) {
    case JobStatus::kConverted:
      return {};
    case JobStatus::kPreviewNotWritten: {
      const std::string why = FileFailure(r);
      return {Detail(JobText::kPreviewNotWritten, "cannot write the preview: " + why, why)};
    }
    case JobStatus::kCannotOpenInput:
      return {Detail(JobText::kFileFailure, FileFailure(r)), cannotOpen, failed};
    case JobStatus::kReadFailed:
      return {Detail(JobText::kFileFailure, DisplayPath(r.errorPath) + ": read failed: " + SystemReason(r.error)),
              failed};
    case JobStatus::kCannotWriteOutput:
      if (r.error || !r.errorText.empty()) return {Detail(JobText::kFileFailure, FileFailure(r)), failed};
      return {failed};
    case JobStatus::kOutOfMemory:
      return {Detail(JobText::kOutOfMemory, "out of memory"), failed};
    case JobStatus::kStopped:
      return {Detail(JobText::kStopped, "stopped: " + DisplayPath(r.errorPath) + " left as it was",
                     DisplayPath(r.errorPath))};
  }
  return {failed};
}

std::string WarningText(const MotionWarning& w) {
  std::string line = "line " + std::to_string(w.line) + ": " + w.word + " " + w.how;
  if (w.statements > 1) line += " (" + std::to_string(w.statements) + " statements)";
  return line;
}

}  // namespace kelvo
