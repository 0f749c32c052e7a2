#pragma once
// What the user is told when a conversion job does not simply succeed: the
// product's texts and their order for each status, in one place. The dialog
// shows the product's messages in message boxes, in its language; kelvo-convert
// prints the details and the messages on stderr, in the user's language.

#include <string>
#include <vector>

#include "job/conversion_job.h"

namespace kelvo {

// The product's texts (UTF-8), as the Japanese dialog shows them.
inline constexpr const char* kMsgCannotOpenFile = "指定されたファイルを開くことができません。";
inline constexpr const char* kMsgPathGenerationFailed = "パスの生成に問題が発生しました。";

// Which message: a front end shows it in its own language by this.
enum class JobText {
  kCannotOpenFile,        // the product's text kMsgCannotOpenFile
  kPathGenerationFailed,  // the product's text kMsgPathGenerationFailed
  kFileFailure,           // detail: "PATH: reason" or "PATH: read failed: reason"
  kOutOfMemory,           // detail
  kStopped,               // detail; `subject` the path file left as it was
  kPreviewNotWritten,     // detail; `subject` "PATH: reason"
};

struct JobMessage {
  // A detail names the file and the system's reason in plain words, for
  // people reading a terminal; a message is one of the product's texts above.
  bool detail = false;
  std::string text;  // in English for a detail (the file layer's words), the product's text otherwise
  JobText id = JobText::kFileFailure;
  std::string subject;  // what a localized detail names (see JobText)
};

// In the order they are shown; none when the job converted and saved all it was asked to.
// Paths are shown safely (DisplayPath); reasons are the system's words.
//   cannot open the input:   detail "<input>: <reason>", kMsgCannotOpenFile, kMsgPathGenerationFailed
//   read failed:             detail "<input>: read failed: <reason>", kMsgPathGenerationFailed
//   cannot write the output: detail "<output>: <reason>", kMsgPathGenerationFailed
//   out of memory:           detail "out of memory", kMsgPathGenerationFailed
//   stopped:                 detail "stopped: <output> left as it was"
//   preview not written:     detail "cannot write the preview: <preview>: <reason>"
std::vector<JobMessage> MessagesFor(const JobResult& result);

// A warning of the extended reading in English: "line 5: CIRCLE not used: no
// GOTO after it (2 statements)".
std::string WarningText(const MotionWarning& warning);

}  // namespace kelvo
