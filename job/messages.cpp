#include "job/messages.h"

#include "base/display_text.h"
#include "base/file_io.h"
#include "extended/motion_findings.h"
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
  const std::string line = std::to_string(w.line), how = Localized(language, w.how);
  const std::string count = std::to_string(w.statements);
  if (language == Language::kJapanese) {
    return line + " 行目: " + w.word + " " + how + (w.statements > 1 ? " (" + count + " 文)" : "");
  }
  return "line " + line + ": " + w.word + " " + how + (w.statements > 1 ? " (" + count + " statements)" : "");
}

std::string FindingText(const extended::MotionFinding& f, Language language) {
  if (language == Language::kEnglish) return extended::FindingText(f);
  const extended::PassedOverEntry& e = f.statements;
  std::string lines;
  for (std::size_t i = 0; i < e.lines.size(); ++i) lines += (i == 0 ? "" : "、") + std::to_string(e.lines[i]);
  lines += " 行目";
  if (e.count > e.lines.size()) lines += "ほか";
  switch (f.kind) {
    case extended::MotionFinding::Kind::kInchFeed:
      return std::to_string(f.line) + " 行目の FEDRAT/IPM はインチですが、長さはミリメートルとして読まれます (UNITS/INCH がありません)";
    case extended::MotionFinding::Kind::kLineEnds:
      return "CR だけの改行で行が分かれず、複数の行が 1 行として読まれます: " + lines;
    case extended::MotionFinding::Kind::kStatements:
      break;
  }
  return e.word + " " + Localized(language, e.how) + ": " + std::to_string(e.count) + " 文、" + lines;
}

std::string ToolsText(const extended::ToolsNotice& notice, Language language) {
  const bool japanese = language == Language::kJapanese;
  std::string list;
  for (const extended::ToolLoad& t : notice.tools) {
    const std::string number = std::to_string(t.number), line = std::to_string(t.line);
    if (!list.empty()) list += japanese ? "、" : ", ";
    list += japanese ? number + " (" + line + " 行目)" : number + " from line " + line;
  }
  const std::string tool = std::to_string(notice.tool);
  switch (notice.kind) {
    case extended::ToolsNotice::Kind::kNone:
      break;
    case extended::ToolsNotice::Kind::kAllUnderOne:
      return japanese ? "複数の工具: " + list + "。すべての動作を工具 " + tool + " として変換します (パスファイルが示す工具は 1 つです)"
                      : "several tools: " + list + "; all their motion is converted under tool " + tool +
                            " (the path file names one tool)";
    case extended::ToolsNotice::Kind::kOnlyOne:
      return japanese ? "複数の工具: " + list + "。工具 " + tool + " の動作だけを変換します"
                      : "several tools: " + list + "; only the motion of tool " + tool + " is converted";
    case extended::ToolsNotice::Kind::kNotLoaded:
      if (japanese) {
        return "工具 " + tool + " はこのファイルで読み込まれていません" + (list.empty() ? "" : " (工具: " + list + ")") +
               "。動作は変換しません";
      }
      return "tool " + tool + " is not loaded in this file" + (list.empty() ? "" : " (tools: " + list + ")") +
             ": no motion converted";
  }
  return {};
}

}  // namespace kelvo
