#include "job/messages.h"

#include "base/display_text.h"
#include "base/file_io.h"
#include "extended/outcome_text.h"
#include "job/localized.h"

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

// The messages, their details in the file layer's English words.
std::vector<JobMessage> EnglishMessages(const JobResult& r) {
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
    case JobStatus::kMotionFindings:
    case JobStatus::kNoMotion:
      return {};
    case JobStatus::kStopped:
      return {Detail(JobText::kStopped, "stopped: " + DisplayPath(r.errorPath) + " left as it was",
                     DisplayPath(r.errorPath))};
  }
  return {failed};
}

}  // namespace

std::vector<JobMessage> MessagesFor(const JobResult& r, Language language) {
  std::vector<JobMessage> messages = EnglishMessages(r);
  for (JobMessage& m : messages) {
    if (m.detail) {
      m.text = Localized(language, m.text);
      if (m.id == JobText::kPreviewNotWritten) m.subject = Localized(language, m.subject);
    }
  }
  return messages;
}

std::string WarningText(const MotionWarning& w, Language language) {
  const std::string line = std::to_string(w.line), how = extended::Worded(w.how, language);
  if (w.statements > 1) {
    return extended::Worded(extended::Sentence::kWarningMany, language, {line, w.word, how, std::to_string(w.statements)});
  }
  return extended::Worded(extended::Sentence::kWarningOne, language, {line, w.word, how});
}

std::string ToolsText(const extended::ToolsNotice& notice, Language language) {
  using extended::Sentence;
  using extended::Worded;
  std::string list;
  for (const extended::ToolLoad& t : notice.tools) {
    if (!list.empty()) list += Worded(Sentence::kListSeparator, language);
    list += Worded(Sentence::kToolFromLine, language, {std::to_string(t.number), std::to_string(t.line)});
  }
  const std::string tool = std::to_string(notice.tool);
  switch (notice.kind) {
    case extended::ToolsNotice::Kind::kNone:
      break;
    case extended::ToolsNotice::Kind::kAllUnderOne:
      return Worded(Sentence::kToolsAllUnderOne, language, {list, tool});
    case extended::ToolsNotice::Kind::kOnlyOne:
      return Worded(Sentence::kToolsOnlyOne, language, {list, tool});
    case extended::ToolsNotice::Kind::kNotLoaded:
      if (list.empty()) return Worded(Sentence::kToolNotLoaded, language, {tool});
      return Worded(Sentence::kToolNotLoadedAmong, language, {tool, list});
  }
  return {};
}

}  // namespace kelvo
