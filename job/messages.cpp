#include "job/messages.h"

namespace kelvo {
namespace {

std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

JobMessage Detail(std::string text) { return {true, std::move(text)}; }
JobMessage Message(const char* text) { return {false, text}; }

}  // namespace

std::vector<JobMessage> MessagesFor(const JobResult& r) {
  switch (r.status) {
    case JobStatus::kConverted:
      return {};
    case JobStatus::kPreviewNotWritten:
      return {Detail(Utf8(r.errorPath) + ": cannot write the preview")};
    case JobStatus::kCannotOpenInput:
      return {Message(kMsgCannotOpenFile), Message(kMsgPathGenerationFailed)};
    case JobStatus::kReadFailed:
      return {Detail(Utf8(r.errorPath) + ": read failed: " + r.error.message()), Message(kMsgPathGenerationFailed)};
    case JobStatus::kCannotWriteOutput:
      if (r.error) return {Detail(Utf8(r.errorPath) + ": " + r.error.message()), Message(kMsgPathGenerationFailed)};
      return {Message(kMsgPathGenerationFailed)};
    case JobStatus::kOutOfMemory:
      return {Detail("out of memory"), Message(kMsgPathGenerationFailed)};
    case JobStatus::kStopped:
      return {Detail("stopped: " + Utf8(r.errorPath) + " left as it was")};
  }
  return {Message(kMsgPathGenerationFailed)};
}

}  // namespace kelvo
