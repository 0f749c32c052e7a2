#include "job/messages.h"

namespace kelvo {
namespace {

std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

JobMessage Detail(std::string text) { return {true, std::move(text), {}, {}}; }
JobMessage Message(const char* text, std::filesystem::path path = {}, std::error_code error = {}) {
  return {false, text, std::move(path), error};
}

}  // namespace

std::vector<JobMessage> MessagesFor(const JobResult& r) {
  switch (r.status) {
    case JobStatus::kConverted:
      return {};
    case JobStatus::kPreviewNotWritten:
      return {Detail(Utf8(r.errorPath) + ": cannot write the preview")};
    case JobStatus::kCannotOpenInput:
      return {Message(kMsgCannotOpenFile, r.errorPath, r.error), Message(kMsgPathGenerationFailed)};
    case JobStatus::kReadFailed:
    case JobStatus::kCannotWriteOutput:
    case JobStatus::kOutOfMemory:
      return {Message(kMsgPathGenerationFailed, r.errorPath, r.error)};
    case JobStatus::kMotionFindings:  // the front end asks the user about result.findings
      return {};
    case JobStatus::kStopped:
      return {Detail("stopped: " + Utf8(r.errorPath) + " left as it was")};
  }
  return {Message(kMsgPathGenerationFailed)};
}

}  // namespace kelvo
