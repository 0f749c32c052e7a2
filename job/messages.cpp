#include "job/messages.h"

#include "conversion/display_text.h"
#include "conversion/file_io.h"

namespace kelvo {
namespace {

JobMessage Detail(std::string text) { return {true, std::move(text)}; }
JobMessage Message(const char* text) { return {false, text}; }

// "PATH: reason" for a failure: the file layer's words when it gave them,
// else the path and the system's reason.
std::string FileFailure(const JobResult& r) {
  if (!r.errorText.empty()) return r.errorText;
  return DisplayPath(r.errorPath) + (r.error ? ": " + SystemReason(r.error) : std::string());
}

}  // namespace

std::vector<JobMessage> MessagesFor(const JobResult& r) {
  switch (r.status) {
    case JobStatus::kConverted:
      return {};
    case JobStatus::kPreviewNotWritten:
      return {Detail("cannot write the preview: " + FileFailure(r))};
    case JobStatus::kCannotOpenInput:
      return {Detail(FileFailure(r)), Message(kMsgCannotOpenFile), Message(kMsgPathGenerationFailed)};
    case JobStatus::kReadFailed:
      return {Detail(DisplayPath(r.errorPath) + ": read failed: " + SystemReason(r.error)),
              Message(kMsgPathGenerationFailed)};
    case JobStatus::kCannotWriteOutput:
      if (r.error || !r.errorText.empty()) return {Detail(FileFailure(r)), Message(kMsgPathGenerationFailed)};
      return {Message(kMsgPathGenerationFailed)};
    case JobStatus::kOutOfMemory:
      return {Detail("out of memory"), Message(kMsgPathGenerationFailed)};
    case JobStatus::kStopped:
      return {Detail("stopped: " + DisplayPath(r.errorPath) + " left as it was")};
  }
  return {Message(kMsgPathGenerationFailed)};
}

}  // namespace kelvo
