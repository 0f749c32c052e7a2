#include "cli/standard_streams.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/console.h"

namespace kelvo::cli {
namespace {

// False when a write to `f` failed, now or earlier; `reason` then says why
// when the failure is the flush's own.
bool Flushed(std::FILE* f, const char*& reason) {
  errno = 0;
  const bool flushed = std::fflush(f) == 0;
  reason = !flushed && errno != 0 ? std::strerror(errno) : "a write failed";
  return flushed && !std::ferror(f);
}

}  // namespace

int FinishStandardStreams(int code, std::FILE* out, std::FILE* err) {
  const char* reason = nullptr;
  if (!Flushed(out, reason)) {
    WriteText(err, std::string("kelvo-convert: standard output: ") + reason + "\n");
    std::fflush(err);
    return 1;
  }
  if (!Flushed(err, reason)) return 1;
  return code;
}

}  // namespace kelvo::cli
