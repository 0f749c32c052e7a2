#include "job/messages.h"

#include "base/display_text.h"
#include "base/file_io.h"
#include "base/wording.h"
#include "extended/outcome_text.h"

namespace kelvo {
namespace {

// In the order of JobDetail.
constexpr Wording<JobDetail> kDetails[] = {
    {JobDetail::kOutOfMemory, "out of memory", "メモリが不足しています"},
    {JobDetail::kStopped, "stopped: {1} left as it was", "中止しました: {1} は元のままです"},
    {JobDetail::kPreviewNotWritten, "cannot write the preview: {1}", "プレビューを書き込めません: {1}"},
};
static_assert(Complete(kDetails, kJobDetails, false), "every JobDetail worded in both languages, in order");

JobMessage Detail(JobText id, std::string text, std::string subject = {}) {
  return {true, std::move(text), id, std::move(subject)};
}
JobMessage Message(JobText id, const ProductText& text, Language language) {
  return {false, text.In(language), id, {}};
}

// "PATH: reason" for a failure of a file.
std::string FailureText(const JobResult& r, Language language) {
  return Worded(FileFailure{r.errorPath, r.problem, r.error, r.errorLink}, language);
}

}  // namespace

std::string Worded(JobDetail detail, Language language, std::initializer_list<std::string> args) {
  return Fill(PatternOf(kDetails[static_cast<std::size_t>(detail)], language), args.begin(), args.size());
}

std::vector<JobMessage> MessagesFor(const JobResult& r, Language language) {
  const JobMessage cannotOpen = Message(JobText::kCannotOpenFile, kMsgCannotOpenFile, language);
  const JobMessage failed = Message(JobText::kPathGenerationFailed, kMsgPathGenerationFailed, language);
  switch (r.status) {
    case JobStatus::kConverted:
      return {};
    case JobStatus::kPreviewNotWritten: {
      const std::string why = FailureText(r, language);
      return {Detail(JobText::kPreviewNotWritten, Worded(JobDetail::kPreviewNotWritten, language, {why}), why)};
    }
    case JobStatus::kCannotOpenInput:
      return {Detail(JobText::kFileFailure, FailureText(r, language)), cannotOpen, failed};
    case JobStatus::kReadFailed:
      return {Detail(JobText::kFileFailure, FailureText(r, language)), failed};
    case JobStatus::kCannotWriteOutput:
      if (r.error || r.problem != FileProblem::kNone) {
        return {Detail(JobText::kFileFailure, FailureText(r, language)), failed};
      }
      return {failed};
    case JobStatus::kOutOfMemory:
      return {Detail(JobText::kOutOfMemory, Worded(JobDetail::kOutOfMemory, language)), failed};
    case JobStatus::kMotionFindings:
    case JobStatus::kNoMotion:
      return {};
    case JobStatus::kStopped:
      return {Detail(JobText::kStopped, Worded(JobDetail::kStopped, language, {DisplayPath(r.errorPath)}),
                     DisplayPath(r.errorPath))};
  }
  return {failed};
}

std::string WarningText(const MotionWarning& w, Language language) {
  const std::string line = std::to_string(w.line), how = extended::Worded(w.how, language);
  const std::string word = w.ownWord ? extended::Worded(*w.ownWord, language) : w.word;
  if (w.statements > 1) {
    return extended::Worded(extended::Sentence::kWarningMany, language, {line, word, how, std::to_string(w.statements)});
  }
  return extended::Worded(extended::Sentence::kWarningOne, language, {line, word, how});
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
