#pragma once
// What the user is told when a conversion job does not simply succeed: the
// product's texts and their order for each status, in one place. The dialog
// shows the messages in message boxes; kelvo-convert prints the details and
// the messages on stderr.

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "job/conversion_job.h"

namespace kelvo {

// The product's texts (UTF-8).
inline constexpr const char* kMsgCannotOpenFile = "指定されたファイルを開くことができません。";
inline constexpr const char* kMsgPathGenerationFailed = "パスの生成に問題が発生しました。";

// A warning about motion findings shows at most this many of them, then
// how many more there are ("...and 3 more").
inline constexpr std::size_t kFindingsShown = 10;

struct JobMessage {
  // A detail says something in plain words, for people reading a terminal; a
  // message is one of the product's texts above.
  bool detail = false;
  std::string text;
  // For a message: the file it concerns and the system's reason, shown as a
  // second line ("<full path>: <reason>"); the path is empty when no file is
  // concerned, the error empty when the system gave no reason.
  std::filesystem::path path;
  std::error_code error;
};

// In the order they are shown; none when the job converted and saved all it was asked to.
//   cannot open the input:   kMsgCannotOpenFile (input, reason), kMsgPathGenerationFailed
//   read failed:             kMsgPathGenerationFailed (input, reason)
//   cannot write the output: kMsgPathGenerationFailed (output, reason when known)
//   out of memory:           kMsgPathGenerationFailed (reason)
//   stopped:                 detail "stopped: <output> left as it was"
//   preview not written:     detail "<preview>: cannot write the preview"
//   motion findings:         none: the front end asks the user about them
std::vector<JobMessage> MessagesFor(const JobResult& result);

}  // namespace kelvo
