#include "cli/standard_streams.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/catalogue.h"

namespace kelvo::cli {
namespace {

// False when a write to `f` failed, now or earlier; `reason` then says why
// when the failure is the flush's own (the system's words).
bool Flushed(std::FILE* f, Language language, std::string& reason) {
  errno = 0;
  const bool flushed = std::fflush(f) == 0;
  reason = !flushed && errno != 0 ? std::strerror(errno) : Text(language, Msg::kWriteFailed);
  return flushed && !std::ferror(f);
}

}  // namespace

int FinishStandardStreams(int code, std::FILE* out, std::FILE* err, Language language) {
  std::string reason;
  if (!Flushed(out, language, reason)) {
    WriteText(err, "kelvo-convert: " + Text(language, Msg::kStandardOutputFailed, {reason}) + "\n");
    std::fflush(err);
    return 1;
  }
  if (!Flushed(err, language, reason)) return 1;
  return code;
}

}  // namespace kelvo::cli
