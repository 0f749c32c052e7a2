#pragma once
// What the user is told when a conversion job does not simply succeed: the
// product's texts and their order for each status, in one place. The dialog
// shows the product's messages in message boxes, in its language; kelvo-convert
// prints the details and the messages on stderr, in the user's language.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "extended/motion_findings.h"
#include "job/conversion_job.h"
#include "job/language.h"

namespace kelvo {

// The product's two failure texts (UTF-8), kept here only: kelvo-convert and
// the dialog show them from here. The Japanese is the dialog's own, word for
// word; the English is shown under any other language.
struct ProductText {
  const char* japanese;
  const char* english;
  const char* In(Language language) const { return language == Language::kJapanese ? japanese : english; }
};
inline constexpr ProductText kMsgCannotOpenFile{"指定されたファイルを開くことができません。",
                                                "The specified file cannot be opened."};
inline constexpr ProductText kMsgPathGenerationFailed{"パスの生成に問題が発生しました。",
                                                      "A problem occurred while generating the path."};

// A warning about motion findings shows at most this many of them, then
// how many more there are ("...and 3 more").
inline constexpr std::size_t kFindingsShown = 10;

// Which message: a front end shows it in its own language by this.
enum class JobText {
  kCannotOpenFile,        // the product's text kMsgCannotOpenFile
  kPathGenerationFailed,  // the product's text kMsgPathGenerationFailed
  kFileFailure,           // detail: "PATH: reason" or "PATH: read failed: reason"
  kOutOfMemory,           // detail
  kStopped,               // detail; `subject` the path file left as it was
  kPreviewNotWritten,     // detail; `subject` "PATH: reason"
};

// The details the job words itself, worded from one table in each language.
enum class JobDetail {
  kOutOfMemory,
  kStopped,            // the path file left as it was
  kPreviewNotWritten,  // "PATH: reason"
};
inline constexpr std::size_t kJobDetails = static_cast<std::size_t>(JobDetail::kPreviewNotWritten) + 1;
std::string Worded(JobDetail detail, Language language, std::initializer_list<std::string> args = {});

struct JobMessage {
  // A detail names the file and the system's reason in plain words, for
  // people reading a terminal; a message is one of the product's texts above.
  bool detail = false;
  std::string text;  // in the language asked for (the system's reason as the system gives it)
  JobText id = JobText::kFileFailure;
  std::string subject;  // what a detail names, for a front end that words it itself (see JobText)
};

// In the order they are shown; none when the job converted and saved all it was asked to.
// Details in `language`; paths are shown safely (DisplayPath); reasons are the system's words.
//   cannot open the input:   detail "<input>: <reason>", kMsgCannotOpenFile, kMsgPathGenerationFailed
//   read failed:             detail "<input>: read failed: <reason>", kMsgPathGenerationFailed
//   cannot write the output: detail "<output>: <reason>", kMsgPathGenerationFailed
//   out of memory:           detail "out of memory", kMsgPathGenerationFailed
//   stopped:                 detail "stopped: <output> left as it was"
//   preview not written:     detail "cannot write the preview: <preview>: <reason>"
//   motion findings:         none: the front end asks the user about result.findings
//   no motion:               none: the front end asks the user whether to write the header alone
std::vector<JobMessage> MessagesFor(const JobResult& result, Language language = Language::kEnglish);

// A warning of the extended reading: "line 5: CIRCLE not used: no GOTO after
// it (2 statements)", "5 行目: CIRCLE 不使用: 後に GOTO がない (2 文)".
std::string WarningText(const MotionWarning& warning, Language language = Language::kEnglish);

// A finding of the motion check, one line: "CIRCLE passed over: 2
// statements, lines 5, 9", "CIRCLE 読み飛ばし: 2 文、5、9 行目".
using extended::FindingText;

// What the user must know about the tools of a file read the extended way
// (several tools, or the one asked for never loaded); empty when nothing.
std::string ToolsText(const extended::ToolsNotice& notice, Language language);

}  // namespace kelvo
